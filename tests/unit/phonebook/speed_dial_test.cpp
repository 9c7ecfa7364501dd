/*
 * Checks how PutSpeedDial stores a record in CommittedBank and how GetSpeedDial reads an entry
 * back from a bank. Most tests put a record with one unusual field and then look at the stored
 * entry, because storing cleans, replaces or refuses fields one by one. Usages 101 to 120 also tie
 * an entry to a usage list with thirty places, so storing can depend on what other numbers hold.
 * Reading has rules of its own, which differ between the banks.
 */
#include "phonebook/speed_dial.h"

#include <gtest/gtest.h>

#include <cstring>

#include "phone_book_fixture.h"
#include "phonebook/dial_code.h"

namespace {

class SpeedDialTest : public PhoneBookTest {};

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The bank is not
// const, since a read from WorkingBank may change the entry.
ExchangeRecord Get(PhoneBookBank& bank, int number) {
    ExchangeRecord record;
    EXPECT_TRUE(GetSpeedDial(bank, number, record));
    return record;
}

TEST_F(SpeedDialTest, PutThenGetGivesTheFieldsBack) {
    ASSERT_TRUE(PutSpeedDial(
        42, MakeRecord("0312345678", "\x87\x40\x87\x8A\x81\x60", "\xB1\xB2", "2", "07", 5)));
    ExchangeRecord got = Get(CommittedBank, 42);
    EXPECT_EQ(FieldText(got.PhoneNumber), "0312345678");
    EXPECT_EQ(FieldText(got.Name), "\x87\x40\x87\x8A\x81\x60");
    EXPECT_EQ(FieldText(got.Reading), "\xB1\xB2");
    EXPECT_EQ(FieldText(got.Usage), "2");
    EXPECT_EQ(FieldText(got.SpeedDialGroup), "07");
    // Put takes the trunk group as the number 5, while get returns it as the character '5'.
    EXPECT_EQ(got.TrunkGroup, '5');
}

TEST_F(SpeedDialTest, NumbersOutsideTheTableFailAndChangeNothing) {
    ExchangeRecord record;
    for (int number : {-1, 10000, 12047}) {
        EXPECT_FALSE(PutSpeedDial(number, MakeRecord("1"))) << number;
        EXPECT_FALSE(GetSpeedDial(CommittedBank, number, record)) << number;
    }
    EXPECT_EQ(CommittedBank.Extension[0].ExtensionNumber[0], '1');  // start-up content intact
    EXPECT_TRUE(PutSpeedDial(9999, MakeRecord("1")));
}

TEST_F(SpeedDialTest, BadPhoneCharacterKeepsTheOldNumberButStoresTheOtherFields) {
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("0311112222", "OLD", "OLD")));
    // The letter A is what makes the number unusable; hyphens are accepted. The put still returns
    // true, so the result does not tell that the old number was kept.
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("03-1111-222A", "NEW", "NEW", "2", "09", 4)));
    ExchangeRecord got = Get(CommittedBank, 7);
    EXPECT_EQ(FieldText(got.PhoneNumber), "0311112222");
    EXPECT_EQ(FieldText(got.Name), "NEW");
    EXPECT_EQ(FieldText(got.Reading), "NEW");
    EXPECT_EQ(FieldText(got.Usage), "2");
    EXPECT_EQ(FieldText(got.SpeedDialGroup), "09");
    EXPECT_EQ(got.TrunkGroup, '4');
}

TEST_F(SpeedDialTest, ReadingWithAByteFrom80ToA0KeepsTheOldReading) {
    struct Case {
        std::string_view reading;
        bool kept;
    };
    // A single byte in the range refuses the whole reading, as in the second case, where plain
    // letters come first. 0xA1 and 0xDF are the nearest katakana bytes on the accepted side.
    const Case cases[] = {
        {"\x80", true},          {"AB\x81\x40", true}, {"\xA0", true},  // refused
        {"\xA1\xB1\xDF", false}, {"ABC", false},  // half-width katakana and ASCII
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PutSpeedDial(3, MakeRecord("1", "", "OLD")));
        ASSERT_TRUE(PutSpeedDial(3, MakeRecord("1", "", c.reading)));
        EXPECT_EQ(FieldText(Committed(3).Reading), c.kept ? "OLD" : c.reading) << c.reading;
    }
}

TEST_F(SpeedDialTest, FiveCharactersBecomeBlanksInNameAndReading) {
    // Holds each of the five characters once: comma, quote, backslash, < and >.
    ASSERT_TRUE(PutSpeedDial(1, MakeRecord("1", "a,b\"c\\d<e>f", "a,b\"c\\d<e>f")));
    EXPECT_EQ(FieldText(Committed(1).Name), "a b c d e f");
    EXPECT_EQ(FieldText(Committed(1).Reading), "a b c d e f");
    // The second byte of a double-byte character is not a character of its own: "ソ" is
    // 0x83 0x5C, and its 0x5C must not become a blank.
    ASSERT_TRUE(PutSpeedDial(2, MakeRecord("1", "\x83\x5C\x83\x5C<")));
    EXPECT_EQ(FieldText(Committed(2).Name), "\x83\x5C\x83\x5C ");
}

TEST_F(SpeedDialTest, ControlBytesBecomeBlanksInNameAndReading) {
    struct Case {
        std::string stored;  // name and reading as put
        std::string name;
        std::string reading;
    };
    // Each control byte gives one blank, so the length stays the same and CR LF becomes two
    // blanks. 0x7F counts as a control byte too.
    const Case cases[] = {
        {"x\n0005", "x 0005", "x 0005"},
        {"a\r\nb", "a  b", "a  b"},
        {"a\tb\x1B[2J\x7F", "a b [2J ", "a b [2J "},
        {"\x01\x1F", "  ", "  "},
        // A lead byte before a control byte has no second byte: the control byte still goes.
        {"\x83\n", "\x83 ", "\x83 "},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PutSpeedDial(1, MakeRecord("1", c.stored, c.stored)));
        EXPECT_EQ(FieldText(Committed(1).Name), c.name);
        // A reading with 0x83 keeps its old value (80-A0 cannot be stored).
        if (c.stored.find('\x83') == std::string::npos) {
            EXPECT_EQ(FieldText(Committed(1).Reading), c.reading);
        }
    }
}

TEST_F(SpeedDialTest, ThreeDigitUsageForcesGroupOneAndTrunkZero) {
    // Group 12 and trunk group 6 would be valid with usage 1 or 2; usage 105 alone replaces them,
    // and the put also enters number 5 in list 105.
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("1", "", "", "105", "12", 6)));
    EXPECT_EQ(FieldText(Committed(5).Usage), "105");
    EXPECT_EQ(FieldText(Committed(5).SpeedDialGroup), "01");
    EXPECT_EQ(Committed(5).TrunkGroup, 0);
    EXPECT_TRUE(IsUsageGroupMember(105, 5));
}

TEST_F(SpeedDialTest, UsagesOutsideTheRulesAreStoredEmpty) {
    struct Case {
        std::string_view usage;
        std::string_view stored;
    };
    // 100 and 121 lie just outside the list range. They have three digits but are stored empty,
    // and group 04 stays, so the digits alone do not force group 01.
    const Case cases[] = {{"0", "0"}, {"1", "1"},  {"2", "2"},  {"", ""},    {"10", ""},
                          {"3", ""},  {"100", ""}, {"121", ""}, {"1x5", ""}, {"x", ""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PutSpeedDial(8, MakeRecord("1", "", "", c.usage, "04", 3)));
        EXPECT_EQ(FieldText(Committed(8).Usage), c.stored) << c.usage;
        EXPECT_EQ(FieldText(Committed(8).SpeedDialGroup), "04") << c.usage;
    }
}

TEST_F(SpeedDialTest, ThirtyFirstMemberOfAUsageListKeepsItsOldContent) {
    for (int number = 0; number < 30; ++number) {
        ASSERT_TRUE(PutSpeedDial(number, MakeRecord("1", "", "", "110")));
    }
    // The lists are indexed from usage 101, so usage 110 is element 9.
    EXPECT_EQ(UsageGroupList[110 - 101].Count, 30);
    ASSERT_TRUE(PutSpeedDial(500, MakeRecord("0399", "OLD", "", "1", "05", 3)));
    // A copy and not a reference, which would change along with the entry and make the comparison
    // meaningless.
    const SpeedDialEntry before = Committed(500);
    // The full list refuses the whole record, yet the put returns true, so a caller has to look at
    // the entry to notice it.
    ASSERT_TRUE(PutSpeedDial(500, MakeRecord("0400", "NEW", "", "110", "07", 1)));
    EXPECT_EQ(std::memcmp(&Committed(500), &before, sizeof before), 0);
    EXPECT_FALSE(IsUsageGroupMember(110, 500));
    EXPECT_EQ(UsageGroupList[110 - 101].Count, 30);
    // A member may be put again with the same usage.
    EXPECT_TRUE(PutSpeedDial(29, MakeRecord("29", "", "", "110")));
    EXPECT_EQ(FieldText(Committed(29).Usage), "110");
}

TEST_F(SpeedDialTest, RefusedUsageOnAnEntryWithoutUsageResetsGroupAndTrunk) {
    for (int number = 0; number < 30; ++number) {
        ASSERT_TRUE(PutSpeedDial(number, MakeRecord("1", "", "", "110")));
    }
    // The entry has an empty usage, unlike the one in the test before. The refused put then keeps
    // the phone number and name but sets the group to 01 and the trunk group to 0.
    ASSERT_TRUE(PutSpeedDial(600, MakeRecord("0399", "OLD", "", "", "05", 3)));
    ASSERT_TRUE(PutSpeedDial(600, MakeRecord("0400", "NEW", "", "110", "07", 1)));
    EXPECT_EQ(UnpackPhoneNumber(Committed(600).PhoneNumber), "0399");
    EXPECT_EQ(FieldText(Committed(600).Name), "OLD");
    EXPECT_EQ(FieldText(Committed(600).SpeedDialGroup), "01");
    EXPECT_EQ(Committed(600).TrunkGroup, 0);
}

TEST_F(SpeedDialTest, LeavingAUsageListFreesAPlace) {
    for (int number = 0; number < 30; ++number) {
        ASSERT_TRUE(PutSpeedDial(number, MakeRecord("1", "", "", "110")));
    }
    // Numbers 0 to 29 took the places in order, so 12 leaves a gap at place 12, and the members
    // behind it do not move up.
    ASSERT_TRUE(PutSpeedDial(12, MakeRecord("1", "", "", "1")));
    EXPECT_FALSE(IsUsageGroupMember(110, 12));
    EXPECT_EQ(UsageGroupList[110 - 101].Count, 29);
    ASSERT_TRUE(PutSpeedDial(700, MakeRecord("1", "", "", "110")));
    EXPECT_TRUE(IsUsageGroupMember(110, 700));
    EXPECT_EQ(UsageGroupList[110 - 101].Members[12], 700);  // the first free place
    // Moving to another list leaves the old one.
    ASSERT_TRUE(PutSpeedDial(700, MakeRecord("1", "", "", "111")));
    EXPECT_FALSE(IsUsageGroupMember(110, 700));
    EXPECT_TRUE(IsUsageGroupMember(111, 700));
    EXPECT_EQ(UsageGroupList[110 - 101].Count, 29);
    EXPECT_EQ(UsageGroupList[111 - 101].Count, 1);
}

TEST_F(SpeedDialTest, TrunkGroupOfSevenOrMoreIsStoredAsZero) {
    const std::pair<unsigned char, unsigned char> cases[] = {
        {0, 0}, {6, 6}, {7, 0}, {9, 0}, {255, 0}};
    for (auto [given, stored] : cases) {
        ASSERT_TRUE(PutSpeedDial(9, MakeRecord("1", "", "", "1", "02", given)));
        EXPECT_EQ(Committed(9).TrunkGroup, stored) << int{given};
    }
}

TEST_F(SpeedDialTest, GroupTakesTwoCharactersWithCommasAsBlanks) {
    // The group is not checked as a number here: the text "1," is stored as "1" and a blank.
    ASSERT_TRUE(PutSpeedDial(4, MakeRecord("1", "", "", "1", "1,")));
    EXPECT_EQ(FieldText(Committed(4).SpeedDialGroup), "1 ");
}

TEST_F(SpeedDialTest, EmptyGroupReadsAsOneOnlyFromCommittedBank) {
    ASSERT_TRUE(PutSpeedDial(11, MakeRecord("1", "", "", "", "", 0)));
    ResetWorkingBanks();
    EXPECT_EQ(FieldText(Get(CommittedBank, 11).SpeedDialGroup), "01");
    // StagingBank shows the group as it is stored, empty, so 01 is supplied when CommittedBank is
    // read and not when the entry is put.
    EXPECT_EQ(FieldText(Get(StagingBank, 11).SpeedDialGroup), "");
    ExchangeRecord got = Get(CommittedBank, 11);
    EXPECT_EQ(FieldText(got.Usage), "0");  // an empty usage reads as "0"
    EXPECT_EQ(got.TrunkGroup, '0');
}

TEST_F(SpeedDialTest, WorkingBankGetEmptiesEntriesWithUsageZero) {
    ASSERT_TRUE(PutSpeedDial(20, MakeRecord("0312", "NAME", "YOMI", "0", "05", 3)));
    ASSERT_TRUE(PutSpeedDial(21, MakeRecord("0313", "KEEP", "", "2", "05", 3)));
    ResetWorkingBanks();

    ExchangeRecord committed = Get(CommittedBank, 20);
    EXPECT_EQ(FieldText(committed.PhoneNumber), "0312");
    EXPECT_EQ(FieldText(committed.Name), "NAME");

    // This read wipes the entry in WorkingBank itself, as the byte comparison below shows, so the
    // content cannot be read from there afterwards.
    ExchangeRecord working = Get(WorkingBank, 20);
    ExchangeRecord expected = ExchangeRecord::Empty();
    SetFieldText(expected.Usage, "0");
    // Even an emptied entry reads with the characters '0' for usage and trunk group, although its
    // stored bytes are all zero.
    expected.TrunkGroup = '0';
    EXPECT_EQ(working, expected);
    const SpeedDialEntry zero{};
    EXPECT_EQ(std::memcmp(&WorkingBank.SpeedDial[20], &zero, sizeof zero), 0);
    EXPECT_EQ(FieldText(Get(WorkingBank, 21).Name), "KEEP");
    EXPECT_EQ(UnpackPhoneNumber(Committed(20).PhoneNumber), "0312");  // only WorkingBank changes
}

}  // namespace
