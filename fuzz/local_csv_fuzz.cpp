// A CSV file the user loads: either phone book table, or the call history.
#include "callhistory/call_history_csv.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/fuzz_input.h"
#include "phonebook/local_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CFuzzFolder folder;
    CSilentUiPort ui;
    const auto path = folder.Write("table.csv", FuzzText(data, size));
    (void)LoadLocalFile(path, kLocalFileSpeedDial, ui);
    (void)LoadLocalFile(path, kLocalFileExtension, ui);
    (void)LoadCallHistoryCsv(path, ui);
    return 0;
}
