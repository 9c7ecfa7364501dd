// The file_list.xml the simulated main unit reads from the tool.
#include "fuzz/fuzz_input.h"
#include "sim/sim_documents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)ParseFileListDocument(FuzzText(data, size));
    return 0;
}
