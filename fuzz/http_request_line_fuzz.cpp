// The request lines the main unit sends to the tool's listening port.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "link/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int method = -1;
    std::string path;
    const int result = ParseRequestLine(FuzzText(data, size), method, path);
    if (result != 0 && result != 1) std::abort();
    if (result == 1 && (method < MethodOther || method > MethodHead)) std::abort();
    // The decoded path never grows: every escape shrinks, every other byte stays one byte.
    if (path.size() > size) std::abort();
    return 0;
}
