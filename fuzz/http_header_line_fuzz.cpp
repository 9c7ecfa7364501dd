// Header lines in every stage of a transfer, and the CryptoKey value the simulated main unit
// reads.
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "link/http_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = FuzzText(data, size);
    for (LinkStage stage : {StageNone, StageAuthenticate, StageFileList, StageFiles}) {
        HttpHeaderRecord record;
        const int result = ParseHeader(line, stage, record);
        if (result < -1 || result > 1) std::abort();
        if (record.contentLength < -1) std::abort();
        (void)WantsKeepAlive(record);
    }
    CipherKeyArea key{};
    (void)ParseCryptoKey(line, key);
    return 0;
}
