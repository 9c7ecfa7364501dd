/*
 * Checks that applying the duplicate rule to a whole block of stored speed dials gives the same
 * result as storing the entries one by one and applying the rule after each. The slow way runs on
 * a reference copy of the bank, the block function on WorkingBank itself. Both leave their outcome
 * in the globals g_nDuplicateCount and g_DuplicatePair, so these must be put into the same state
 * before each run and saved between the two.
 */
#include "phonebook/block_duplicate_rule.h"

#include <gtest/gtest.h>

#include <memory>

#include "phone_book_fixture.h"
#include "phonebook/dial_code.h"

namespace {

using BlockDuplicateRuleTest = PhoneBookTest;

// Random phone numbers and usages from small sets, so that duplicates are common, in and around
// the block 50-99 and at the far ends of the table.
void FillRandomly(PhoneBookBank& bank, std::uint32_t& seed) {
    // A linear congruential generator with a fixed start gives the same banks in every run. Its
    // low bits repeat after short periods, so only the upper half is used; the seed is a
    // reference, so each round goes on where the last one stopped.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const char* phones[] = {"", "1", "12", "123", "0312"};
    const char* usages[] = {"", "1", "2", "105"};
    // 9997 is not filled again below, so an empty entry stands before the two filled ones at the
    // end of the table.
    for (int number : {0, 1, 2, 3, 9997, 9998, 9999})
        bank.SpeedDial[static_cast<std::size_t>(number)] = {};
    for (int number = 0; number < 200; ++number) {
        SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
        entry = {};
        PackPhoneNumber(phones[next() % 5], entry.PhoneNumber);
        SetFieldText(entry.Usage, usages[next() % 4]);
    }
    for (int number : {9998, 9999}) {
        SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
        PackPhoneNumber(phones[next() % 5], entry.PhoneNumber);
        SetFieldText(entry.Usage, usages[next() % 4]);
    }
}

TEST_F(BlockDuplicateRuleTest, SameResultsAsTheRuleAfterEachStore) {
    std::uint32_t seed = 7;
    auto reference = std::make_unique<PhoneBookBank>();
    for (int round = 0; round < 200; ++round) {
        FillRandomly(WorkingBank, seed);
        const bool carried = round % 2 == 1;  // a count left from entries decoded before
        // Reference: the block cleared, then each entry stored and checked in turn.
        *reference = WorkingBank;
        // An entry must not see later ones of the block. If 60 and 70 are equal, 60 finds nothing
        // while 70 is still empty, and 70 then finds 60: one duplicate, not two.
        for (int number = 50; number < 100; ++number)
            reference->SpeedDial[static_cast<std::size_t>(number)] = {};
        ClearDuplicates();
        if (carried) {
            // With a count already there, the rule must add to it and leave the pair 3, 4 in
            // place.
            g_nDuplicateCount = 2;
            g_DuplicatePair = DuplicatePair{3, 4};
        }
        int expectedFound = 0;
        for (int number = 50; number < 100; ++number) {
            reference->SpeedDial[static_cast<std::size_t>(number)] =
                WorkingBank.SpeedDial[static_cast<std::size_t>(number)];
            expectedFound += ApplyDuplicateRule(*reference, number);
        }
        // The second run overwrites both globals, so the expected values are taken out first.
        const int expectedCount = g_nDuplicateCount;
        const DuplicatePair expectedPair = g_DuplicatePair;

        ClearDuplicates();
        if (carried) {
            g_nDuplicateCount = 2;
            g_DuplicatePair = DuplicatePair{3, 4};
        }
        EXPECT_EQ(ApplyDuplicateRuleToBlock(WorkingBank, 50, 99), expectedFound) << round;
        EXPECT_EQ(g_nDuplicateCount, expectedCount) << round;
        EXPECT_EQ(g_DuplicatePair, expectedPair) << round;
    }
}

TEST_F(BlockDuplicateRuleTest, FirstBlockAndLastBlock) {
    for (int number : {0, 49, 9950, 9999}) {
        PackPhoneNumber("0312",
                        WorkingBank.SpeedDial[static_cast<std::size_t>(number)].PhoneNumber);
        SetFieldText(WorkingBank.SpeedDial[static_cast<std::size_t>(number)].Usage, "1");
    }
    ClearDuplicates();
    // Entry 0 duplicates 9950 and 9999; entry 49 those two and entry 0.
    EXPECT_EQ(ApplyDuplicateRuleToBlock(WorkingBank, 0, 49), 5);
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{0, 9950}));
    ClearDuplicates();
    // Entry 9950 finds 0 and 49, entry 9999 finds those two and 9950: again 2 + 3 = 5. The pair
    // has the lower number first although the block is the upper one.
    EXPECT_EQ(ApplyDuplicateRuleToBlock(WorkingBank, 9950, 9999), 5);
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{0, 9950}));
}

}  // namespace
