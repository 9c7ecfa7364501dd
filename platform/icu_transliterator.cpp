/*
 * Builds each transliterator once for the process and clones it at a thread's first use. The
 * returned pointer belongs to that thread's storage: the caller must not delete it or use it after
 * the thread ends.
 */
#include "platform/icu_transliterator.h"

#include <array>
#include <memory>
#include <mutex>

namespace {

// In the order of the IcuTransliteration enumerators, whose values index this array.
constexpr std::array<const char*, 3> kIds = {"Hiragana-Katakana", "Fullwidth-Halfwidth",
                                             "Latin-ASCII"};

}  // namespace

const icu::Transliterator* ThreadTransliterator(IcuTransliteration which) {
    static std::array<std::unique_ptr<icu::Transliterator>, kIds.size()> prototypes;
    static std::array<std::once_flag, kIds.size()> once;
    const auto index = static_cast<std::size_t>(which);
    std::call_once(once[index], [index] {
        UErrorCode status = U_ZERO_ERROR;
        prototypes[index].reset(
            icu::Transliterator::createInstance(kIds[index], UTRANS_FORWARD, status));
        // A failed build is not tried again; later calls for this kind return nullptr too.
        if (U_FAILURE(status)) prototypes[index].reset();
    });
    if (!prototypes[index]) return nullptr;
    thread_local std::array<std::unique_ptr<icu::Transliterator>, kIds.size()> copies;
    if (!copies[index]) copies[index].reset(prototypes[index]->clone());
    return copies[index].get();
}
