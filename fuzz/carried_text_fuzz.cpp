// Any bytes carried into UTF-8 for the XML parser and back: the parser must be given valid
// UTF-8, and the way back must give every byte as it was.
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
    return 0;
}
