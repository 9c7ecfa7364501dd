/*
 * Keeps, in one process-wide object, the members of each usage list and a reverse index from
 * number to place. A place is a single integer, list * 30 + slot, so one lookup tells both the
 * list and the slot; leaving, joining and the membership test all begin with it. Slot, count and
 * index entry must change together, because a lookup below 10000 trusts the index without looking
 * at the lists. A rebuild empties everything and joins the bank's entries again.
 */
#include "phonebook/usage_group_list.h"

#include <algorithm>

#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"

static_assert(kIndexedGroupNumbers >= kSpeedDialCount, "every speed-dial number is indexed");
// The highest place is 20 * 30 - 1 = 599.
static_assert(kUsageGroupCount * kUsageGroupMembers <= INT16_MAX, "a place fits the index");

CUsageGroupLists UsageGroupList;

CUsageGroupLists::CUsageGroupLists() { Empty(); }

void CUsageGroupLists::Empty() {
    for (UsageGroup& group : m_lists) {
        group.Members.fill(-1);
        group.Count = 0;
    }
    m_placeOf.fill(-1);
}

int CUsageGroupLists::PlaceOf(int number) const {
    // Needed for both ways of looking: a negative number would index outside m_placeOf, and -1
    // would match a free slot.
    if (number < 0) return -1;
    if (number < kIndexedGroupNumbers) return m_placeOf[static_cast<std::size_t>(number)];
    // Beyond the index (no speed-dial number is): the lists themselves are searched.
    for (std::size_t list = 0; list < m_lists.size(); ++list) {
        const auto& members = m_lists[list].Members;
        auto found = std::find(members.begin(), members.end(), number);
        if (found != members.end()) {
            return static_cast<int>(list) * kUsageGroupMembers +
                   static_cast<int>(found - members.begin());
        }
    }
    return -1;
}

void EmptyUsageGroupList() { UsageGroupList.Empty(); }

void RemoveFromUsageGroups(int number) {
    CUsageGroupLists& lists = UsageGroupList;
    const int place = lists.PlaceOf(number);
    if (place < 0) return;
    UsageGroup& group = lists.m_lists[static_cast<std::size_t>(place / kUsageGroupMembers)];
    // Place 65, for example, is slot 5 of list 2 (usage 103). The slot stays behind as a hole;
    // moving other members up would make their indexed places wrong.
    group.Members[static_cast<std::size_t>(place % kUsageGroupMembers)] = -1;
    --group.Count;
    if (number < kIndexedGroupNumbers) lists.m_placeOf[static_cast<std::size_t>(number)] = -1;
}

bool IsUsageGroupMember(int usage, int number) {
    if (usage < kFirstGroupUsage || usage > kLastGroupUsage) return false;
    const int place = UsageGroupList.PlaceOf(number);
    // The sign test matters: -1 / 30 truncates to 0, so a number in no list would otherwise count
    // as a member of usage 101.
    return place >= 0 && place / kUsageGroupMembers == usage - kFirstGroupUsage;
}

bool JoinUsageGroup(int usage, int number) {
    if (usage < kFirstGroupUsage || usage > kLastGroupUsage || number < 0) return false;
    CUsageGroupLists& lists = UsageGroupList;
    const int list = usage - kFirstGroupUsage;
    const int place = lists.PlaceOf(number);
    // Tested before the room check, so joining again succeeds even when the list is full, and the
    // number keeps its slot.
    if (place >= 0 && place / kUsageGroupMembers == list) return true;
    UsageGroup& group = lists.m_lists[static_cast<std::size_t>(list)];
    auto freePlace = std::find(group.Members.begin(), group.Members.end(), -1);
    // The refusal comes before the removal below, so a number turned away by a full list stays in
    // its old one.
    if (group.Count >= kUsageGroupMembers || freePlace == group.Members.end()) return false;
    // Out of its old list first, then into the first free place of the new one.
    RemoveFromUsageGroups(number);
    *freePlace = number;
    ++group.Count;
    if (number < kIndexedGroupNumbers) {
        lists.m_placeOf[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(
            list * kUsageGroupMembers + static_cast<int>(freePlace - group.Members.begin()));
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
