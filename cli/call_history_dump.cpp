/*
 * Copies the loaded call-history table out as text, slot by slot, skipping unused slots instead of
 * stopping, so records after a gap still appear.
 */
#include "cli/call_history_dump.h"

#include <cstdint>

#include "callhistory/call_history_line.h"
#include "callhistory/call_history_table.h"

std::string FormatCallHistoryDump() {
    std::string out;
    for (std::uint16_t slot = 0; slot < kCallHistoryCapacity; ++slot) {
        CallHistoryRecord record{};
        GetCallHistory(slot, record);
        if (record.ItemNo == 0) continue;
        out += JoinCallHistoryColumns(record, '\t');
        out += '\n';
    }
    return out;
}
