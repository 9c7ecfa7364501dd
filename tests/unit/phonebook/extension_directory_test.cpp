/*
 * Covers how extension records reach the bank and come back. A position is first mapped to a slot;
 * some positions have none and are refused, while the unknown ones share slot 255. PutExtension
 * then cleans and cuts the texts and writes them to CommittedBank, and GetExtension reads the same
 * slot with a limit of its own on the number. Several tests write a field directly into the bank
 * to reach contents that PutExtension would have changed.
 */
#include "phonebook/extension_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "phone_book_fixture.h"

namespace {

class ExtensionTest : public PhoneBookTest {};

ExchangeRecord GetExt(int position) {
    ExchangeRecord record;
    EXPECT_TRUE(GetExtension(position, record)) << position;
    return record;
}

ExchangeRecord ExtRecord(std::string_view number, std::string_view name, std::string_view reading) {
    // Starting from an empty record keeps the fields that these tests do not set from holding
    // stray bytes.
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, number);
    SetFieldText(record.Name, name);
    SetFieldText(record.Reading, reading);
    return record;
}

TEST(ExtensionSlot, PositionMap) {
    // 101 to 120 take slots 0 to 19, 301 to 378 the position minus 243 (312 gives 69), and 601 to
    // 604 the position minus 465. From 121 to 299 the answer is -1, for no slot; everything else
    // gives 255.
    const std::pair<int, int> cases[] = {{101, 0},   {120, 19},  {121, -1},  {158, -1},  {200, -1},
                                         {299, -1},  {300, 255}, {301, 58},  {312, 69},  {378, 135},
                                         {379, 255}, {601, 136}, {604, 139}, {605, 255}, {100, 255},
                                         {0, 255},   {-5, 255},  {9999, 255}};
    for (auto [position, slot] : cases) EXPECT_EQ(ExtensionSlot(position), slot) << position;
    EXPECT_EQ(ExtensionPositions().front(), 101);
    // The list has 101 to 120, 301 to 312 and 601 to 604, 36 positions in all. Positions 313 to
    // 378 have slots but are not in it.
    EXPECT_EQ(ExtensionPositions()[20], 301);
    EXPECT_EQ(ExtensionPositions()[32], 601);
    EXPECT_EQ(ExtensionPositions().back(), 604);
}

TEST_F(ExtensionTest, StartUpContentHoldsThePositionNumbers) {
    for (int position : ExtensionPositions()) {
        // Positions from 601 on start without a number; the others start with their own position
        // as number.
        std::string expected = position < 600 ? std::to_string(position) : "";
        EXPECT_EQ(FieldText(GetExt(position).PhoneNumber), expected) << position;
        auto slot = static_cast<std::size_t>(ExtensionSlot(position));
        EXPECT_EQ(FieldText(WorkingBank.Extension[slot].ExtensionNumber), expected);
        // Of the banks, StagingBank starts empty; the start-up numbers are only in the other two.
        EXPECT_EQ(FieldText(StagingBank.Extension[slot].ExtensionNumber), "");
    }
}

TEST_F(ExtensionTest, PositionsFrom121To299AreNeitherStoredNorRead) {
    const PhoneBookBank* bank = &CommittedBank;
    // A copy of all slots, since a wrong mapping could write to a slot that belongs to another
    // position.
    std::vector<ExtensionEntry> before(bank->Extension.begin(), bank->Extension.end());
    ExchangeRecord record;
    for (int position : {121, 158, 200, 299}) {
        EXPECT_FALSE(PutExtension(position, ExtRecord("9", "X", "X"))) << position;
        EXPECT_FALSE(GetExtension(position, record)) << position;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bank->Extension.begin(),
                           [](const ExtensionEntry& a, const ExtensionEntry& b) {
                               return std::memcmp(&a, &b, sizeof a) == 0;
                           }));
}

TEST_F(ExtensionTest, UnmappedPositionsShareSlot255) {
    ASSERT_TRUE(PutExtension(300, ExtRecord("55", "SHARED", "")));
    // 300, 999 and 100 all lead to slot 255, so the last one written is what each of them reads.
    EXPECT_EQ(FieldText(GetExt(999).PhoneNumber), "55");
    EXPECT_EQ(FieldText(GetExt(100).Name), "SHARED");
    EXPECT_EQ(FieldText(CommittedBank.Extension[255].ExtensionName), "SHARED");
}

TEST_F(ExtensionTest, PutAppliesTheFieldRules) {
    ASSERT_TRUE(PutExtension(301, ExtRecord("2,3 45", "a<b>c,d\"e\\fghijkl", "\xB1,\xB2<")));
    const ExtensionEntry& entry = CommittedBank.Extension[58];
    // Four characters at most; the comma became a blank, the blank a zero byte.
    EXPECT_EQ(std::string(entry.ExtensionNumber.data(), 5), std::string("2 3\0\0", 5));
    EXPECT_EQ(FieldText(entry.ExtensionName), "a b c d e ");  // cut to 10 bytes
    EXPECT_EQ(FieldText(entry.Reading), "\xB1 \xB2 ");
    // A reading with a byte 0x80-0xA0 within its first 12 bytes keeps the old reading.
    ASSERT_TRUE(PutExtension(301, ExtRecord("301", "N", "ABCDEFGHIJK\x81")));
    EXPECT_EQ(FieldText(entry.Reading), "\xB1 \xB2 ");
    // Only the reading was refused; the name of the same record is stored all the same.
    EXPECT_EQ(FieldText(entry.ExtensionName), "N");
    // Here 0x81 is the 14th byte, beyond the 12 that are looked at, so the reading is accepted and
    // cut to ten bytes.
    ASSERT_TRUE(PutExtension(301, ExtRecord("301", "N", "ABCDEFGHIJKLM\x81")));
    EXPECT_EQ(FieldText(entry.Reading), "ABCDEFGHIJ");
}

TEST_F(ExtensionTest, NameCutToTenBytesKeepsDoubleByteCharactersWhole) {
    struct Case {
        std::string name;
        std::string stored;
    };
    // In the first case A and four double-byte characters make nine bytes, and a lone lead byte as
    // the tenth would be half a character, so nine are stored. In the second, five characters fill
    // the ten bytes exactly.
    const Case cases[] = {
        // 東京 twice and a half: the tenth byte would begin a character.
        {"A\x93\x8C\x8B\x9E\x93\x8C\x8B\x9E\x93\x8C", "A\x93\x8C\x8B\x9E\x93\x8C\x8B\x9E"},
        {"\x93\x8C\x8B\x9E\x93\x8C\x8B\x9E\x93\x8C\x8B\x9E",
         "\x93\x8C\x8B\x9E\x93\x8C\x8B\x9E\x93\x8C"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJ"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PutExtension(101, ExtRecord("101", c.name, "")));
        EXPECT_EQ(FieldText(CommittedBank.Extension[0].ExtensionName), c.stored) << c.name;
    }
}

TEST_F(ExtensionTest, GetStopsTheExtensionNumberAtC) {
    // Written straight into the bank, because PutExtension would cut the number to four characters
    // before GetExtension could show its own limit.
    SetFieldText(CommittedBank.Extension[0].ExtensionNumber, "12c4");
    EXPECT_EQ(FieldText(GetExt(101).PhoneNumber), "12");
    SetFieldText(CommittedBank.Extension[0].ExtensionNumber, "12345");
    EXPECT_EQ(FieldText(GetExt(101).PhoneNumber), "1234");
}

}  // namespace
