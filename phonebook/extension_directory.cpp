/*
 * Maps positions to slots of CommittedBank.Extension and moves entries between those slots and
 * exchange records. Reading and storing both go through ExtensionSlot and refuse a negative slot
 * before touching anything. Storing cleans a copy of the record, so the caller's input is
 * unchanged.
 */
#include "phonebook/extension_directory.h"

#include <cstring>

#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"

namespace {

// This is a real index, not a refusal: position 400 reads and writes entry 255, shared by the
// unmapped positions, so the extension area must reach that far.
constexpr int kUnmappedSlot = 255;
constexpr std::size_t kExtensionNumberLength = 4;
constexpr std::size_t kExtensionTextLength = 10;

// Copies at most `length` bytes up to the zero byte, a comma becoming a blank.
void StoreShortText(std::array<char, 21>& field, const std::array<char, 21>& text,
                    std::size_t length) {
    field.fill('\0');
    for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
        field[i] = text[i] == ',' ? ' ' : text[i];
    }
}

}  // namespace

int ExtensionSlot(int position) {
    // This test has to come first, because the next range would otherwise give slots to 121 to
    // 158.
    if (position >= 121 && position <= 299) return -1;
    if (position >= 101 && position <= 158) return position - 101;
    // The 58 places of 101 to 158 come before this range, so 301 gives 58 and 378 gives 135.
    if (position >= 301 && position <= 378) return position - 301 + 58;
    if (position >= 601 && position <= 604) return position - 601 + 136;
    return kUnmappedSlot;
}

const std::array<int, 36>& ExtensionPositions() {
    static const std::array<int, 36> positions = [] {
        std::array<int, 36> list{};
        std::size_t i = 0;
        for (int p = 101; p <= 120; ++p) list[i++] = p;
        for (int p = 301; p <= 312; ++p) list[i++] = p;
        for (int p = 601; p <= 604; ++p) list[i++] = p;
        return list;
    }();
    return positions;
}

bool GetExtension(int position, ExchangeRecord& record) {
    int slot = ExtensionSlot(position);
    if (slot < 0) return false;
    const ExtensionEntry& entry = CommittedBank.Extension[static_cast<std::size_t>(slot)];
    record = ExchangeRecord::Empty();
    for (std::size_t i = 0; i < kExtensionNumberLength && entry.ExtensionNumber[i] != 'c'; ++i) {
        record.PhoneNumber[i] = entry.ExtensionNumber[i];
    }
    StoreShortText(record.Name, entry.ExtensionName, kExtensionTextLength);
    StoreShortText(record.Reading, entry.Reading, kExtensionTextLength);
    return true;
}

bool PutExtension(int position, const ExchangeRecord& input) {
    int slot = ExtensionSlot(position);
    if (slot < 0) return false;
    ExtensionEntry& entry = CommittedBank.Extension[static_cast<std::size_t>(slot)];
    // The copy is needed because the fields are zeroed next and a refused reading is restored from
    // it.
    const ExtensionEntry old = entry;
    entry.ExtensionNumber.fill('\0');
    entry.Reading.fill('\0');
    entry.ExtensionName.fill('\0');

    ExchangeRecord record = input;
    CleanName(record.Name);
    // Twelve bytes are checked though ten are stored, so a bad byte in place 11 or 12 also refuses
    // the reading.
    if (!CheckReading(record.Reading, 12)) record.Reading = old.Reading;
    for (std::size_t i = 0; i < kExtensionNumberLength && record.PhoneNumber[i] != '\0'; ++i) {
        char c = record.PhoneNumber[i];
        // The text "12,4" is stored as "12 4", while the blanks in "12  " become zero bytes.
        entry.ExtensionNumber[i] = c == ',' ? ' ' : (c == ' ' ? '\0' : c);
    }
    // The name is cut to its ten bytes without splitting a double-byte character.
    const std::string_view name(record.Name.data(),
                                strnlen(record.Name.data(), record.Name.size()));
    StoreShortText(entry.ExtensionName, record.Name, SjisCutLength(name, kExtensionTextLength));
    StoreShortText(entry.Reading, record.Reading, kExtensionTextLength);
    return true;
}
