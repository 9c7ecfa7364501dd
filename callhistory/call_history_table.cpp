/*
 * Holds the one process-wide table and reaches its slots by zero-based index; an index past the
 * last slot is refused before the array is touched.
 */
#include "callhistory/call_history_table.h"

CallHistoryTable g_CallHistoryTable{};

bool PutCallHistory(std::uint16_t index, const CallHistoryRecord& record) {
    if (index >= kCallHistoryCapacity) return false;
    g_CallHistoryTable.records[index] = record;
    return true;
}

bool GetCallHistory(std::uint16_t index, CallHistoryRecord& out) {
    if (index >= kCallHistoryCapacity) return false;
    out = g_CallHistoryTable.records[index];
    return true;
}

void ClearCallHistory() {
    // A zeroed record has item number 0, which is what marks a slot as empty.
    for (std::uint16_t i = 0; i < kCallHistoryCapacity; ++i) PutCallHistory(i, CallHistoryRecord{});
}
