// vornex-cli history-archive and history-report as processes: overlapping history files make
// their union, a report worked out by hand, a crash in the middle of an add, two adds at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "callarchive/call_archive.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using CliRun = ProgramRun;

CliRun RunCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VORNEX_CLI_PATH);
    return RunToEnd(std::move(arguments));
}

const std::string kHeader = "202611060900,HIST" + std::string(20, ' ') + "\r\n";
const std::string kColumns = "項番,発信日付\r\n";  // the column line has no item number

// Calls of the fixture (the item number comes first, added per file).
const std::string kAnsweredMorning =
    "2026/11/02,09:00:00,09:00:10,201,Sato,1,301,1,,301,2,09:05:00,00:04:50,01,01";
const std::string kMissedMorning =
    "2026/11/02,09:30:00,09:30:30,202,Ito,1,302,0,,,,09:30:30,00:00:00,02,";
const std::string kAcrossMidnight =
    "2026/11/03,23:59:50,00:00:05,203,Kato,1,301,1,,301,2,00:01:05,00:01:00,01,01";
const std::string kMissedTen =
    "2026/11/03,10:00:00,10:00:20,201,Sato,1,302,0,,,,10:00:20,00:00:00,02,";
const std::string kLongTalk =
    "2026/11/05,08:00:00,08:00:05,204,Abe,1,303,1,,303,2,08:10:05,00:10:00,03,01";

std::string HistoryFile(const std::vector<std::string>& calls, bool header = true) {
    std::string text = header ? kHeader : std::string();
    text += kColumns;
    int itemNo = 1;
    for (const std::string& call : calls) text += std::to_string(itemNo++) + "," + call + "\r\n";
    return text;
}

std::string StatsRecords(const std::string& folder) {
    const CliRun stats = RunCli({"history-archive", "stats", "--folder", folder});
    EXPECT_EQ(stats.status, 0) << stats.err;
    return stats.out.substr(0, stats.out.find('\n'));
}

TEST(CliArchiveProcess, OverlappingFilesHoldTheirUnionAndTheReportIsTheHandWorkedTable) {
    TempDir dir;
    WriteFileBytes(dir / "a.csv", HistoryFile({kAnsweredMorning, kMissedMorning, kAcrossMidnight}));
    // Renumbered, overlapping a, and two identical calls: two calls.
    WriteFileBytes(dir / "b.csv",
                   HistoryFile({kMissedMorning, kAcrossMidnight, kMissedTen, kMissedTen}));
    // Three of the identical calls (one more than any file before) and one new call; no header
    // record, as naityaklog.txt may come.
    WriteFileBytes(dir / "naityaklog.txt",
                   HistoryFile({kMissedTen, kMissedTen, kMissedTen, kLongTalk}, false));
    const std::string folder = dir.Path().string();

    const CliRun add =
        RunCli({"history-archive", "add", "--folder", folder, (dir / "a.csv").string(),
                (dir / "b.csv").string(), (dir / "naityaklog.txt").string()});
    ASSERT_EQ(add.status, 0) << add.err;
    EXPECT_EQ(add.out, (dir / "a.csv").string() + "\t3 new\n" + (dir / "b.csv").string() +
                           "\t2 new\n" + (dir / "naityaklog.txt").string() + "\t2 new\n");
    EXPECT_EQ(StatsRecords(folder), "records\t7");

    // Adding them all again changes nothing, and still succeeds.
    const CliRun again = RunCli({"history-archive", "add", "--folder", folder,
                                 (dir / "b.csv").string(), (dir / "a.csv").string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(StatsRecords(folder), "records\t7");

    // Worked out by hand: rings are sorted per day and the nearest rank taken (median: rank
    // ceil(n/2), 90th percentile: rank ceil(0.9 n)); the ring over midnight is 15 s.
    const CliRun report = RunCli({"history-report", "--folder", folder, "--from", "2026-11-02",
                                  "--to", "2026/11/05", "--by", "day", "--format", "csv"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out,
              "day,calls,answered,missed,missed_rate,ring_median_s,ring_p90_s,talk_total_s\r\n"
              "2026-11-02,2,1,1,0.500,10,30,290\r\n"
              "2026-11-03,4,1,3,0.750,20,20,60\r\n"
              "2026-11-04,0,0,0,0.000,,,0\r\n"
              "2026-11-05,1,1,0,0.000,5,5,600\r\n");

    const CliRun json =
        RunCli({"history-report", "--folder", folder, "--by", "called", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"called\": \"302\", \"calls\": 4, \"answered\": 0, \"missed\": 4, "
              "\"missed_rate\": 1.000, \"ring_median_s\": 20, \"ring_p90_s\": 30, "
              "\"talk_total_s\": 0},\n"
              "  {\"called\": \"301\", \"calls\": 2, \"answered\": 2, \"missed\": 0, "
              "\"missed_rate\": 0.000, \"ring_median_s\": 10, \"ring_p90_s\": 15, "
              "\"talk_total_s\": 350},\n"
              "  {\"called\": \"303\", \"calls\": 1, \"answered\": 1, \"missed\": 0, "
              "\"missed_rate\": 0.000, \"ring_median_s\": 5, \"ring_p90_s\": 5, "
              "\"talk_total_s\": 600}\n"
              "]\n");

    // The missed calls of a day as a history file the tool loads: item numbers from 1.
    const CliRun list = RunCli({"history-archive", "list", "--folder", folder, "--from",
                                "2026-11-03", "--to", "2026-11-03", "--missed"});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::string listed = list.out.substr(list.out.find("\r\n") + 2);
    EXPECT_EQ(listed.substr(listed.find("\r\n") + 2),
              "1," + kMissedTen + "\r\n2," + kMissedTen + "\r\n3," + kMissedTen + "\r\n");
}

TEST(CliArchiveProcess, RefusesWhatItMustNotTouch) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFileBytes(dir / "a.csv", HistoryFile({kAnsweredMorning}));
    // Nothing added yet: the read-only commands name the archive and create nothing.
    const CliRun stats = RunCli({"history-archive", "stats", "--folder", folder});
    EXPECT_EQ(stats.status, 2);
    EXPECT_NE(stats.err.find("callarchive.sqlite"), std::string::npos) << stats.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "callarchive.sqlite"));

    ASSERT_EQ(
        RunCli({"history-archive", "add", "--folder", folder, (dir / "a.csv").string()}).status, 0);
    // The archive itself as a file to add, and a missing file: refused, the others added.
    const CliRun self =
        RunCli({"history-archive", "add", "--folder", folder, (dir / "callarchive.sqlite").string(),
                (dir / "missing.csv").string()});
    EXPECT_EQ(self.status, 1);
    EXPECT_NE(self.err.find("is the call-history archive itself"), std::string::npos) << self.err;
    EXPECT_NE(self.err.find("missing.csv"), std::string::npos) << self.err;
    EXPECT_EQ(StatsRecords(folder), "records\t1");

    // Another program's file where the archive of a host would be: named, left as it was.
    WriteFileBytes(dir / "callarchive-pbx.sqlite", "not a database\n");
    const CliRun foreign = RunCli(
        {"history-archive", "add", "--folder", folder, "--host", "pbx", (dir / "a.csv").string()});
    EXPECT_EQ(foreign.status, 2);
    EXPECT_NE(foreign.err.find("callarchive-pbx.sqlite"), std::string::npos) << foreign.err;
    EXPECT_EQ(ReadFileBytes(dir / "callarchive-pbx.sqlite"), "not a database\n");

    EXPECT_EQ(RunCli({"history-report", "--folder", folder, "--by", "month"}).status, 2);
    EXPECT_EQ(
        RunCli({"history-archive", "list", "--folder", folder, "--from", "2026-02-30"}).status, 2);
}

// A file of `count` different calls, numbered as a read would not (item numbers repeat).
std::string ManyCalls(int first, int count) {
    std::string text = kHeader + kColumns;
    char line[160];
    for (int i = first; i < first + count; ++i) {
        const int day = 1 + (i / 1440) % 28;
        const int minute = i % 1440;
        std::snprintf(
            line, sizeof line,
            "%d,2026/10/%02d,%02d:%02d:00,%02d:%02d:09,2%02d,N%d,1,3%02d,%d,,,,,00:00:%02d,01,\r\n",
            1 + i % 1000, day, minute / 60, minute % 60, minute / 60, minute % 60, i % 100, i,
            i % 37, i % 2, i % 60);
        text += line;
    }
    return text;
}

TEST(CliArchiveProcess, AKilledAddLeavesTheArchiveAsBeforeOrAsAfter) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFileBytes(dir / "first.csv", ManyCalls(0, 10));
    ASSERT_EQ(
        RunCli({"history-archive", "add", "--folder", folder, (dir / "first.csv").string()}).status,
        0);
    WriteFileBytes(dir / "big.csv", ManyCalls(1000000, 100000));
    const std::filesystem::path wal = dir / "callarchive.sqlite-wal";
    const auto walSize = [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(wal, ec);
        return ec ? 0 : size;
    };
    const auto before = walSize();
    CChildProcess add({VORNEX_CLI_PATH, "history-archive", "add", "--folder", folder,
                       (dir / "big.csv").string()});
    // Killed once the add has begun to write its pages (or, on a fast machine, when it is done).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (walSize() <= before + 512 * 1024 && std::chrono::steady_clock::now() < deadline &&
           add.Out().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    add.Signal(SIGKILL);
    add.Wait();

    CCallArchive archive;
    std::string error;
    ASSERT_TRUE(archive.Open(dir / "callarchive.sqlite", error)) << error;
    const long long held = archive.RecordCount(error);
    EXPECT_TRUE(held == 10 || held == 100010) << held << " " << error;
    // The archive takes the next add whole.
    EXPECT_EQ(archive.AddFile(dir / "big.csv", error), held == 10 ? 100000 : 0) << error;
    EXPECT_EQ(archive.RecordCount(error), 100010);
}

TEST(CliArchiveProcess, TwoProcessesAddingAtOnceHoldTheUnion) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFileBytes(dir / "a.csv", ManyCalls(0, 3000));
    WriteFileBytes(dir / "b.csv", ManyCalls(2000, 3000));  // 1,000 calls in common
    // Each process adds its file a few times over, so that the adds overlap in time.
    const std::vector<std::string> a = {
        VORNEX_CLI_PATH,          "history-archive",       "add", "--folder", folder,
        (dir / "a.csv").string(), (dir / "a.csv").string()};
    const std::vector<std::string> b = {
        VORNEX_CLI_PATH,          "history-archive",       "add", "--folder", folder,
        (dir / "b.csv").string(), (dir / "b.csv").string()};
    CChildProcess first(a);
    CChildProcess second(b);
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(second.Wait(), 0) << second.Err();
    EXPECT_EQ(StatsRecords(folder), "records\t5000");
}

}  // namespace
