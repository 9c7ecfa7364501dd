/*
 * Checks which entries a search finds in a phone book bank, and in what order. The fixture stores
 * three speed-dial entries and one extension in CommittedBank and then resets the working banks,
 * so a test can search either bank. Whole result lists are compared, and a search must follow
 * later edits of the bank without writing to it.
 */
#include "phonebook/phone_book_finder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "phone_book_fixture.h"
#include "phonebook/extension_directory.h"
#include "phonebook/speed_dial.h"

namespace {

class PhoneBookFinderTest : public PhoneBookTest {
  protected:
    void SetUp() override {
        PhoneBookTest::SetUp();
        PutSpeedDial(12, MakeRecord("03-1234-5678", "\x8E\x52\x93\x63\x8F\xA4\x8E\x96",
                                    "\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE"));  // 山田商事 ﾔﾏﾀﾞｼｮｳｼﾞ
        PutSpeedDial(40, MakeRecord("0612340000", "\x83\x84\x83\x7D\x83\x5F"));     // ヤマダ
        PutSpeedDial(9999, MakeRecord("#9999", "ABC Co", "\xB4\xB0\xCB\xDE\xB0"));  // ｴｰﾋﾞｰ
        ExchangeRecord extension = MakeRecord("201", "\x8E\x52\x93\x63", "\xD4\xCF\xC0\xDE");
        PutExtension(102, extension);
        // Comes after the puts, which go to CommittedBank; the working banks take over its content
        // here.
        ResetWorkingBanks();
    }

    CPhoneBookFinder m_finder;
};

PhoneBookMatch SpeedDial(int number) { return {false, number}; }
PhoneBookMatch Extension(int position) { return {true, position}; }

// Kana form, width and letter case do not matter: やまだ finds the full-width name of 40 and the
// half-width readings of 12 and 102.
TEST_F(PhoneBookFinderTest, FindsByNameReadingAndPhoneDigits) {
    const struct {
        const char* query;
        std::vector<PhoneBookMatch> found;
    } cases[] = {
        {"やまだ", {SpeedDial(12), SpeedDial(40), Extension(102)}},
        {"山田", {SpeedDial(12), Extension(102)}},
        {"ｼｮｳｼﾞ", {SpeedDial(12)}},
        {"ａｂｃ", {SpeedDial(9999)}},
        {"えーびー", {SpeedDial(9999)}},
        {"0312", {SpeedDial(12)}},
        {"03-1234-5678", {SpeedDial(12)}},
        {"#99", {SpeedDial(9999)}},
        {"20 1", {Extension(102)}},
        {"12", {}},  // two digits: no phone search, and no name holds them
        {"  ", {}},
        {"", {}},
        {"鈴木", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The order counts too: speed-dial numbers ascending, then extensions.
        EXPECT_EQ(m_finder.Find(CommittedBank, c.query), c.found);
    }
}

TEST_F(PhoneBookFinderTest, SeesChangesAndNeverChangesTheBank) {
    EXPECT_EQ(m_finder.Find(WorkingBank, "abc"), std::vector{SpeedDial(9999)});
    PutSpeedDialInto(WorkingBank, 9999, MakeRecord("#9999", "XYZ"));
    PutSpeedDialInto(WorkingBank, 500, MakeRecord("111", "abc"));
    const PhoneBookBank before = WorkingBank;
    // Number 9999 matched before its edit, so a result kept from the first search would show up
    // here.
    EXPECT_EQ(m_finder.Find(WorkingBank, "abc"), std::vector{SpeedDial(500)});
    EXPECT_EQ(std::memcmp(&before, &WorkingBank, sizeof before), 0);
}

TEST_F(PhoneBookFinderTest, WorkingBankEntriesWithUsageZeroAreNotFound) {
    // The pages show such an entry empty, so the search does not offer it.
    PutSpeedDial(7, MakeRecord("0312999", "\x83\x84\x83\x7D", "", "0"));  // ヤマ, usage 0
    // SetUp reset the working banks before entry 7 existed, so they need it again.
    ResetWorkingBanks();
    EXPECT_EQ(m_finder.Find(CommittedBank, "0312999"), std::vector{SpeedDial(7)});
    EXPECT_EQ(m_finder.Find(WorkingBank, "0312999"), std::vector<PhoneBookMatch>{});
}

}  // namespace
