// Contacts placed into the free numbers of a range through the banks' put.
#include "contacts/contact_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"

namespace {

// The tests plan contacts against the committed bank, compare what the plan says of each record,
// and in several cases apply it and read the bank back. Store puts the entries that are already
// held, Person and Into build the input, and Entry reads a number afterwards. A plan changes
// nothing until ApplyContactImport is called, so the order is store, plan, apply, read. The bank
// and the usage lists are global and are reset before each fixture test; the range parser's test
// at the end needs neither.
class ContactPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStartUpPhoneBook();
        // Puts under a group usage such as 110 add to these lists. Members left from another test
        // would upset the count of 29 that the full-list test builds on.
        EmptyUsageGroupList();
    }

    // The group 03 and trunk group 2 set here are what the update test later expects to find
    // untouched. A failed ASSERT_TRUE leaves only this function, so the calling test runs on.
    static void Store(int number, std::string_view phone, std::string_view name,
                      std::string_view usage = "1") {
        ExchangeRecord record = ExchangeRecord::Empty();
        SetFieldText(record.PhoneNumber, phone);
        SetFieldText(record.Name, name);
        SetFieldText(record.Usage, usage);
        SetFieldText(record.SpeedDialGroup, "03");
        record.TrunkGroup = 2;
        ASSERT_TRUE(PutSpeedDial(number, record));
    }

    // Reads the committed bank, so the entries of a plan show here only once it has been applied.
    static ExchangeRecord Entry(int number) {
        ExchangeRecord record;
        GetSpeedDial(CommittedBank, number, record);
        return record;
    }
};

// An empty list of numbers makes a contact without a phone, which planning refuses.
Contact Person(std::string name, std::vector<std::string> numbers, std::string reading = "") {
    Contact c;
    c.DisplayName = std::move(name);
    for (std::string& number : numbers) c.Phones.push_back({std::move(number), PhoneKind::Work});
    c.Reading = std::move(reading);
    return c;
}

ContactImportOptions Into(int first, int last) {
    ContactImportOptions options;
    options.Into = {first, last};
    return options;
}

TEST_F(ContactPlacementTest, FillsFreeNumbersInOrderSkipsDuplicatesRefusedTakeNone) {
    // 101 lies inside the range and is passed over. 500 lies outside it, yet its phone number
    // still makes a contact a duplicate.
    Store(101, "0399999999", "Held");
    Store(500, "0311111111", "Outside");
    const std::vector<Contact> contacts = {
        Person("A", {"03-2222-2222"}), Person("B", {}), Person("C", {"0333333333"}),
        Person("D", {"03 1111 1111"}), Person("E", {"03-2222-2222"})};
    // A takes 100. B has no number and uses up nothing, C passes the held 101 and takes 102, D
    // matches 500 although it is written with blanks, and E matches A's entry, which so far exists
    // only in the plan.
    const ImportPlan plan = PlanContactImport(CommittedBank, contacts, Into(100, 199));
    ASSERT_EQ(plan.Records.size(), 5u);
    EXPECT_EQ(plan.Records[0].Report(), "imported at 0100");
    EXPECT_EQ(plan.Records[1].Report(), "refused (no phone number)");
    EXPECT_EQ(plan.Records[2].Report(), "imported at 0102");
    EXPECT_EQ(plan.Records[3].Report(), "skipped (duplicate of 0500)");
    EXPECT_EQ(plan.Records[4].Report(), "skipped (duplicate of 0100)");
    EXPECT_EQ(plan.Shortfall(), 0);
    EXPECT_EQ(FieldText(Entry(100).PhoneNumber), "");  // planning stores nothing

    // A copy of the whole bank, so that after applying, each number except 100 and 102 can be
    // compared byte for byte.
    const auto before = std::make_unique<PhoneBookBank>(CommittedBank);
    ASSERT_TRUE(ApplyContactImport(plan));
    EXPECT_EQ(FieldText(Entry(100).PhoneNumber), "03-2222-2222");
    EXPECT_EQ(FieldText(Entry(100).Name), "A");
    EXPECT_EQ(FieldText(Entry(100).Usage), "1");
    EXPECT_EQ(FieldText(Entry(102).Name), "C");
    for (int number = 0; number < kSpeedDialCount; ++number) {
        if (number == 100 || number == 102) continue;
        EXPECT_EQ(std::memcmp(&before->SpeedDial[number], &CommittedBank.SpeedDial[number],
                              kPhoneBookRecordSize),
                  0)
            << number;
    }
}

TEST_F(ContactPlacementTest, EachRecordGivesItsResultNumbersAndReasonAsData) {
    Store(500, "0311111111", "Held");
    const std::vector<Contact> contacts = {
        Person("A", {"03-2222-2222"}), Person("B", {"03 1111 1111"}),
        Person("C", {"03-1234 内線 5"}), Person("D", {"1"}), Person("E", {"2"})};
    // Two free numbers for five contacts: A takes 100, B is a duplicate, C is refused, D takes 101
    // and E finds nothing left.
    const ImportPlan plan = PlanContactImport(CommittedBank, contacts, Into(100, 101));
    ASSERT_EQ(plan.Records.size(), 5u);
    // For a skipped record the number is that of the entry it duplicates; -1 means it has none.
    struct Expected {
        RecordResult result;
        std::string phone;
        int number;
        std::string refusal;
    };
    const Expected expected[] = {
        {RecordResult::Imported, "03-2222-2222", 100, ""},
        {RecordResult::Skipped, "0311111111", 500, ""},
        {RecordResult::Refused, "03-1234 内線 5", -1,
         "phone number 03-1234 内線 5: '内' cannot be dialled"},
        {RecordResult::Imported, "1", 101, ""},
        {RecordResult::NoFreeNumber, "2", -1, ""},
    };
    for (std::size_t i = 0; i < plan.Records.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordPlacement& record = plan.Records[i];
        EXPECT_EQ(record.Result(), expected[i].result);
        EXPECT_EQ(record.Phone, expected[i].phone);
        // Running out of numbers is a result of its own and not a refusal, so E's text stays
        // empty.
        EXPECT_EQ(record.Refusal, expected[i].refusal);
        // A refused record has no entries, so reading Entries[0] below would run past the end.
        if (expected[i].result == RecordResult::Refused) {
            EXPECT_TRUE(record.Entries.empty());
            continue;
        }
        ASSERT_EQ(record.Entries.size(), 1u);
        EXPECT_EQ(record.Entries[0].Number, expected[i].number);
        EXPECT_EQ(record.Entries[0].Phone, expected[i].phone);
    }
}

TEST_F(ContactPlacementTest, TooFewFreeNumbersIsAShortfall) {
    Store(11, "0399999999", "Held");
    const ImportPlan plan = PlanContactImport(
        CommittedBank, {Person("A", {"1"}), Person("B", {"2"}), Person("C", {"3"})}, Into(10, 12));
    // 10 to 12 is three numbers with 11 held, which leaves two. Three contacts need three, so the
    // shortfall is 3 - 2 = 1.
    EXPECT_EQ(plan.FreeNumbers, 2);
    EXPECT_EQ(plan.NeededNumbers, 3);
    EXPECT_EQ(plan.Shortfall(), 1);
    EXPECT_EQ(plan.Records[2].Report(), "no free number left");
}

TEST_F(ContactPlacementTest, UpdateReplacesNameAndReadingOnly) {
    Store(500, "0311111111", "Old");
    ContactImportOptions options = Into(100, 199);
    options.Update = true;
    const ImportPlan plan =
        PlanContactImport(CommittedBank, {Person("New", {"0311111111"}, "あ")}, options);
    EXPECT_EQ(plan.Records[0].Report(), "updated 0500");
    ASSERT_TRUE(ApplyContactImport(plan));
    const ExchangeRecord updated = Entry(500);
    EXPECT_EQ(FieldText(updated.Name), "New");
    // The hiragana あ is stored as the single byte 0xB1, the half-width katakana ｱ in CP932.
    EXPECT_EQ(FieldText(updated.Reading), "\xB1");
    EXPECT_EQ(FieldText(updated.SpeedDialGroup), "03");
    // Store set the value 2; the bank gives it back as the character '2'.
    EXPECT_EQ(updated.TrunkGroup, '2');
    // An update takes no free number, so the first of the range stays empty.
    EXPECT_EQ(FieldText(Entry(100).PhoneNumber), "");
}

TEST_F(ContactPlacementTest, ANumberUpdatedAgainAndAgainIsOnePutWithTheLastName) {
    Store(500, "0311111111", "Old");
    ContactImportOptions options = Into(100, 199);
    options.Update = true;
    const ImportPlan plan =
        PlanContactImport(CommittedBank,
                          {Person("First", {"0311111111"}), Person("New", {"0322222222"}),
                           Person("Second", {"0311111111"}), Person("Again", {"0322222222"}),
                           Person("Last", {"0311111111"})},
                          options);
    for (std::size_t i : {0u, 2u, 4u}) EXPECT_EQ(plan.Records[i].Report(), "updated 0500");
    EXPECT_EQ(plan.Records[1].Report(), "imported at 0100");
    EXPECT_EQ(plan.Records[3].Report(), "updated 0100");
    // Three updates of 500 and one of 100, the number that this same plan gave to New.
    EXPECT_EQ(plan.Count(EntryOutcome::Updated), 4);
    // The updates of the held 500 fold into one put carrying the last name. The new 100 keeps its
    // import and its update as two puts, so five outcomes need only three.
    ASSERT_EQ(plan.Puts.size(), 3u) << "0500 once, 0100 imported then updated";
    ASSERT_TRUE(ApplyContactImport(plan));
    EXPECT_EQ(FieldText(Entry(500).Name), "Last");
    EXPECT_EQ(FieldText(Entry(100).Name), "Again");
}

TEST_F(ContactPlacementTest, AFullUsageListRefusesTheWholeRecordAndItTakesNoNumber) {
    // The phones 100 to 128 all differ, and together they leave one place in the list of 30.
    for (int i = 0; i < 29; ++i) Store(1000 + i, std::to_string(100 + i), "M", "110");
    ContactImportOptions options = Into(100, 199);
    options.Entry.Usage = "110";
    options.Entry.Phones = PhoneChoice::All;
    // Two wants both its numbers stored but only one place is left. Had its first number kept that
    // place or speed-dial number 100, One could not be imported at 0100 as the 30th member.
    const ImportPlan plan = PlanContactImport(
        CommittedBank, {Person("Two", {"01", "02"}), Person("One", {"03"})}, options);
    EXPECT_EQ(plan.Records[0].Report(), "refused (the list of usage 110 already holds 30 numbers)");
    EXPECT_EQ(plan.Records[1].Report(), "imported at 0100");
    ASSERT_TRUE(ApplyContactImport(plan));
    EXPECT_EQ(UsageGroupList[110 - kFirstGroupUsage].Count, 30);
}

TEST(SpeedDialRange, ParsesRangesAndSingleNumbers) {
    EXPECT_EQ(SpeedDialRangeNamed("0100-0499")->First, 100);
    EXPECT_EQ(SpeedDialRangeNamed("0100-0499")->Last, 499);
    EXPECT_EQ(SpeedDialRangeNamed("7")->Last, 7);
    // By value 00000-1 runs from 0 to 1 and is in order, so it is turned down for the way it is
    // written.
    for (const char* bad : {"", "0500-0100", "1-", "a-b", "00000-1", "1-2-3"}) {
        EXPECT_FALSE(SpeedDialRangeNamed(bad)) << bad;
    }
}

}  // namespace
