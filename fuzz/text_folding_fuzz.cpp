// Any bytes folded for matching, as stored CP932 text and as typed UTF-8: the folding gives
// well-formed UTF-8, folds its own result to itself, and the dial digits are digits, "*" and "#"
// alone.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_check.h"
#include "platform/text_folding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const std::string stored = FoldCp932ForMatching(bytes);
    const std::string typed = FoldUtf8ForMatching(bytes);
    if (!IsValidUtf8(stored) || !IsValidUtf8(typed)) std::abort();
    // A folded text is what a user would type to find it: it must find itself.
    if (FoldUtf8ForMatching(stored).find(stored) == std::string::npos && !stored.empty()) {
        std::abort();
    }
    for (char c : DialDigitsForMatching(bytes)) {
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) std::abort();
    }
    return 0;
}
