// Any bytes carried into UTF-8 for the XML parser and back: the parser must be given valid
// UTF-8, and the way back must give every byte as it was. Text without carriers comes back as
// the converter's lossy conversion gives it, whatever its bytes.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/utf8_check.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const std::string carried = Cp932ToCarriedUtf8(bytes);
    if (!IsValidUtf8(carried)) std::abort();
    if (CarriedUtf8ToCp932(carried) != bytes) std::abort();
    // A carrier is 0xEF 0x9E or 0xEF 0x9F followed by a continuation byte.
    bool carriers = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        carriers = carriers ||
                   (static_cast<unsigned char>(bytes[i]) == 0xEF && (next == 0x9E || next == 0x9F));
    }
    if (!carriers && CarriedUtf8ToCp932(bytes) != Utf8ToCp932Lossy(bytes)) std::abort();
    return 0;
}
