/*
 * Converts call records to the byte string that identifies a call, and back. CallContentKey works
 * on a normalised copy, CallContentHash and CallRecordFromContent take the resulting key, and the
 * emptiness test is made on the key too. A change to the normalisation or to the record's layout
 * changes the keys, which then no longer match those made before.
 */
#include "callarchive/call_identity.h"

#include <cstring>

#include "phonebook/fixed_field.h"

namespace {

template <std::size_t N>
void ClearAfterText(std::array<char, N>& field) {
    const std::size_t length = FieldText(field).size();
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), '\0');
}

CallHistoryRecord Normalised(const CallHistoryRecord& record) {
    CallHistoryRecord r = record;
    r.ItemNo = 0;
    ClearAfterText(r.CallDate);
    ClearAfterText(r.CallTime);
    ClearAfterText(r.RingEndTime);
    ClearAfterText(r.CallerExtension);
    ClearAfterText(r.CallerName);
    ClearAfterText(r.CalledParty);
    ClearAfterText(r.CallbackParty);
    ClearAfterText(r.AnsweringParty);
    ClearAfterText(r.EndTime);
    ClearAfterText(r.TalkTime);
    ClearAfterText(r.ReasonCode);
    return r;
}

}  // namespace

std::string CallContentKey(const CallHistoryRecord& record) {
    const CallHistoryRecord r = Normalised(record);
    unsigned char bytes[sizeof(CallHistoryRecord)];
    std::memcpy(bytes, &r, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes) + kCallContentOffset, kCallContentSize);
}

CallHistoryRecord CallRecordFromContent(std::string_view content, std::uint16_t itemNo) {
    CallHistoryRecord r{};
    if (content.size() != kCallContentSize) return r;
    unsigned char bytes[sizeof(CallHistoryRecord)] = {};
    std::memcpy(bytes + kCallContentOffset, content.data(), kCallContentSize);
    // This copy overwrites the whole record, so the item number has to be set after it.
    std::memcpy(&r, bytes, sizeof bytes);
    r.ItemNo = itemNo;
    return r;
}

std::int64_t CallContentHash(std::string_view content) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : content) {
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed and
        // would change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Hashes from 2^63 up become negative; the bits stay the same.
    return static_cast<std::int64_t>(hash);
}

bool IsEmptyCallRecord(const CallHistoryRecord& record) {
    // Testing the key rather than the raw record ignores leftover bytes behind the end of a text
    // field.
    const std::string key = CallContentKey(record);
    return key.find_first_not_of('\0') == std::string::npos;
}
