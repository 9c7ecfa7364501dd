// The status lines of the main unit's answers.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "link/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int status = 0;
    const int result = ParseStatusLine(FuzzText(data, size), status);
    // The 0 that status starts with must be overwritten by -1 when the result is 0, so an early
    // return that leaves it untouched aborts.
    if (result == 0 && status != -1) std::abort();
    const int statusClass = StatusClass(status);
    if (statusClass != -1 && (statusClass < 1 || statusClass > 5)) std::abort();
    (void)StatusReasonText(status);
    return 0;
}
