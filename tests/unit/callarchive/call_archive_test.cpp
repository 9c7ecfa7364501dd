#include "callarchive/call_archive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "callarchive/call_identity.h"
#include "callhistory/call_history_line.h"
#include "phonebook/fixed_field.h"
#include "support/temp_dir.h"

namespace {

// Calls by letter; the item number is given separately, as a read numbers them.
std::string CallLine(int itemNo, char call) {
    std::string caller = "20";
    caller.push_back(static_cast<char>('0' + (call - 'A') % 10));
    std::string minute = std::to_string(10 + (call - 'A'));
    return std::to_string(itemNo) + ",2026/12/14,09:" + minute + ":00,09:" + minute + ":15," +
           caller + ",Desk,1,301,1,,302,2,09:" + minute + ":50,00:00:35,03,01";
}

std::vector<CallHistoryRecord> Read(const std::string& calls) {
    std::vector<CallHistoryRecord> records;
    int itemNo = 1;
    for (const char call : calls)
        records.push_back(ParseCallHistoryRecord(CallLine(itemNo++, call)));
    return records;
}

struct IdentityCase {
    const char* name;
    std::vector<std::string> reads;  // one string of call letters per add, in read order
    std::vector<int> expectedNew;
    long long expectedHeld;
};

class CallArchiveIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(CallArchiveIdentityTest, HoldsTheMostAnySingleAddHeld) {
    const IdentityCase& c = GetParam();
    TempDir dir;
    CCallArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(dir / "a.sqlite", error)) << error;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        EXPECT_EQ(archive.AddRecords(Read(c.reads[i]), error), c.expectedNew[i])
            << "add " << i << ": " << error;
    }
    EXPECT_EQ(archive.RecordCount(error), c.expectedHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, CallArchiveIdentityTest,
    testing::Values(
        // Item numbers 1-3 name other calls in the second read: only D is new.
        IdentityCase{"RotatedItemNumbers", {"ABC", "BCD"}, {3, 1}, 4},
        IdentityCase{"OverlappingReads", {"ABC", "BCDE", "DEF"}, {3, 2, 1}, 6},
        IdentityCase{"SameReadTwice", {"ABCD", "ABCD"}, {4, 0}, 4},
        // Two identical records in one read are two calls; later reads with one or two add
        // none, a read with three adds one.
        IdentityCase{
            "IdenticalCallsInOneRead", {"AA", "A", "AA", "AAA", "BAAB"}, {2, 0, 0, 1, 2}, 5},
        IdentityCase{"EmptyRead", {"", "A"}, {0, 1}, 1}),
    [](const testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

TEST(CallArchiveTest, ARecordChangedBetweenReadsIsNewAndEmptySlotsAreNoCalls) {
    TempDir dir;
    CCallArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(dir / "a.sqlite", error)) << error;
    std::vector<CallHistoryRecord> first = Read("AB");
    first.push_back(CallHistoryRecord{});  // an empty slot
    CallHistoryRecord numberedEmpty{};
    numberedEmpty.ItemNo = 7;
    first.push_back(numberedEmpty);
    EXPECT_EQ(archive.AddRecords(first, error), 2);

    std::vector<CallHistoryRecord> second = Read("AB");
    second[1].ResultFlags = 0;  // B read again, now unanswered
    EXPECT_EQ(archive.AddRecords(second, error), 1);

    // Bytes after a field's terminating zero are no part of the call.
    std::vector<CallHistoryRecord> third = Read("A");
    third[0].CallerName.back() = 'x';
    third[0].CallerName[4] = '\0';
    third[0].CallerName[5] = 'y';
    EXPECT_EQ(archive.AddRecords(third, error), 0);
    EXPECT_EQ(archive.RecordCount(error), 3);
}

TEST(CallArchiveTest, ReopensWithItsRecordsAndListsThemInCallOrder) {
    TempDir dir;
    std::string error;
    {
        CCallArchive archive;
        ASSERT_TRUE(archive.Open(dir / "a.sqlite", error)) << error;
        EXPECT_EQ(archive.AddRecords(Read("CAB"), error), 3);
    }
    CCallArchive archive;
    ASSERT_TRUE(archive.Open(dir / "a.sqlite", error)) << error;
    std::vector<CallHistoryRecord> records;
    ASSERT_TRUE(archive.ListRecords(CallArchiveFilter{}, records, error)) << error;
    ASSERT_EQ(records.size(), 3u);
    const std::vector<CallHistoryRecord> expected = Read("ABC");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(records[i], expected[i]) << i;
}

TEST(CallArchivePathTest, OneFilePerHostInTheDataFolder) {
    EXPECT_EQ(CallArchivePathForHost("/d", ""), "/d/callarchive.sqlite");
    EXPECT_EQ(CallArchivePathForHost("/d", "192.0.2.7"), "/d/callarchive-192.0.2.7.sqlite");
    EXPECT_EQ(CallArchivePathForHost("d", "../x/y:1"), "d/callarchive-.._x_y_1.sqlite");
}

// A file the archive must not take: its bytes stay as they were, and the message names it.
void ExpectRefusedAndKept(const std::filesystem::path& file, const std::string& expectedText) {
    const std::string before = ReadFileBytes(file);
    CCallArchive archive;
    std::string error;
    bool usable = archive.Open(file, error);
    if (usable) usable = archive.AddRecords(Read("A"), error) >= 0;
    EXPECT_FALSE(usable);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(expectedText), std::string::npos) << error;
    archive.Close();
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(CallArchiveTest, AForeignFileIsNamedAndNeverWritten) {
    TempDir dir;
    WriteFileBytes(dir / "notes.sqlite", "2026/12/14 call Mr Sato back\n");
    ExpectRefusedAndKept(dir / "notes.sqlite", "not a call-history archive");

    // A database of another program: an archive whose application id (header bytes 68-71) is
    // cleared stands for one.
    std::string error;
    {
        CCallArchive archive;
        ASSERT_TRUE(archive.Open(dir / "other.sqlite", error)) << error;
        ASSERT_EQ(archive.AddRecords(Read("AB"), error), 2);
    }
    std::string bytes = ReadFileBytes(dir / "other.sqlite");
    ASSERT_GT(bytes.size(), 100u);
    bytes.replace(68, 4, std::string(4, '\0'));
    WriteFileBytes(dir / "other.sqlite", bytes);
    ExpectRefusedAndKept(dir / "other.sqlite", "another database");
}

TEST(CallArchiveTest, ADamagedArchiveIsNamedAndNeverWritten) {
    TempDir dir;
    std::string error;
    {
        CCallArchive archive;
        ASSERT_TRUE(archive.Open(dir / "a.sqlite", error)) << error;
        std::vector<CallHistoryRecord> records = Read(std::string(300, 'A'));
        for (std::size_t i = 0; i < records.size(); ++i) {
            SetTerminatedFieldText(records[i].CallerName, std::to_string(i));
        }
        ASSERT_EQ(archive.AddRecords(records, error), 300) << error;
    }
    std::string bytes = ReadFileBytes(dir / "a.sqlite");
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Garbage over every page after the first: the tables' pages.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    WriteFileBytes(dir / "a.sqlite", bytes);
    ExpectRefusedAndKept(dir / "a.sqlite", "damaged");
}

}  // namespace

namespace {

// While another connection holds the archive's write lock, an add waits, calling its hook
// between the waits (where the desktop tool handles its events), and adds once the lock is free.
TEST(CallArchiveBusyTest, AnAddWaitingForAnotherWriterCallsItsHookUntilTheArchiveIsFree) {
    TempDir dir;
    const std::filesystem::path file = dir / "a.sqlite";
    std::string error;
    {
        CCallArchive first;
        ASSERT_TRUE(first.Open(file, error)) << error;
        ASSERT_EQ(first.AddRecords(Read("A"), error), 1) << error;
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    CCallArchive archive;
    int waits = 0;
    archive.SetBusyWait([&] {
        if (++waits == 3) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    ASSERT_TRUE(archive.Open(file, error)) << error;
    EXPECT_EQ(archive.AddRecords(Read("AB"), error), 1) << error;
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(archive.RecordCount(error), 2);
    sqlite3_close(other);
}

}  // namespace
