/*
 * Compares the sample files with what the real readers make of them. Each test builds a file for
 * one fixed time, splits its lines at the commas and holds the pieces against the fields that come
 * back from the record-file reader or the call-history parser, so a field that was cut or refused
 * shows up as a difference. The phone book tests load through global state, which ReadIntoModel
 * resets before each load. The last two tests work on a folder on disk and check when it is filled
 * and when that fails.
 */
#include "sim/sample_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "callhistory/call_history_line.h"
#include "phonebook/extension_directory.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "phonebook/transfer_documents.h"
#include "phonebook/usage_group_list.h"
#include "support/temp_dir.h"

namespace {

const LocalTime kTime{2026, 12, 14, 9, 30, 0};

// Keeps empty fields, so n commas give n + 1 strings: "0001,,,,0,01,0" gives seven and an empty
// line gives one empty string. Splitting by bytes does not cut Shift_JIS characters, because a
// second byte is never below 0x40 and so never a comma.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (;;) {
        std::size_t comma = line.find(',', pos);
        fields.emplace_back(
            line.substr(pos, comma == std::string_view::npos ? line.npos : comma - pos));
        if (comma == std::string_view::npos) return fields;
        pos = comma + 1;
    }
}

// A field filled to its last character has no terminating NUL. The length N bounds the copy, and
// find then returns npos, with which substr keeps the whole text.
template <std::size_t N>
std::string Text(const std::array<char, N>& field) {
    std::string text(field.data(), N);
    return text.substr(0, text.find('\0'));
}

// Reads a sample file with the tool's own record-file reader into CommittedBank.
void ReadIntoModel(const TempDir& dir, const std::string& name, const std::string& bytes,
                   int kind) {
    WriteFileBytes(dir / name, bytes);
    // The bank and the usage group lists are globals that outlive a single test, so both are reset
    // before the read; otherwise the entries of an earlier load could take part in this one.
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    // ASSERT_EQ leaves this helper only, which is why it returns void. After a failure the calling
    // test still runs on.
    ASSERT_EQ(ReadRecordFileAt(dir.Path(), name, kind, kind == kRecordFileSpeedDial ? 1 : 0), 0);
}

TEST(SampleData, SpeedDialEntriesPassTheToolsFieldRulesUnchanged) {
    std::string file = BuildSampleSpeedDialFile(kTime);
    ASSERT_TRUE(HasFileHeaderRecord(file));
    // The header record starts with year, month, day, hour and minute without separators; the
    // seconds of kTime do not appear in these twelve characters.
    EXPECT_EQ(file.substr(0, 12), "202612140930");
    std::vector<std::string_view> lines = RecordFileDataLines(file);
    // One line for each number from 0000 to 9999, used or not. The loop below relies on it when it
    // takes the number as the index of the line.
    ASSERT_EQ(lines.size(), 10000u);

    TempDir dir;
    ReadIntoModel(dir, "sys-tan.txt", file, kRecordFileSpeedDial);

    int filled = 0;
    std::set<int> usages;
    bool circledOne = false;
    bool companyMark = false;
    bool halfWidthKana = false;
    for (int number = 0; number < 10000; ++number) {
        std::vector<std::string> fields = Split(lines[static_cast<std::size_t>(number)]);
        ASSERT_EQ(fields.size(), 7u) << number;
        char expectedNumber[8];
        std::snprintf(expectedNumber, sizeof expectedNumber, "%04d", number);
        ASSERT_EQ(fields[0], expectedNumber);
        if (fields[1].empty()) {
            // An unused number keeps its line: after the four digits come an empty phone number,
            // name and reading, then usage 0, group 01 and trunk group 0. Such lines are not
            // compared with the model.
            EXPECT_EQ(lines[static_cast<std::size_t>(number)].substr(4), ",,,,0,01,0");
            continue;
        }
        ++filled;
        ExchangeRecord record{};
        ASSERT_TRUE(GetSpeedDial(CommittedBank, number, record));
        // Every field arrives in the model exactly as the sample wrote it: no name, reading,
        // phone number or usage is refused or cut by the tool's rules.
        EXPECT_EQ(Text(record.PhoneNumber), fields[1]) << number;
        EXPECT_EQ(Text(record.Name), fields[2]) << number;
        EXPECT_EQ(Text(record.Reading), fields[3]) << number;
        EXPECT_EQ(Text(record.Usage), fields[4]) << number;
        EXPECT_EQ(Text(record.SpeedDialGroup), fields[5]) << number;
        // The exchange record carries the trunk group as a digit character, so it is made into a
        // string of one character before the comparison.
        EXPECT_EQ(std::string(1, static_cast<char>(record.TrunkGroup)), fields[6]) << number;
        usages.insert(std::stoi(fields[4]));
        // These two byte pairs are the circled digit one and the company mark in Microsoft's
        // Shift_JIS. They lie outside the basic character set, so the samples must contain them to
        // show that they survive the reader.
        circledOne = circledOne || fields[2].find("\x87\x40") != std::string::npos;
        companyMark = companyMark || fields[2].find("\x87\x8A") != std::string::npos;
        // Half-width katakana are the single bytes 0xA1 to 0xDF. The loop variable is unsigned
        // because a signed char would hold these bytes as negative numbers and the test would
        // never match.
        for (unsigned char c : fields[3]) halfWidthKana = halfWidthKana || (c >= 0xA1 && c <= 0xDF);
    }
    EXPECT_EQ(filled, kSampleSpeedDialEntries);
    std::set<int> expectedUsages{1, 2};
    for (int usage = 101; usage <= 120; ++usage) expectedUsages.insert(usage);
    // Comparing whole sets checks both directions: each of the 22 usages occurs at least once, and
    // no other value occurs.
    EXPECT_EQ(usages, expectedUsages);
    EXPECT_TRUE(circledOne);
    EXPECT_TRUE(companyMark);
    EXPECT_TRUE(halfWidthKana);
    // The last block holds entries too, so a write of block 19 has something to carry.
    EXPECT_FALSE(Split(lines[9500])[1].empty());
}

TEST(SampleData, ExtensionDirectoryHasTheThirtySixPositionsAndFitsTheModel) {
    std::string file = BuildSampleExtensionFile(kTime);
    std::vector<std::string_view> lines = RecordFileDataLines(file);
    ASSERT_EQ(lines.size(), 36u);

    TempDir dir;
    ReadIntoModel(dir, "naisen.txt", file, kRecordFileExtension);

    std::vector<int> positions;
    for (std::string_view line : lines) {
        std::vector<std::string> fields = Split(line);
        ASSERT_EQ(fields.size(), 4u) << line;
        // The position is the key into the model. The phone number is a field of its own and is
        // compared separately.
        int position = std::stoi(fields[0]);
        positions.push_back(position);
        ExchangeRecord record{};
        ASSERT_TRUE(GetExtension(position, record));
        EXPECT_EQ(Text(record.PhoneNumber), fields[1]) << position;
        EXPECT_EQ(Text(record.Name), fields[2]) << position;
        EXPECT_EQ(Text(record.Reading), fields[3]) << position;
    }
    std::vector<int> expected;
    for (int p = 101; p <= 120; ++p) expected.push_back(p);
    for (int p = 301; p <= 312; ++p) expected.push_back(p);
    for (int p = 601; p <= 604; ++p) expected.push_back(p);
    // A vector and not a set, so the order of the lines counts and a repeated position fails. The
    // ranges give 20 + 12 + 4 = 36 positions.
    EXPECT_EQ(positions, expected);
}

TEST(SampleData, CallHistoryRecordsParseWithoutLosingAnyColumn) {
    std::string file = BuildSampleCallHistoryFile(kTime);
    std::vector<std::string_view> lines = RecordFileDataLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSampleCallHistoryRecords));
    int answered = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> columns = Split(lines[i]);
        ASSERT_EQ(columns.size(), 16u) << lines[i];
        CallHistoryRecord record = ParseCallHistoryRecord(lines[i]);
        // Item numbers start at 1 and have no gaps, so line index 0 must carry item 1.
        EXPECT_EQ(record.ItemNo, i + 1);
        // No text is longer than its field: each comes back whole.
        EXPECT_EQ(FieldText(record.CallDate), columns[1]);
        EXPECT_EQ(FieldText(record.CallTime), columns[2]);
        EXPECT_EQ(FieldText(record.RingEndTime), columns[3]);
        EXPECT_EQ(FieldText(record.CallerExtension), columns[4]);
        EXPECT_EQ(FieldText(record.CallerName), columns[5]);
        EXPECT_EQ(FieldText(record.CalledParty), columns[7]);
        EXPECT_EQ(FieldText(record.CallbackParty), columns[9]);
        EXPECT_EQ(FieldText(record.AnsweringParty), columns[10]);
        EXPECT_EQ(FieldText(record.EndTime), columns[12]);
        EXPECT_EQ(FieldText(record.TalkTime), columns[13]);
        EXPECT_EQ(FieldText(record.ReasonCode), columns[15]);
        EXPECT_FALSE(columns[5].empty());
        // Column 8 is "1" for an answered call. The checks after the loop want both kinds in the
        // sample, so that answered and missed calls can each be shown.
        if (columns[8] == "1") ++answered;
    }
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, kSampleCallHistoryRecords);
}

TEST(SampleData, OnlyMissingOrEmptyFilesAreFilled) {
    TempDir dir;
    std::filesystem::path folder = dir / "data";
    // The folder does not exist yet; the call has to make it before it can write the three files.
    ASSERT_TRUE(EnsureSampleData(folder, kTime));
    EXPECT_EQ(ReadFileBytes(folder / "sys-tan.txt"), BuildSampleSpeedDialFile(kTime));
    EXPECT_EQ(ReadFileBytes(folder / "naisen.txt"), BuildSampleExtensionFile(kTime));
    EXPECT_EQ(ReadFileBytes(folder / "naityaklog.txt"), BuildSampleCallHistoryFile(kTime));

    // "kept" is no valid record file, which shows that any content protects a file. A file of
    // length zero counts as missing and is filled again.
    WriteFileBytes(folder / "naisen.txt", "kept");
    WriteFileBytes(folder / "naityaklog.txt", "");
    ASSERT_TRUE(EnsureSampleData(folder, kTime));
    EXPECT_EQ(ReadFileBytes(folder / "naisen.txt"), "kept");
    EXPECT_EQ(ReadFileBytes(folder / "naityaklog.txt"), BuildSampleCallHistoryFile(kTime));
}

TEST(SampleData, AFolderThatCannotBeMadeIsReported) {
    TempDir dir;
    // A plain file stands where the parent folder should be, so making "file/data" fails whatever
    // rights the test runs with.
    WriteFileBytes(dir / "file", "x");
    EXPECT_FALSE(EnsureSampleData(dir / "file" / "data", kTime));
}

}  // namespace
