// UsageGroupList: for each usage 101 to 120, the speed-dial numbers that carry it (at most 30).
// A number is in at most one list, the list of its usage. The lists are shared by all three
// banks.
#pragma once

#include <array>
#include <cstdint>

constexpr int kFirstGroupUsage = 101;
constexpr int kLastGroupUsage = 120;
constexpr int kUsageGroupMembers = 30;

struct UsageGroup {
    std::array<std::int32_t, kUsageGroupMembers> Members;  // a free place holds -1
    std::int32_t Count;
};

extern std::array<UsageGroup, kLastGroupUsage - kFirstGroupUsage + 1> UsageGroupList;

// Every place -1, every count 0.
void EmptyUsageGroupList();

// Removes the number from every list it is in.
void RemoveFromUsageGroups(int number);

// Makes the number a member of the list of `usage` (101-120) and of no other list. False, and
// nothing changed, when that list already has 30 members and the number is not one of them.
bool JoinUsageGroup(int usage, int number);

// True when the number is a member of the list of `usage`.
bool IsUsageGroupMember(int usage, int number);

struct PhoneBookBank;

// Makes every list hold exactly the speed-dial numbers of the bank whose stored usage is that
// list's usage, in number order (at most 30; a 31st, which no put lets in, joins no list).
void RebuildUsageGroupList(const PhoneBookBank& bank);
