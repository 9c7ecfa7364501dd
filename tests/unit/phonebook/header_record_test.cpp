/*
 * Holds the 192-byte record at the head of a saved file to its fixed layout and reads the
 * annotation fields back out of it. Formatting puts a time stamp before the six fields, and
 * parsing finds the fields by position alone, so a shift of one byte would damage all that follow.
 */
#include "phonebook/header_record.h"

#include <gtest/gtest.h>

namespace {

HeaderAnnotation Sample() {
    HeaderAnnotation a = HeaderAnnotation::Blank();
    a.field1[0] = 'A';
    // The last byte of the field: at an edge, a wrong length or offset shows at once.
    a.field2[23] = 'B';
    a.field3[0] = '\x87';  // ① as CP932
    a.field3[1] = '\x40';
    a.field4[5] = 'D';
    a.field5[0] = 'E';
    a.field6[71] = 'F';
    return a;
}

TEST(FileHeaderRecord, LayoutIsExactly192BytesWithFieldsInPlace) {
    std::string record = FormatFileHeaderRecord(LocalTime{2026, 3, 4, 5, 6, 7}, Sample());
    ASSERT_EQ(record.size(), kFileHeaderSize);
    // Year to minute make twelve digits; the second, 7, is not written.
    EXPECT_EQ(record.substr(0, 13), "202603040506,");
    EXPECT_EQ(record[13], 'A');
    EXPECT_EQ(record[36], ' ');
    EXPECT_EQ(record[37], ',');
    EXPECT_EQ(record[61], 'B');
    EXPECT_EQ(record[62], ',');
    EXPECT_EQ(record.substr(63, 2), "\x87\x40");
    EXPECT_EQ(record[84], 'D');
    EXPECT_EQ(record.substr(85, 3), "  ,");
    EXPECT_EQ(record[88], 'E');
    EXPECT_EQ(record[112], ',');
    EXPECT_EQ(record[184], 'F');
    EXPECT_EQ(record.substr(185), ",    \r\n");
}

TEST(FileHeaderRecord, ParseTakesFieldsBackAndBlanksZeroBytes) {
    std::string record = FormatFileHeaderRecord(LocalTime{2026, 12, 31, 23, 59, 0}, Sample());
    EXPECT_EQ(ParseHeaderAnnotation(record), Sample());
    // Byte 14 is the second byte of field1, which begins at 13 after the time stamp and its comma.
    record[14] = '\0';
    HeaderAnnotation parsed = ParseHeaderAnnotation(record);
    EXPECT_EQ(parsed.field1[1], ' ');
    // A short annotation line leaves the fields it does not reach blank.
    EXPECT_EQ(ParseHeaderAnnotation(record.substr(0, 20)).field6, HeaderAnnotation::Blank().field6);
    EXPECT_TRUE(HasFileHeaderRecord(record));
    EXPECT_FALSE(HasFileHeaderRecord("0000,123"));
    EXPECT_FALSE(HasFileHeaderRecord(""));
}

}  // namespace
