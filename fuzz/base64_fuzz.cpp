// Base64 of the Authorization values: any text decodes, and encoding then decoding gives the
// bytes back.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "link/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const std::string decoded = Base64Decode(bytes);
    if (decoded.size() > (size + 3) / 4 * 3) std::abort();
    if (Base64Decode(Base64Encode(bytes)) != bytes) std::abort();
    return 0;
}
