/*
 * Runs the usage-group lists through joins and removals and compares them with a simple model that
 * finds everything by scanning. In both, a list is a fixed row of places where -1 means free, and
 * a number belongs to at most one list. The random test checks membership at each step and whole
 * lists at intervals; the other test checks that lists restored from a copy still answer and
 * change correctly.
 */
#include "phonebook/usage_group_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "phone_book_fixture.h"

namespace {

// The lists as plain arrays, changed by scanning them: what the indexed lists must match.
struct ReferenceLists {
    std::array<std::array<int, kUsageGroupMembers>, kUsageGroupCount> members;
    std::array<int, kUsageGroupCount> count{};

    ReferenceLists() {
        for (auto& list : members) list.fill(-1);
    }
    // The place is set to -1 and later members stay where they are, so a list can have gaps and
    // its count does not tell where its last member sits.
    void Remove(int number) {
        for (int list = 0; list < kUsageGroupCount; ++list) {
            for (int& member : members[list]) {
                if (member == number) {
                    member = -1;
                    --count[list];
                }
            }
        }
    }
    // The order matters. A number already in the list keeps its place, and a full list refuses
    // before Remove runs, so a refused number stays in its old list. Remove cannot disturb the
    // chosen free place, since the number is not in this list by then.
    bool Join(int usage, int number) {
        const int list = usage - kFirstGroupUsage;
        auto& places = members[list];
        if (std::find(places.begin(), places.end(), number) != places.end()) return true;
        auto free = std::find(places.begin(), places.end(), -1);
        if (free == places.end()) return false;
        Remove(number);
        *free = number;
        ++count[list];
        return true;
    }
};

// A failed ASSERT leaves only this helper, not the calling test. The step serves the message
// alone; -1 marks the comparison after the last step.
void ExpectSameLists(const ReferenceLists& reference, int step) {
    for (int list = 0; list < kUsageGroupCount; ++list) {
        const UsageGroup& group = UsageGroupList[static_cast<std::size_t>(list)];
        ASSERT_EQ(group.Count, reference.count[list]) << "step " << step << " list " << list;
        for (int place = 0; place < kUsageGroupMembers; ++place) {
            ASSERT_EQ(group.Members[static_cast<std::size_t>(place)],
                      reference.members[list][place])
                << "step " << step << " list " << list << " place " << place;
        }
    }
}

}  // namespace

using UsageGroupListTest = PhoneBookTest;

TEST_F(UsageGroupListTest, JoiningAndLeavingMatchTheListsScannedPlaceByPlace) {
    // Few numbers over few lists, so that lists fill, members move and places are reused;
    // numbers beyond the speed-dial range take part too.
    std::mt19937 random(29);
    // The constant seed repeats the same steps on each run, so a failing step number can be
    // reached again.
    ReferenceLists reference;
    const std::vector<int> numbers = {0,  1,  2,  3,  4,  5,    6,    7,     8,     9,
                                      40, 41, 42, 43, 44, 45,   46,   47,    48,    49,
                                      50, 51, 52, 53, 54, 55,   56,   57,    58,    59,
                                      60, 61, 62, 63, 64, 9998, 9999, 10000, 12345, 70000};
    std::uniform_int_distribution<std::size_t> pickNumber(0, numbers.size() - 1);
    std::uniform_int_distribution<int> pickUsage(kFirstGroupUsage, kFirstGroupUsage + 2);
    std::uniform_int_distribution<int> pickStep(0, 9);
    int refused = 0;
    for (int step = 0; step < 20000; ++step) {
        const int number = numbers[pickNumber(random)];
        if (pickStep(random) < 1) {
            reference.Remove(number);
            RemoveFromUsageGroups(number);
        } else {
            // Mostly the first list, so that it fills and refuses.
            const int usage = pickStep(random) < 7 ? kFirstGroupUsage : pickUsage(random);
            // Seven joins in ten go straight to the first list and a third of the rest land there
            // too, about 80 percent in all.
            const bool joined = reference.Join(usage, number);
            ASSERT_EQ(JoinUsageGroup(usage, number), joined) << step;
            refused += joined ? 0 : 1;
        }
        // Comparing each place of each list is slow, so it is done every 97 steps, while the
        // number just handled is checked every time.
        if (step % 97 == 0) ExpectSameLists(reference, step);
        // The upper bound is one usage beyond those pickUsage can return; nothing joins that list,
        // so it must answer false throughout.
        for (int usage = kFirstGroupUsage; usage <= kFirstGroupUsage + 3; ++usage) {
            const auto& places = reference.members[usage - kFirstGroupUsage];
            ASSERT_EQ(IsUsageGroupMember(usage, number),
                      std::find(places.begin(), places.end(), number) != places.end())
                << step;
        }
    }
    ExpectSameLists(reference, -1);
    // Guards the test itself: without enough refusals the full-list case would go unproved.
    EXPECT_GT(refused, 50);
}

TEST_F(UsageGroupListTest, ListsPutBackFromACopyKeepTheirMembersFindable) {
    // A check saves the lists, works on empty ones and puts the copy back.
    ASSERT_TRUE(JoinUsageGroup(110, 7));
    ASSERT_TRUE(JoinUsageGroup(111, 8));
    // The copy holds 7 in 110 and 8 in 111. The live lists then put 7 in 112, so a lookup left
    // over from that state would give the wrong answer after the copy is put back.
    const CUsageGroupLists saved = UsageGroupList;
    EmptyUsageGroupList();
    ASSERT_TRUE(JoinUsageGroup(112, 7));
    UsageGroupList = saved;

    EXPECT_TRUE(IsUsageGroupMember(110, 7));
    EXPECT_FALSE(IsUsageGroupMember(112, 7));
    ASSERT_TRUE(JoinUsageGroup(111, 7));  // moves from 110 to 111
    EXPECT_EQ(UsageGroupList[110 - kFirstGroupUsage].Count, 0);
    EXPECT_EQ(UsageGroupList[111 - kFirstGroupUsage].Count, 2);
    // 8 had place 0 and 7 took place 1; removing 8 frees place 0 without moving 7 up.
    RemoveFromUsageGroups(8);
    EXPECT_EQ(UsageGroupList[111 - kFirstGroupUsage].Members[0], -1);
    EXPECT_EQ(UsageGroupList[111 - kFirstGroupUsage].Members[1], 7);
}
