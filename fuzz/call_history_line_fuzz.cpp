// A call-history line of naityaklog.txt or a call-history CSV file, and the CSV columns of the
// record it gives.
#include "callhistory/call_history_line.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = FuzzText(data, size);
    (void)CallHistoryCsvColumns(ParseCallHistoryRecord(line));
    (void)ParseCallHistoryLine(line);
    return 0;
}
