/*
 * Takes submitted speed-dial entries through StagingBank into WorkingBank. PutStagedSpeedDial
 * stores one entry, settles its usage and copies it on if the usage rule holds; otherwise it
 * raises a shared error state, which holds back block re-checks while it is set. The last number
 * of a block of 50 triggers RecheckBlock, so it has to be sent after the others. That step
 * rebuilds the working block from the staged one and retries usages that a full list had refused.
 * The usage lists follow WorkingBank, not StagingBank.
 */
#include "web/staged_speed_dial.h"

#include <algorithm>
#include <string>

#include "phonebook/block_duplicate_rule.h"
#include "phonebook/edit_check.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"

std::array<UsageRetryMark, kSpeedDialCount> g_UsageRetryMarks;

namespace {

constexpr int kBlockSize = 50;

// Usage and groups do not count: an entry holding only those is treated as having no content.
bool HasContent(const SpeedDialEntry& entry) {
    return entry.PhoneNumber[0] != '\0' || entry.Reading[0] != '\0' || entry.Name[0] != '\0';
}

void SetMark(int number, std::string_view mark, std::string_view usage) {
    UsageRetryMark& retry = g_UsageRetryMarks[static_cast<std::size_t>(number)];
    SetFieldText(retry.Mark, mark);
    SetFieldText(retry.RefusedUsage, usage);
}

// The usage must lie in the group range, because it becomes an array index; the callers test that
// first. A number already in a full list is not refused, as it needs no further place.
bool IsListFullFor(int usage, int number) {
    const UsageGroup& group = UsageGroupList[static_cast<std::size_t>(usage - kFirstGroupUsage)];
    return group.Count >= kUsageGroupMembers && !IsUsageGroupMember(usage, number);
}

// Makes the usage lists hold the number as WorkingBank holds it. An entry reaches WorkingBank
// only with a usage its list had room for, so the join cannot fail.
void FollowWorkingEntry(int number) {
    const int usage =
        UsageValue(FieldText(WorkingBank.SpeedDial[static_cast<std::size_t>(number)].Usage));
    // The join runs only for a group usage, since the range tests come first. With another usage,
    // or when the join returns false, the number leaves the lists.
    if (usage < kFirstGroupUsage || usage > kLastGroupUsage || !JoinUsageGroup(usage, number)) {
        RemoveFromUsageGroups(number);
    }
}

// Usage, group and trunk group of a staged entry that has a phone number, reading or name. True
// when the entry breaks the usage rule.
bool StoreStagedUsage(int number, SpeedDialEntry& entry, const SpeedDialEntry& old,
                      const ExchangeRecord& record, int& flags) {
    // Copies at most two characters and stops at a zero byte; a comma becomes a blank, so "1," is
    // stored as "1 ".
    for (std::size_t i = 0; i < 2 && record.SpeedDialGroup[i] != '\0'; ++i) {
        entry.SpeedDialGroup[i] = record.SpeedDialGroup[i] == ',' ? ' ' : record.SpeedDialGroup[i];
    }
    // The mask leaves 0-7 and the next line turns 7 into 0. The digit "3" (0x33) and the binary
    // value 3 both give 3.
    entry.TrunkGroup = record.TrunkGroup & 7;
    if (entry.TrunkGroup > 6) entry.TrunkGroup = 0;

    const bool hasPhone = entry.PhoneNumber[0] != '\0';
    const int usage = UsageValue(FieldText(record.Usage));
    bool usageError = false;
    if (usage >= 0 && usage <= 2) {
        if (usage != 0) SetFieldText(entry.Usage, std::to_string(usage));
        // Usage 0 breaks the rule only together with a phone number; an entry with just a name or
        // reading passes.
        usageError = usage == 0 && hasPhone;
        // A usage the user chose since a refusal replaces the refused one.
        if (!usageError) SetMark(number, "  ", "");
    } else if (usage >= kFirstGroupUsage && usage <= kLastGroupUsage) {
        // The lists hold what WorkingBank holds: the entry joins when it is copied there.
        if (!IsListFullFor(usage, number)) {
            SetFieldText(entry.Usage, std::to_string(usage));
            SetMark(number, "  ", "");
        } else {
            // A refusal is not a usage error: the entry keeps its former usage and still goes on
            // to WorkingBank, while the mark remembers the wanted usage for the block re-check.
            entry.Usage = old.Usage;
            SetMark(number, "NG", std::to_string(usage));
            flags |= kStagedUsageRefused;
        }
    } else {
        usageError = hasPhone;
    }
    // Tests the stored usage, not the submitted one, so this also applies when a refused entry
    // keeps an old usage of three digits.
    if (FieldText(entry.Usage).size() == 3) {
        SetFieldText(entry.SpeedDialGroup, "01");
        entry.TrunkGroup = 0;
    }
    return usageError;
}

void RecheckBlock(int last) {
    const int first = last - (kBlockSize - 1);
    // Storing the block's first number clears all 50 working entries, so the entries that may have
    // to be kept are saved beforehand. For last = 149 these are 100-149.
    std::array<SpeedDialEntry, kBlockSize> before;
    std::copy_n(WorkingBank.SpeedDial.begin() + first, kBlockSize, before.begin());
    for (int number = first; number <= last; ++number) {
        ExchangeRecord record;
        GetSpeedDial(StagingBank, number, record);
        record.TrunkGroup = TrunkGroupValue(record.TrunkGroup);
        const int stagedUsage = UsageValue(FieldText(record.Usage));
        // A staged entry whose usage was not taken never replaces what WorkingBank holds: an
        // entry is erased only by the user's own erase.
        const bool stagedInvalid = record.PhoneNumber[0] != '\0' && !IsValidUsage(stagedUsage);
        const bool wouldOverfill = stagedUsage >= kFirstGroupUsage &&
                                   stagedUsage <= kLastGroupUsage &&
                                   IsListFullFor(stagedUsage, number);
        if (stagedInvalid || wouldOverfill) {
            // The empty put must come before the restore: at the block's first number it clears
            // the whole block and would wipe the entry just put back. FollowWorkingEntry then
            // brings the usage lists in line with the restored usage.
            PutWorkingSpeedDial(number, ExchangeRecord::Empty());
            WorkingBank.SpeedDial[static_cast<std::size_t>(number)] =
                before[static_cast<std::size_t>(number - first)];
            FollowWorkingEntry(number);
            continue;
        }
        UsageRetryMark& retry = g_UsageRetryMarks[static_cast<std::size_t>(number)];
        if (FieldText(retry.Mark) == "NG") {
            const int usage = UsageValue(FieldText(retry.RefusedUsage));
            const bool hasPhone = record.PhoneNumber[0] != '\0';
            const bool hasContent = hasPhone || record.Reading[0] != '\0' || record.Name[0] != '\0';
            if (usage >= kFirstGroupUsage && usage <= kLastGroupUsage) {
                // Still no room: the staged usage stays, except that an entry with neither phone
                // number nor usage is stored empty.
                if (IsListFullFor(usage, number)) {
                    if (!hasPhone && NumericUsage(FieldText(record.Usage)) == 0) {
                        record = ExchangeRecord::Empty();
                    }
                } else if (hasContent) {
                    // A place has come free since the refusal, so the remembered usage replaces
                    // the staged one in this record. Blanking the mark keeps it from being retried
                    // at the next re-check.
                    SetFieldText(record.Usage, FieldText(retry.RefusedUsage));
                    SetFieldText(retry.Mark, "  ");
                }
            }
        }
        PutWorkingSpeedDial(number, record);
    }
    // The duplicate rule of every entry stored above, in one pass over the bank.
    ApplyDuplicateRuleToBlock(WorkingBank, last - (kBlockSize - 1), last);
}

}  // namespace

void ClearUsageRetryMarks() { g_UsageRetryMarks.fill(UsageRetryMark{}); }

// Applying this twice does no harm: "4" becomes 4, and 4 stays 4.
unsigned char TrunkGroupValue(unsigned char trunk) {
    return trunk >= '0' && trunk <= '6' ? static_cast<unsigned char>(trunk - '0') : trunk;
}

int PutStagedSpeedDial(int number, const ExchangeRecord& record) {
    if (number < 0 || number >= kSpeedDialCount) return -1;
    SpeedDialEntry& entry = StagingBank.SpeedDial[static_cast<std::size_t>(number)];
    // Saved before the new text is stored, because a refused usage falls back to the old one.
    const SpeedDialEntry old = entry;
    StoreSpeedDialText(entry, record);

    int flags = 0;
    bool usageError = false;
    // Without a phone number, reading or name the entry has no usage.
    if (HasContent(entry)) usageError = StoreStagedUsage(number, entry, old, record, flags);

    // This goes by the submitted usage and the stored phone number, so a name or reading alone
    // does not save the entry from being erased. The blank entry is then copied to WorkingBank
    // below. If this number had raised the usage error, erasing it ends the error and block
    // re-checks can run again.
    if (UsageValue(FieldText(record.Usage)) == 0 && entry.PhoneNumber[0] == '\0') {
        entry = SpeedDialEntry{};
        SetMark(number, "  ", "");
        flags |= kStagedErased;
        if (g_bUsageError && g_nUsageErrorNumber == number) ClearUsageError();
    }

    if (usageError) {
        flags |= kStagedUsageError;
        // Only the first offending number is kept; later errors do not replace it.
        if (!g_bUsageError) {
            g_bUsageError = true;
            g_nUsageErrorNumber = number;
        }
    } else {
        WorkingBank.SpeedDial[static_cast<std::size_t>(number)] = entry;
        FollowWorkingEntry(number);
        flags |= kStagedCopied;
    }
    // An error left by another number also stops here, so this entry may be copied while its block
    // is not re-checked.
    if (g_bUsageError) return flags;

    if (number % kBlockSize == kBlockSize - 1) {
        RecheckBlock(number);
        flags |= kStagedBlockChecked;
    }
    return flags;
}

void PutWorkingSpeedDial(int number, const ExchangeRecord& record) {
    if (number < 0 || number >= kSpeedDialCount) return;
    // The numbers of a block must be put in ascending order: storing 100 after 101 would wipe 101.
    if (number % kBlockSize == 0) {
        for (int i = number; i < number + kBlockSize; ++i) {
            WorkingBank.SpeedDial[static_cast<std::size_t>(i)] = SpeedDialEntry{};
        }
    }
    PutSpeedDialInto(WorkingBank, number, record);
}
