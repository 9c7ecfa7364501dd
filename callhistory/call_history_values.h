// The fifteen values of one call-history record as the browser viewer shows them, in item order
// 01 to 15 (CP932 bytes): the record's texts, and the derived caller type, answer, answerer type
// and telephone group number.
#pragma once

#include <array>
#include <string>

#include "callhistory/call_history_record.h"

constexpr int kCallHistoryItems = 15;

// Items 06, 08, 11 and 14 are derived from PartyTypes and ResultFlags; they are empty when the
// record has no call date. Item 11 is filled only for an answered call.
std::array<std::string, kCallHistoryItems> CallHistoryValues(const CallHistoryRecord& record);

// The text of a party type (a four-bit value): 0 インターホン, 1 REZUZOZ, anything else 一般内線.
const std::string& PartyTypeText(unsigned type);
