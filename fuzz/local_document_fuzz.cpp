// A phone book document the user loads (.dat3 speed dial, .dat4 extension directory).
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "phonebook/local_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CFuzzFolder folder;
    CSilentUiPort ui;
    const std::string_view bytes = FuzzText(data, size);
    (void)LoadLocalFile(folder.Write("table.dat3", bytes), kLocalFileSpeedDial, ui);
    (void)LoadLocalFile(folder.Write("table.dat4", bytes), kLocalFileExtension, ui);
    return 0;
}
