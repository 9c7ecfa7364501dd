// One record of the extension incoming-call history, as the main unit reports it.
//
// Text fields hold CP932 bytes, zero-terminated inside their width (width + 1 bytes each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "phonebook/fixed_field.h"

struct CallHistoryRecord {
    std::uint16_t ItemNo;                 // 1 ... 1000; 0 marks an empty record
    std::array<char, 11> CallDate;        // call date
    std::array<char, 9> CallTime;         // call time
    std::array<char, 9> RingEndTime;      // time the ringing ended
    std::array<char, 5> CallerExtension;  // caller's extension number
    std::array<char, 11> CallerName;      // caller's name
    std::uint8_t ResultFlags;             // bit 7: answered; bits 0-3: telephone group number
    std::uint8_t PartyTypes;              // bits 0-3: caller type; bits 4-7: answerer type
    std::array<char, 11> CalledParty;     // called party, name or extension
    std::array<char, 11> CallbackParty;   // call-back caller, name or extension
    std::array<char, 11> AnsweringParty;  // answering party, name or extension
    std::array<char, 9> EndTime;          // time the call ended
    std::array<char, 9> TalkTime;         // talk duration
    std::array<char, 3> ReasonCode;       // reason code

    bool operator==(const CallHistoryRecord&) const = default;
};

static_assert(offsetof(CallHistoryRecord, CallDate) == 2);
static_assert(offsetof(CallHistoryRecord, CallTime) == 13);
static_assert(offsetof(CallHistoryRecord, RingEndTime) == 22);
static_assert(offsetof(CallHistoryRecord, CallerExtension) == 31);
static_assert(offsetof(CallHistoryRecord, CallerName) == 36);
static_assert(offsetof(CallHistoryRecord, ResultFlags) == 47);
static_assert(offsetof(CallHistoryRecord, PartyTypes) == 48);
static_assert(offsetof(CallHistoryRecord, CalledParty) == 49);
static_assert(offsetof(CallHistoryRecord, CallbackParty) == 60);
static_assert(offsetof(CallHistoryRecord, AnsweringParty) == 71);
static_assert(offsetof(CallHistoryRecord, EndTime) == 82);
static_assert(offsetof(CallHistoryRecord, TalkTime) == 91);
static_assert(offsetof(CallHistoryRecord, ReasonCode) == 100);
static_assert(sizeof(CallHistoryRecord) == 104);

constexpr std::uint8_t kAnsweredFlag = 0x80;
