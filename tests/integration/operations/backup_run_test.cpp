// The fleet backup against simulated main units on 127.0.0.2 and up (threads of this test),
// each site read by a process of the test's site program with the exchange's pauses shortened:
// parallel reads, failures that leave the others alone, strangers on the listen port, the change
// report and the history commits, and the sites-file refusals.
#include "operations/backup_run.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "callarchive/call_archive.h"
#include "callhistory/call_history_csv.h"
#include "integration/sim/sim_transfer_fixture.h"
#include "interpreter/data_image.h"
#include "operations/main_unit_operations.h"
#include "operations/phone_book_diff.h"
#include "operations/site_backup_job.h"
#include "operations/site_history_repository.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/usage_group_list.h"

// The leak checker of the sanitizer build ignores what the system's git library (1.5) leaks when
// it looks a remote up: match data of the regular-expression library it uses, never freed. The
// stacks end in that library (it has no frame pointers), so the library is named. Our own code
// does not use it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpcre2-8.so\n"; }

namespace {

constexpr const char* kPassword = "7395";
constexpr const char* kOtherPassword = "1111";
constexpr const char* kPauseDivisor = "100";

std::string Address(int unit) { return "127.0.0." + std::to_string(2 + unit); }
std::string SiteName(int unit) { return "site-" + std::to_string(unit); }

// Output of a command run without a shell.
std::string Command(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The two phone book tables of a .dat3 and a .dat4 file.
PhoneBookTables LoadTables(const std::filesystem::path& speedDial,
                           const std::filesystem::path& extension) {
    CRecordingUiPort ui;
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    EXPECT_EQ(LoadLocalFile(speedDial, kLocalFileSpeedDial, ui), 1) << speedDial;
    EXPECT_EQ(LoadLocalFile(extension, kLocalFileExtension, ui), 1) << extension;
    return CaptureCommittedTables();
}

// The lines of a file after its header record (which carries the time of saving).
std::string AfterHeader(const std::filesystem::path& path) {
    const std::string bytes = ReadFileBytes(path);
    const std::size_t end = bytes.find("\r\n");
    return end == std::string::npos ? bytes : bytes.substr(end + 2);
}

class BackupRunTest : public testing::Test {
  protected:
    BackupRunTest() { InitialiseDataImage(); }
    ~BackupRunTest() override {
        for (auto& unit : m_units) {
            if (unit) unit->Stop();
        }
    }

    // Starts the simulated main unit of the index on its own address (port chosen by the
    // system), with its data folder kept across restarts.
    void StartUnit(int index, const SimFaults& faults = {}, const char* password = kPassword) {
        if (m_units.size() <= static_cast<std::size_t>(index)) m_units.resize(index + 1);
        if (m_ports.size() <= static_cast<std::size_t>(index)) m_ports.resize(index + 1, 0);
        if (m_units[index]) m_units[index]->Stop();
        SimOptions options;
        options.listenAddress = Address(index);
        options.listenPort = 0;
        options.password = password;
        options.callbackPort = static_cast<std::uint16_t>(m_toolPort);
        options.dataFolder = UnitData(index);
        options.waitSeconds = 10;
        options.faults = faults;
        m_units[index] = std::make_unique<CMainUnitSim>(options, m_simClock);
        std::string error;
        ASSERT_EQ(m_units[index]->Start(&error), 1) << error;
        m_units[index]->StartThread();
        m_ports[index] = m_units[index]->Port();
    }
    void StopUnit(int index) {
        m_units[index]->Stop();
        m_units[index].reset();
    }
    std::filesystem::path UnitData(int index) { return m_dir / ("unit-" + std::to_string(index)); }

    // The sites file of the units 0 .. count - 1, each with the password file.
    void WriteSites(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "[[site]]\nname = \"" + SiteName(i) + "\"\nhost = \"" + Address(i) +
                    "\"\nport = " + std::to_string(m_ports[i]) +
                    "\npassword_file = \"site.pw\"\n\n";
        }
        WriteFileBytes(m_dir / "sites.toml", text);
        WriteFileBytes(m_dir / "site.pw", std::string(kPassword) + "\n");
        ASSERT_EQ(chmod((m_dir / "site.pw").c_str(), 0600), 0);
    }

    BackupOptions Options() {
        BackupOptions options;
        options.sitesFile = m_dir / "sites.toml";
        options.folder = Backups();
        options.siteProgram = {VORNEX_SITE_CHILD_PATH, kPauseDivisor};
        options.listenPort = m_toolPort;
        LinkTimeouts& t = options.timeouts;
        t.connectionAnswerLine = 3;
        t.acceptConnection = 3;
        t.untimedLine = t.firstFileStatus = t.authorisedFileStatus = t.fileBody = 10;
        t.headerBlock = t.send = 10;
        return options;
    }

    int Run(const std::vector<std::string>& only = {}, bool json = false) {
        BackupOptions options = Options();
        options.only = only;
        options.json = json;
        options.pushRemote = m_push;
        options.archiveFolder = m_archiveFolder;
        std::ostringstream out, err;
        const int status = RunBackup(options, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::filesystem::path Backups() { return m_dir / "backups"; }
    int Commits() {
        const std::string count =
            Command("git -C '" + Backups().string() + "' rev-list --count HEAD 2>/dev/null");
        return count.empty() ? 0 : std::stoi(count);
    }
    std::string LastCommitMessage() {
        return Command("git -C '" + Backups().string() + "' log -1 --format=%B");
    }

    // Reads the unit's phone book into a folder as a single read-phonebook does, and saves the
    // files a read-phonebook --save makes.
    void SingleRead(int index, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        CRecordingUiPort ui;
        FakeClock clock;
        CMainUnitLink link(ui, clock);
        link.SetHost(Address(index), m_ports[index]);
        link.SetListenPort(m_toolPort);
        link.SetHelperStarter([](const std::vector<std::string>&) { return true; });
        ASSERT_EQ(ReadPhoneBookFromMainUnit(link, folder.string(), kPassword, clock), 0);
        ASSERT_EQ(SaveLocalFile(folder / "s.dat3", kLocalFileSpeedDial, ui, clock,
                                [](const std::filesystem::path&) { return 1u << 30; }),
                  1);
        ASSERT_EQ(SaveLocalFile(folder / "s.csv", kLocalFileSpeedDial, ui, clock,
                                [](const std::filesystem::path&) { return 1u << 30; }),
                  1);
        ASSERT_EQ(SaveLocalFile(folder / "e.dat4", kLocalFileExtension, ui, clock,
                                [](const std::filesystem::path&) { return 1u << 30; }),
                  1);
        ASSERT_EQ(ReadCallHistoryFromMainUnit(link, folder.string(), kPassword, clock), 0);
        ASSERT_EQ(SaveCallHistoryCsv(folder / "h.csv", ui, clock), 1);
    }

    // Every line that mentions a password: the run's output, its messages, the sites' logs and
    // the history's messages.
    void ExpectNoPasswordShown() {
        std::string shown =
            m_out + m_err +
            Command("git -C '" + Backups().string() + "' log --format=%B 2>/dev/null");
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(Backups() / kBackupWorkFolder, ec)) {
            if (entry.path().filename() == "log") shown += ReadFileBytes(entry.path());
        }
        EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
        EXPECT_EQ(shown.find(kOtherPassword), std::string::npos) << shown;
    }

    TempDir m_dir;
    FakeClock m_simClock;
    int m_toolPort = FreePort();
    std::vector<std::unique_ptr<CMainUnitSim>> m_units;
    std::vector<int> m_ports;
    std::string m_push;                     // the remote of the runs, none when empty
    std::filesystem::path m_archiveFolder;  // the runs' call-history archives, none when empty
    std::string m_out;
    std::string m_err;
};

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

TEST_F(BackupRunTest, EightUnitsAreReadAtOnceAndHoldWhatSingleReadsGive) {
    for (int i = 0; i < 8; ++i) ASSERT_NO_FATAL_FAILURE(StartUnit(i));
    ASSERT_NO_FATAL_FAILURE(WriteSites(8));

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({SiteName(0)}), 0) << m_out << m_err;
    const double one = Seconds(std::chrono::steady_clock::now() - start);
    std::printf("one site: %.2f s\n", one);
    EXPECT_EQ(m_out, "site-0: first backup\n");
    EXPECT_EQ(Commits(), 1);

    start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(), 0) << m_out << m_err;
    const double eight = Seconds(std::chrono::steady_clock::now() - start);
    std::printf("eight sites: %.2f s\n", eight);
    // The sites run at once: far below eight reads one after the other even on a loaded
    // machine (the 1.5-times figure itself is measured by bench/backup_bench).
    EXPECT_LT(eight, 6 * one) << "one site " << one << " s, eight sites " << eight << " s";
    RecordProperty("one_site_seconds", std::to_string(one));
    RecordProperty("eight_sites_seconds", std::to_string(eight));
    EXPECT_NE(m_out.find("site-0: unchanged\n"), std::string::npos) << m_out;
    for (int i = 1; i < 8; ++i) {
        EXPECT_NE(m_out.find(SiteName(i) + ": first backup\n"), std::string::npos) << m_out;
    }
    EXPECT_EQ(Commits(), 2);
    EXPECT_NE(LastCommitMessage().find("site-1, site-2"), std::string::npos);

    // The single reads of the first and the last unit; the others hold the same sample data, so
    // their backups must hold the tables of the first.
    std::map<int, PhoneBookTables> singles;
    for (int i : {0, 7}) {
        const std::filesystem::path single = m_dir / ("single-" + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(SingleRead(i, single));
        singles[i] = LoadTables(single / "s.dat3", single / "e.dat4");
        const std::filesystem::path site = Backups() / SiteName(i);
        EXPECT_EQ(AfterHeader(site / kBackupSpeedDialCsv), AfterHeader(single / "s.csv")) << i;
        EXPECT_EQ(AfterHeader(site / kBackupCallHistoryCsv), AfterHeader(single / "h.csv")) << i;
    }
    for (int i = 0; i < 8; ++i) {
        const std::filesystem::path site = Backups() / SiteName(i);
        const PhoneBookTables& expected = singles[i == 7 ? 7 : 0];
        const PhoneBookTables backed =
            LoadTables(site / kBackupSpeedDialDocument, site / kBackupExtensionDocument);
        EXPECT_EQ(backed.speedDial, expected.speedDial) << i;
        EXPECT_EQ(backed.extension, expected.extension) << i;
    }
    ExpectNoPasswordShown();
}

TEST_F(BackupRunTest, FailedSitesKeepTheirFilesWhileTheOthersCompleteAndCommit) {
    for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(StartUnit(i));
    ASSERT_NO_FATAL_FAILURE(WriteSites(6));
    ASSERT_EQ(Run(), 0) << m_out << m_err;
    std::map<std::filesystem::path, std::string> before;
    for (int i = 2; i < 6; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(Backups() / SiteName(i))) {
            before[entry.path()] = ReadFileBytes(entry.path());
        }
    }
    ASSERT_EQ(before.size(), 20u);

    ASSERT_TRUE(ReplaceDataLine(UnitData(0) / "sys-tan.txt", "0007",
                                "0007,0312345678,CHANGED,ｶﾜｯﾀ,1,01,0"));
    ASSERT_NO_FATAL_FAILURE(StartUnit(2, {}, kOtherPassword));  // the site's password is wrong
    SimFaults noCallback;
    noCallback.noCallback = true;
    ASSERT_NO_FATAL_FAILURE(StartUnit(3, noCallback));
    SimFaults cut;
    cut.cutBodyAfter = 2000;
    cut.faultFile = "sys-tan.txt";
    ASSERT_NO_FATAL_FAILURE(StartUnit(4, cut));
    StopUnit(5);  // its port now refuses the connection
    ASSERT_NO_FATAL_FAILURE(WriteSites(6));

    EXPECT_EQ(Run(), 1) << m_out << m_err;
    EXPECT_NE(m_out.find("site-0: 1 entry changed, 0 new call-history records\n"
                         "  0007 changed: "),
              std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("site-1: unchanged\n"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("site-2: failed: phone book not read: パスワードエラーです。"),
              std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("site-3: failed: phone book not read"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("did not connect back"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("site-4: failed: phone book not read"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("site-5: failed: phone book not read: コネクト失敗"), std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("Connection refused"), std::string::npos) << m_out;
    for (const auto& [path, bytes] : before) EXPECT_EQ(ReadFileBytes(path), bytes) << path;
    EXPECT_EQ(Commits(), 2);
    const std::string message = LastCommitMessage();
    EXPECT_TRUE(message.starts_with("Backup: site-0 changed\n")) << message;
    ExpectNoPasswordShown();
}

TEST_F(BackupRunTest, StrangersAreClosedAtOnceAndDisturbNoTransfer) {
    for (int i = 0; i < 2; ++i) ASSERT_NO_FATAL_FAILURE(StartUnit(i));
    ASSERT_NO_FATAL_FAILURE(WriteSites(2));
    std::atomic<bool> done{false};
    std::atomic<int> closed{0};
    std::atomic<int> held{0};
    // Connects from 127.0.0.1, an address no site waits for, again and again during the run.
    std::thread stranger([&] {
        while (!done.load()) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(m_toolPort));
            inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                pollfd entry{fd, POLLIN, 0};
                char byte;
                const bool ended = poll(&entry, 1, 5000) == 1 && recv(fd, &byte, 1, 0) <= 0;
                (ended ? closed : held)++;
            }
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int status = Run();
    done = true;
    stranger.join();
    EXPECT_EQ(status, 0) << m_out << m_err;
    EXPECT_GT(closed.load(), 0);
    EXPECT_EQ(held.load(), 0);
    EXPECT_NE(m_out.find("site-0: first backup"), std::string::npos);
    EXPECT_NE(m_out.find("site-1: first backup"), std::string::npos);
}

TEST_F(BackupRunTest, ReportListsExactlyTheChangedEntriesAndUnchangedRunsMakeNoCommit) {
    ASSERT_NO_FATAL_FAILURE(StartUnit(0));
    ASSERT_NO_FATAL_FAILURE(WriteSites(1));
    ASSERT_EQ(Run(), 0) << m_out << m_err;
    ASSERT_EQ(Commits(), 1);

    // A copy off the machine: a bare repository as the remote the runs push to.
    const std::string bare = (m_dir / "copy.git").string();
    Command("git init -q --bare '" + bare + "' && git -C '" + Backups().string() +
            "' remote add copy '" + bare + "'");
    m_push = "copy";
    const std::filesystem::path data = UnitData(0) / "sys-tan.txt";
    ASSERT_TRUE(ReplaceDataLine(data, "0005", "0005,0311112222,NEWNAME,ﾆｭｰ,1,01,0"));
    ASSERT_TRUE(ReplaceDataLine(data, "0017", "0017,0999,,,,,"));
    ASSERT_TRUE(ReplaceDataLine(data, "0030", "0030,,,,,,"));
    ASSERT_EQ(Run({}, true), 0) << m_out << m_err;
    ASSERT_EQ(std::count(m_out.begin(), m_out.end(), '\n'), 1) << m_out;
    EXPECT_TRUE(m_out.starts_with("{\"site\":\"site-0\",\"status\":\"ok\",\"changed\":true,"))
        << m_out;
    EXPECT_NE(m_out.find("{\"number\":5,\"change\":\"changed\",\"old\":{"), std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("\"new\":{\"name\":\"NEWNAME\",\"number\":\"0311112222\"}"),
              std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("{\"number\":17,"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("{\"number\":30,\"change\":\"removed\""), std::string::npos) << m_out;
    std::size_t entries = 0;
    for (std::size_t at = m_out.find("\"change\":"); at != std::string::npos;
         at = m_out.find("\"change\":", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 3u) << m_out;
    EXPECT_EQ(Commits(), 2);

    const std::string head = Command("git -C '" + Backups().string() + "' rev-parse HEAD");
    ASSERT_EQ(Run(), 0) << m_out << m_err;
    EXPECT_EQ(m_out, "site-0: unchanged\n");
    EXPECT_EQ(Commits(), 2);
    EXPECT_EQ(Command("git -C '" + Backups().string() + "' rev-parse HEAD"), head);
    EXPECT_EQ(Command("git -C '" + bare + "' rev-parse HEAD"), head);
    EXPECT_EQ(Command("git -C '" + Backups().string() + "' status --porcelain"), "");
}

// The call history of a site goes into the archive of its main unit when the archive folder holds
// one; no archive is made for the others, and an archive that cannot take the records is a
// failure of the run that leaves the archive file as it was and the backup itself saved.
TEST_F(BackupRunTest, CallHistoryGoesIntoTheArchivesThatExistAndAFaultyOneIsReported) {
    for (int unit = 0; unit < 3; ++unit) ASSERT_NO_FATAL_FAILURE(StartUnit(unit));
    ASSERT_NO_FATAL_FAILURE(WriteSites(3));
    m_archiveFolder = m_dir / "archives";
    std::filesystem::create_directories(m_archiveFolder);
    const std::filesystem::path kept = CallArchivePathForHost(m_archiveFolder, Address(0));
    const std::filesystem::path foreign = CallArchivePathForHost(m_archiveFolder, Address(2));
    std::string error;
    {
        CCallArchive archive;
        ASSERT_TRUE(archive.Open(kept, error)) << error;
    }
    const std::string foreignBytes = "a text file, not an archive\n";
    WriteFileBytes(foreign, foreignBytes);

    ASSERT_EQ(Run(), 1) << m_out << m_err;
    CCallArchive archive;
    ASSERT_TRUE(archive.OpenExisting(kept, error)) << error;
    const long long held = archive.RecordCount(error);
    ASSERT_GT(held, 0) << error;
    EXPECT_NE(m_out.find("site-0: first backup\n  call-history archive: " + std::to_string(held) +
                         " new records\n"),
              std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("site-1: first backup\n"), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("site-1: first backup\n  call-history archive"), std::string::npos)
        << m_out;
    EXPECT_FALSE(std::filesystem::exists(CallArchivePathForHost(m_archiveFolder, Address(1))));
    EXPECT_NE(m_err.find("site-2: call history not added to the archive: "), std::string::npos)
        << m_err;
    EXPECT_NE(m_err.find(foreign.string()), std::string::npos) << m_err;
    EXPECT_EQ(ReadFileBytes(foreign), foreignBytes);
    EXPECT_TRUE(std::filesystem::exists(Backups() / "site-2" / kBackupCallHistoryCsv));

    // The same calls again: nothing new, and the archive's count stays.
    std::filesystem::remove(foreign);
    ASSERT_EQ(Run({"site-0"}, true), 0) << m_out << m_err;
    EXPECT_NE(m_out.find(",\"archived_call_records\":0}"), std::string::npos) << m_out;
    EXPECT_EQ(archive.RecordCount(error), held) << error;
}

TEST_F(BackupRunTest, APasswordFileOthersMayReadRefusesTheWholeRun) {
    m_ports = {9000, 9000};
    ASSERT_NO_FATAL_FAILURE(WriteSites(2));
    ASSERT_EQ(chmod((m_dir / "site.pw").c_str(), 0644), 0);
    EXPECT_EQ(Run(), 2);
    EXPECT_NE(m_err.find((m_dir / "site.pw").string() + ": permissions 0644 are too open"),
              std::string::npos)
        << m_err;
    EXPECT_FALSE(std::filesystem::exists(Backups()));
    std::ostringstream out, err;
    EXPECT_EQ(CheckSitesFile(m_dir / "sites.toml", out, err), 2);
    EXPECT_NE(err.str().find("site.pw: permissions 0644"), std::string::npos) << err.str();
    EXPECT_EQ((m_err + err.str()).find(kPassword), std::string::npos);

    ASSERT_EQ(chmod((m_dir / "site.pw").c_str(), 0600), 0);
    std::ostringstream out2, err2;
    EXPECT_EQ(CheckSitesFile(m_dir / "sites.toml", out2, err2), 0) << err2.str();
    EXPECT_NE(out2.str().find("2 sites, no fault"), std::string::npos);
}

TEST_F(BackupRunTest, AFaultySitesFileOrUnknownSiteRefusesTheRunNamingTheLine) {
    WriteFileBytes(m_dir / "sites.toml", "[[site]]\nname = \"a\"\nhost = \"h\"\nport = 0\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_NE(m_err.find("sites.toml:4: port must be"), std::string::npos) << m_err;
    m_ports = {9000};
    ASSERT_NO_FATAL_FAILURE(WriteSites(1));
    EXPECT_EQ(Run({"nosuch"}), 2);
    EXPECT_NE(m_err.find("no site named 'nosuch'"), std::string::npos) << m_err;
    EXPECT_FALSE(std::filesystem::exists(Backups()));
}

}  // namespace
