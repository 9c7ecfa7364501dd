// A call record's identity in the archive: its content without the item number, which the main
// unit renumbers between reads. Two records with the same content are the same call or an
// identical call; how many of them the archive holds follows the largest count a single add saw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "callhistory/call_history_record.h"

// The record's bytes after the item number up to the reason code (the padding byte after it is
// not content), every text field cleared after its first zero byte, so that what lies beyond a
// field's end never tells two calls apart.
constexpr std::size_t kCallContentOffset = offsetof(CallHistoryRecord, CallDate);
constexpr std::size_t kCallContentSize = offsetof(CallHistoryRecord, ReasonCode) +
                                         sizeof(CallHistoryRecord::ReasonCode) - kCallContentOffset;
std::string CallContentKey(const CallHistoryRecord& record);

// The record a content key describes, with the given item number. A key of another size gives
// an empty record.
CallHistoryRecord CallRecordFromContent(std::string_view content, std::uint16_t itemNo);

// A 64-bit hash of the content key (FNV-1a), the archive's index to find a call quickly; equal
// hashes are always confirmed by comparing the keys.
std::int64_t CallContentHash(std::string_view content);

// True when the record holds nothing but (perhaps) an item number: an empty slot, not a call.
bool IsEmptyCallRecord(const CallHistoryRecord& record);
