// UsageGroupList: for each usage 101 to 120, the speed-dial numbers that carry it (at most 30).
// A number is in at most one list, the list of its usage. The lists are shared by all three
// banks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kFirstGroupUsage = 101;
constexpr int kLastGroupUsage = 120;
constexpr int kUsageGroupMembers = 30;
constexpr int kUsageGroupCount = kLastGroupUsage - kFirstGroupUsage + 1;
// Numbers below this are found through the lists' index; the speed-dial numbers all are.
constexpr int kIndexedGroupNumbers = 10000;

struct UsageGroup {
    std::array<std::int32_t, kUsageGroupMembers> Members;  // a free place holds -1
    std::int32_t Count;
};

// CUsageGroupLists: the twenty lists, read as an array of UsageGroup, and an index of the place
// each number holds, so that joining and leaving a list never scan the others. Only the
// functions below change them; a copy carries its index along.
class CUsageGroupLists {
  public:
    CUsageGroupLists();

    const UsageGroup& operator[](std::size_t list) const { return m_lists[list]; }
    const UsageGroup* begin() const { return m_lists.data(); }
    const UsageGroup* end() const { return m_lists.data() + m_lists.size(); }
    static constexpr std::size_t size() { return kUsageGroupCount; }

  private:
    friend void EmptyUsageGroupList();
    friend void RemoveFromUsageGroups(int number);
    friend bool JoinUsageGroup(int usage, int number);
    friend bool IsUsageGroupMember(int usage, int number);

    // The place (list * 30 + place in it) that holds the number, or -1.
    int PlaceOf(int number) const;
    void Empty();

    std::array<UsageGroup, kUsageGroupCount> m_lists;
    // By number: the place that holds it, -1 for none.
    std::array<std::int16_t, kIndexedGroupNumbers> m_placeOf;
};

extern CUsageGroupLists UsageGroupList;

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
