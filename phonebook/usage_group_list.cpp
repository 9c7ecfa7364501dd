#include "phonebook/usage_group_list.h"

#include <algorithm>

#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"

namespace {

std::array<UsageGroup, kLastGroupUsage - kFirstGroupUsage + 1> EmptyLists() {
    std::array<UsageGroup, kLastGroupUsage - kFirstGroupUsage + 1> lists{};
    for (UsageGroup& group : lists) group.Members.fill(-1);
    return lists;
}

UsageGroup* GroupOf(int usage) {
    if (usage < kFirstGroupUsage || usage > kLastGroupUsage) return nullptr;
    return &UsageGroupList[static_cast<std::size_t>(usage - kFirstGroupUsage)];
}

void RemoveFrom(UsageGroup& group, int number) {
    if (group.Count <= 0) return;
    for (std::int32_t& member : group.Members) {
        if (member == number) {
            member = -1;
            --group.Count;
        }
    }
}

}  // namespace

std::array<UsageGroup, kLastGroupUsage - kFirstGroupUsage + 1> UsageGroupList = EmptyLists();

void EmptyUsageGroupList() { UsageGroupList = EmptyLists(); }

void RemoveFromUsageGroups(int number) {
    for (UsageGroup& group : UsageGroupList) RemoveFrom(group, number);
}

bool IsUsageGroupMember(int usage, int number) {
    const UsageGroup* group = GroupOf(usage);
    return group != nullptr &&
           std::find(group->Members.begin(), group->Members.end(), number) != group->Members.end();
}

bool JoinUsageGroup(int usage, int number) {
    UsageGroup* group = GroupOf(usage);
    if (group == nullptr || number < 0) return false;
    if (!IsUsageGroupMember(usage, number)) {
        auto freePlace = std::find(group->Members.begin(), group->Members.end(), -1);
        if (group->Count >= kUsageGroupMembers || freePlace == group->Members.end()) return false;
        *freePlace = number;
        ++group->Count;
    }
    for (UsageGroup& other : UsageGroupList) {
        if (&other != group) RemoveFrom(other, number);
    }
    return true;
}

void RebuildUsageGroupList(const PhoneBookBank& bank) {
    EmptyUsageGroupList();
    for (int number = 0; number < kSpeedDialCount; ++number) {
        const SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
        const int usage = UsageValue(FieldText(entry.Usage));
        if (usage >= kFirstGroupUsage && usage <= kLastGroupUsage) JoinUsageGroup(usage, number);
    }
}
