// The call-history table: 1000 records for the whole process, all zero at start-up. The record
// with item number n lives in slot n - 1.
//
// The table has no lock of its own: the user-interface thread fills it, and the browser viewer
// reads it under the data lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "callhistory/call_history_record.h"

constexpr std::size_t kCallHistoryCapacity = 1000;

struct CallHistoryTable {
    std::array<CallHistoryRecord, kCallHistoryCapacity> records;
};

extern CallHistoryTable g_CallHistoryTable;

// Clears the slot and copies the record in. False (nothing stored) when index >= 1000.
bool PutCallHistory(std::uint16_t index, const CallHistoryRecord& record);
// Clears out and copies the slot into it. False (out untouched) when index >= 1000.
bool GetCallHistory(std::uint16_t index, CallHistoryRecord& out);
// Empties all 1000 slots.
void ClearCallHistory();
