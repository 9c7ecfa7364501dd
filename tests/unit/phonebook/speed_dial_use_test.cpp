/*
 * Checks which speed-dial numbers count as in use, through the list of free numbers, the counts
 * per block and the query for one number. The fixture puts records at chosen numbers and then
 * calls ResetWorkingBanks before the tests compare the committed and working banks.
 */
#include "phonebook/speed_dial_use.h"

#include <gtest/gtest.h>

#include <vector>

#include "phone_book_fixture.h"
#include "phonebook/speed_dial.h"

namespace {

class SpeedDialUseTest : public PhoneBookTest {
  protected:
    void SetUp() override {
        PhoneBookTest::SetUp();
        for (int number : {100, 101, 103, 499, 500, 9999}) PutSpeedDial(number, MakeRecord("123"));
        PutSpeedDial(102, MakeRecord("", "", "\xB1"));            // a reading alone: in use
        PutSpeedDial(104, MakeRecord("", "\x8E\x52"));            // a name alone: in use
        PutSpeedDial(105, MakeRecord("", "", "", "1", "05", 3));  // usage and group only: free
        ResetWorkingBanks();
    }
};

TEST_F(SpeedDialUseTest, FreeNumbersOfARangeInOrderUpToTheLimit) {
    const struct {
        int first, last;
        std::size_t limit;
        std::vector<int> free;
    } cases[] = {
        {100, 107, 10, {105, 106, 107}}, {100, 107, 2, {105, 106}}, {100, 104, 10, {}},
        {9997, 9999, 10, {9997, 9998}},  {9999, 12000, 10, {}},     {-5, 1, 10, {0, 1}},
    };
    // Limits outside the table are cut to 0-9999: -5 to 1 gives 0 and 1, and 9999 to 12000 gives
    // nothing because 9999 is in use.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last << " /" << c.limit);
        EXPECT_EQ(FreeSpeedDialNumbers(CommittedBank, c.first, c.last, c.limit), c.free);
    }
}

TEST_F(SpeedDialUseTest, CountsPerBlockOfFiveHundred) {
    // A number's block is number / 500, so 499 falls in block 0, 500 in block 1 and 9999 in block
    // 19.
    std::array<int, kSpeedDialBlockCount> expected{};
    expected[0] = 6;   // 100-104 and 499
    expected[1] = 1;   // 500
    expected[19] = 1;  // 9999
    EXPECT_EQ(SpeedDialUseByBlock(CommittedBank), expected);
}

TEST_F(SpeedDialUseTest, WorkingBankShowsEntriesWithUsageZeroFree) {
    // The record has a phone number, so only its usage of 0 makes the two banks differ.
    PutSpeedDial(200, MakeRecord("0312", "", "", "0"));
    ResetWorkingBanks();
    EXPECT_TRUE(SpeedDialInUse(CommittedBank, 200));
    EXPECT_FALSE(SpeedDialInUse(WorkingBank, 200));
    EXPECT_EQ(FreeSpeedDialNumbers(WorkingBank, 200, 200, 1), std::vector{200});
}

}  // namespace
