/*
 * Converts speed-dial entries between the bank's form, with its packed phone number, and the
 * plain-text exchange record. A get unpacks the number and fills in defaults. A put clears the
 * entry and stores its text fields, then settles the usage against the usage lists, and last
 * stores the group and trunk group, which the stored usage can override.
 */
#include "phonebook/speed_dial.h"

#include "phonebook/dial_code.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/usage_group_list.h"

namespace {

bool ValidNumber(int number) { return number >= 0 && number < kSpeedDialCount; }

// Copies at most 21 bytes of text up to its zero byte, a comma becoming a blank.
void StoreText(std::array<char, 21>& field, const std::array<char, 21>& text) {
    field.fill('\0');
    for (std::size_t i = 0; i < field.size() && text[i] != '\0'; ++i) {
        // A record-file line is split at every comma, so "A,B" is kept as "A B" to stay one field
        // when the entry is written out and read again.
        field[i] = text[i] == ',' ? ' ' : text[i];
    }
}

void ForceGroupOne(SpeedDialEntry& entry) {
    SetFieldText(entry.SpeedDialGroup, "01");
    entry.TrunkGroup = 0;
}

}  // namespace

bool GetSpeedDial(PhoneBookBank& bank, int number, ExchangeRecord& record) {
    if (!ValidNumber(number)) return false;
    SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
    record = ExchangeRecord::Empty();
    // The bank is recognised by its address: a copy of WorkingBank is read like any other bank and
    // nothing in it is cleared.
    if (&bank == &WorkingBank && NumericUsage(FieldText(entry.Usage)) == 0) {
        entry = SpeedDialEntry{};
        SetFieldText(record.Usage, "0");
        record.TrunkGroup = '0';
        return true;
    }
    SetFieldText(record.PhoneNumber, UnpackPhoneNumber(entry.PhoneNumber));
    record.Reading = entry.Reading;
    record.Name = entry.Name;
    SetFieldText(record.Usage, entry.Usage[0] == '\0' ? "0" : FieldText(entry.Usage));
    if (entry.SpeedDialGroup[0] == '\0' && &bank == &CommittedBank) {
        SetFieldText(record.SpeedDialGroup, "01");
    } else {
        SetFieldText(record.SpeedDialGroup, FieldText(entry.SpeedDialGroup));
    }
    record.TrunkGroup = static_cast<unsigned char>('0' + entry.TrunkGroup % 10);
    return true;
}

void StoreSpeedDialText(SpeedDialEntry& entry, const ExchangeRecord& input) {
    // Taken before the fields are cleared, as a refused reading or phone number is restored from
    // it.
    const SpeedDialEntry old = entry;
    entry.PhoneNumber.fill('\0');
    entry.Reading.fill('\0');
    entry.Name.fill('\0');
    entry.Usage.fill('\0');
    entry.SpeedDialGroup.fill('\0');
    entry.TrunkGroup = 0;

    ExchangeRecord record = input;
    CleanName(record.Name);
    if (!CheckReading(record.Reading, 20)) record.Reading = old.Reading;
    std::string_view phone(record.PhoneNumber.data(), kPhoneNumberLength);
    if (!PackPhoneNumber(phone, entry.PhoneNumber)) entry.PhoneNumber = old.PhoneNumber;
    StoreText(entry.Reading, record.Reading);
    StoreText(entry.Name, record.Name);
}

bool PutSpeedDialInto(PhoneBookBank& bank, int number, const ExchangeRecord& record) {
    if (!ValidNumber(number)) return false;
    SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
    const SpeedDialEntry old = entry;
    StoreSpeedDialText(entry, record);

    std::string_view usageText = FieldText(record.Usage);
    int usage = UsageValue(usageText);
    if (usage >= kFirstGroupUsage && usage <= kLastGroupUsage) {
        if (!JoinUsageGroup(usage, number)) {
            // The list is full: the usage is refused and the entry keeps its old content.
            entry = old;
            std::string_view oldUsage = FieldText(old.Usage);
            // An old usage such as "2" keeps its group and trunk group; an old "105" has three
            // characters, so they are set to 01 and 0. The caller gets true although the new
            // record was dropped.
            if (!(UsageValue(oldUsage) > 0 && oldUsage.size() < 3)) ForceGroupOne(entry);
            return true;
        }
        SetFieldText(entry.Usage, usageText);
    } else {
        // An entry without a list usage belongs to no list.
        RemoveFromUsageGroups(number);
        // The usage was cleared by StoreSpeedDialText, so a text that fails this test leaves it
        // empty: "01" has two characters and is not stored, whatever its value.
        if (usage >= 0 && usage <= 2 && (usageText.size() == 1 || usageText.size() == 3)) {
            SetFieldText(entry.Usage, usageText);
        }
    }

    for (std::size_t i = 0; i < 2 && record.SpeedDialGroup[i] != '\0'; ++i) {
        entry.SpeedDialGroup[i] = record.SpeedDialGroup[i] == ',' ? ' ' : record.SpeedDialGroup[i];
    }
    // Expects a number, not the digit character GetSpeedDial gives: 3 is kept, but '3' has the
    // code 51 and becomes 0, as does the 7 that SpeedDialLineRecord sets for a trunk that is no
    // digit.
    entry.TrunkGroup = record.TrunkGroup < 7 ? record.TrunkGroup : 0;
    // Has to follow the group and trunk group stores, which it overrides.
    if (FieldText(entry.Usage).size() == 3) ForceGroupOne(entry);
    return true;
}

bool PutSpeedDial(int number, const ExchangeRecord& record) {
    return PutSpeedDialInto(CommittedBank, number, record);
}
