/*
 * Turns a stored record into the fifteen CP932 texts of the viewer by copying its text fields and
 * unpacking its two packed bytes. Item n sits at index n - 1, so item 06 is values[5]. The fixed
 * texts are function-local statics, so the references handed out stay valid while the program runs
 * normally.
 */
#include "callhistory/call_history_values.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace {

// The fixed texts, converted once on first use.
const std::string& IntercomText() {
    static const std::string text = Utf8ToCp932Lossy("インターホン");
    return text;
}
const std::string& GeneralExtensionText() {
    static const std::string text = Utf8ToCp932Lossy("一般内線");
    return text;
}
const std::string& AnsweredText() {
    static const std::string text = Utf8ToCp932Lossy("応答");
    return text;
}
const std::string& UnansweredText() {
    static const std::string text = Utf8ToCp932Lossy("不応答");
    return text;
}

}  // namespace

// Expects the four bits already moved to the low end, as CallHistoryValues does; 2 to 15 share one
// text.
const std::string& PartyTypeText(unsigned type) {
    static const std::string kRezuzoz = "REZUZOZ";
    if (type == 0) return IntercomText();
    if (type == 1) return kRezuzoz;
    return GeneralExtensionText();
}

std::array<std::string, kCallHistoryItems> CallHistoryValues(const CallHistoryRecord& record) {
    std::array<std::string, kCallHistoryItems> values;
    values[0] = FieldText(record.CallDate);
    values[1] = FieldText(record.CallTime);
    values[2] = FieldText(record.RingEndTime);
    values[3] = FieldText(record.CallerExtension);
    values[4] = FieldText(record.CallerName);
    values[6] = FieldText(record.CalledParty);
    values[8] = FieldText(record.CallbackParty);
    values[9] = FieldText(record.AnsweringParty);
    values[11] = FieldText(record.EndTime);
    values[12] = FieldText(record.TalkTime);
    values[14] = FieldText(record.ReasonCode);
    if (values[0].empty()) return values;  // no call: no derived items

    const bool answered = (record.ResultFlags & kAnsweredFlag) != 0;
    values[5] = PartyTypeText(record.PartyTypes & 0x0F);
    values[7] = answered ? AnsweredText() : UnansweredText();
    // With PartyTypes 0x10, item 06 reads the low half, 0, and item 11 the high half, 1.
    if (answered) values[10] = PartyTypeText(record.PartyTypes >> 4);
    char group[4];
    // Four bits give at most "15", so three bytes are enough. Group 0 shows as "00" here, while
    // the CSV columns leave it empty.
    std::snprintf(group, sizeof group, "%02d", record.ResultFlags & 0x0F);
    values[13] = group;
    return values;
}
