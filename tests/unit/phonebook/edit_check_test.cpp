/*
 * Exercises the checks made when a speed dial is edited: the duplicate rule, the usage rule, the
 * checked store and the commit of the working bank. The two rules report through globals that keep
 * the first offender until they are cleared; the duplicate rule also adds up a count there. Calls
 * therefore build on each other within a test, and a clear is needed wherever a fresh answer is
 * wanted. The checked store joins the field rules to the duplicate rule for one entry of the bank
 * it is given.
 */
#include "phonebook/edit_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "phone_book_fixture.h"
#include "phonebook/speed_dial.h"

namespace {

class EditCheckTest : public PhoneBookTest {};

TEST_F(EditCheckTest, SameNumberAndUsageIsADuplicateWithTheLowerNumberFirst) {
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 7, MakeRecord("0312345", "", "", "1")));
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 100, MakeRecord("0312345", "", "", "1")));
    EXPECT_EQ(ApplyDuplicateRule(WorkingBank, 100), 1);
    EXPECT_EQ(g_nDuplicateCount, 1);
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{7, 100}));

    // More duplicates add to the count; the first pair stays.
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 3, MakeRecord("0312345", "", "", "1")));
    // Entry 3 matches 7 and 100, so the call returns 2 and the running count goes from 1 to 3. The
    // return value is for this call alone.
    EXPECT_EQ(ApplyDuplicateRule(WorkingBank, 3), 2);
    EXPECT_EQ(g_nDuplicateCount, 3);
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{7, 100}));

    ClearDuplicates();
    EXPECT_EQ(ApplyDuplicateRule(WorkingBank, 3), 2);
    // With the globals cleared, the first match found is 7, as the search goes up from the lowest
    // number.
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{3, 7}));
}

TEST_F(EditCheckTest, NoDuplicateForOtherUsagesOtherNumbersOrEmptyNumbers) {
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 1, MakeRecord("0312", "", "", "1")));
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 2, MakeRecord("0312", "", "", "2")));
    // Entry 3 shares the usage of entry 2, but its number is one digit longer: a common beginning
    // is not a match.
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 3, MakeRecord("03123", "", "", "2")));
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 4, MakeRecord("", "A", "", "2")));
    // Entries 4 and 5 both have an empty number and the same usage; without the exception for
    // empty numbers, every two unused entries would be duplicates.
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 5, MakeRecord("", "B", "", "2")));
    for (int number = 1; number <= 5; ++number) {
        EXPECT_EQ(ApplyDuplicateRule(WorkingBank, number), 0) << number;
    }
    EXPECT_EQ(g_nDuplicateCount, 0);
    // The rule looks only at the bank it is given.
    ASSERT_TRUE(PutSpeedDialInto(StagingBank, 9, MakeRecord("0312", "", "", "1")));
    EXPECT_EQ(ApplyDuplicateRule(StagingBank, 9), 0);
    // Usages compare by their numbers: an empty usage equals "0".
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 10, MakeRecord("777", "", "", "")));
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 11, MakeRecord("777", "", "", "0")));
    EXPECT_EQ(ApplyDuplicateRule(WorkingBank, 11), 1);
}

TEST_F(EditCheckTest, CheckedPutStoresWithTheFieldRulesAndCountsDuplicates) {
    ASSERT_TRUE(PutSpeedDialChecked(StagingBank, 40, MakeRecord("0312", "a,b", "", "1", "03", 9)));
    EXPECT_EQ(g_nDuplicateCount, 0);
    // Entry 40 was stored first, yet the pair is 30, 40: it is ordered by number, not by time.
    ASSERT_TRUE(PutSpeedDialChecked(StagingBank, 30, MakeRecord("0312", "", "", "1")));
    EXPECT_EQ(g_nDuplicateCount, 1);
    EXPECT_EQ(g_DuplicatePair, (DuplicatePair{30, 40}));
    EXPECT_EQ(FieldText(StagingBank.SpeedDial[40].Name), "a b");
    // The trunk group 9 of the record is out of range and is stored as 0; the comma in the name
    // has become a blank.
    EXPECT_EQ(StagingBank.SpeedDial[40].TrunkGroup, 0);
    EXPECT_EQ(CommittedBank.SpeedDial[40].PhoneNumber[0], '\0');  // only the bank given
    // The last number is 9999. A refused store must leave the duplicate count alone.
    EXPECT_FALSE(PutSpeedDialChecked(StagingBank, 10000, MakeRecord("0312")));
    EXPECT_EQ(g_nDuplicateCount, 1);
}

TEST_F(EditCheckTest, UsageRuleRemembersTheFirstOffendingNumber) {
    struct Case {
        std::string_view phone;
        std::string_view usage;
        bool error;
    };
    // An entry with a number needs usage 1, 2 or 101 to 120, and the cases 120 and 121 lie on
    // either side of that limit. Usage 0 passes only when the number is empty.
    const Case cases[] = {{"1", "1", false},   {"1", "2", false},  {"1", "101", false},
                          {"1", "120", false}, {"", "0", false},   {"1", "0", true},
                          {"1", "", true},     {"1", "121", true}, {"1", "5", true},
                          {"1", "10", true}};
    for (const Case& c : cases) {
        // The error stays set across calls, so without this a bad case would make the next good
        // one fail.
        ClearUsageError();
        SpeedDialEntry entry{};
        ExchangeRecord record = MakeRecord(c.phone);
        StoreSpeedDialText(entry, record);
        // The usage is written after the store, so the rule sees the text of the case exactly as
        // it is.
        SetFieldText(entry.Usage, c.usage);
        EXPECT_EQ(ApplyUsageRule(17, entry), c.error) << c.phone << "/" << c.usage;
        EXPECT_EQ(g_bUsageError, c.error);
        EXPECT_EQ(g_nUsageErrorNumber, c.error ? 17 : -1);
    }
    SpeedDialEntry bad{};
    StoreSpeedDialText(bad, MakeRecord("1"));
    ApplyUsageRule(17, bad);
    // The later number 18 does not replace 17: the user is led to the first entry at fault.
    ApplyUsageRule(18, bad);
    EXPECT_EQ(g_nUsageErrorNumber, 17);
}

TEST_F(EditCheckTest, CommitCopiesSpeedDialsAndKeepsExtensionEdits) {
    ASSERT_TRUE(PutSpeedDial(1, MakeRecord("111")));
    // Both other banks become byte copies of the committed one, which now holds entry 1.
    ResetWorkingBanks();
    EXPECT_EQ(std::memcmp(&WorkingBank, &CommittedBank, sizeof(PhoneBookBank)), 0);
    EXPECT_EQ(std::memcmp(&StagingBank, &CommittedBank, sizeof(PhoneBookBank)), 0);

    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 2, MakeRecord("222")));
    // This edit is made in the committed bank after the copy, so WorkingBank still has the old
    // name. A commit that copied the whole bank would undo it; only the speed dials may be copied.
    SetFieldText(CommittedBank.Extension[0].ExtensionName, "EDITED");
    CommitWorkingBank();
    EXPECT_EQ(std::memcmp(&CommittedBank.SpeedDial, &WorkingBank.SpeedDial,
                          sizeof(CommittedBank.SpeedDial)),
              0);
    EXPECT_EQ(FieldText(CommittedBank.Extension[0].ExtensionName), "EDITED");
}

}  // namespace
