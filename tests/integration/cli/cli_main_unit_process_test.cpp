// vornex-cli's main-unit commands as a script runs them: separate processes for the tool and
// the simulated main unit, the password in the environment, the real clock (so a transfer takes
// the protocol's pauses, some tens of seconds).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "interpreter/data_image.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "sim/sample_data.h"
#include "support/child_process.h"
#include "support/free_port.h"
#include "support/recording_ui_port.h"

namespace {

// Runs the tool against a simulated main unit in a second process and checks the exit status, the
// messages and the files on both sides. StartSim must come before RunCli where a transfer is
// wanted, because it sets the port RunCli passes on; tests that expect no connection put a bare
// listening socket on that port instead. A changed phone book is made in this process: a test
// edits the global CommittedBank and SaveLocalFile writes it to a file for the tool. The bank
// outlives a single test, so each test that edits it loads or initialises it first.
constexpr const char* kPassword = "2468";

// The stored name may fill its array with no terminating zero, so strnlen stops at the array's
// size.
std::string Name(int number) {
    const SpeedDialEntry& entry = CommittedBank.SpeedDial[number];
    return std::string(entry.Name.data(), strnlen(entry.Name.data(), entry.Name.size()));
}

// A listening socket in place of the main unit, for commands that must not connect.
class CSilentMainUnit {
  public:
    // Does not throw on failure; a test has to assert Listening first, or a missing connection
    // would prove nothing.
    explicit CSilentMainUnit(int port) {
        // Non-blocking, so that accept in WasConnected returns at once when nobody has connected.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // The order counts: bind and listen are tried only when the step before succeeded, and one
        // failure leaves the flag false.
        m_listening = m_fd >= 0 &&
                      bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_fd, 2) == 0;
    }
    ~CSilentMainUnit() {
        if (m_fd >= 0) close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    CSilentMainUnit(const CSilentMainUnit&) = delete;
    CSilentMainUnit& operator=(const CSilentMainUnit&) = delete;

    bool Listening() const { return m_listening; }
    // True when a connection is waiting to be accepted (it is accepted and closed).
    bool WasConnected() {
        // The kernel completes connections into the listen queue by itself, so one made by a tool
        // that has already exited is still found here. Each call takes at most one from the queue.
        const int fd = accept(m_fd, nullptr, nullptr);
        if (fd < 0) return false;
        close(fd);
        return true;
    }

  private:
    int m_fd = -1;
    bool m_listening = false;
};

class CliMainUnitProcessTest : public testing::Test {
  protected:
    // Starts the simulated main unit on a free port; false when it did not come up.
    // cipher: the simulated main unit's cipher; fault: one of its --fault, none when empty.
    bool StartSim(const std::string& cipher = "passthrough", const std::string& fault = "") {
        // Port 0 lets the system choose, and the port is then read from the first line of output.
        // The callback port is the one RunCli hands to the tool as VORNEX_LISTEN_PORT, so both
        // processes agree on it.
        std::vector<std::string> arguments{VORNEX_SIM_PATH,
                                           "--listen",
                                           "127.0.0.1:0",
                                           "--password",
                                           kPassword,
                                           "--callback-port",
                                           std::to_string(m_toolPort),
                                           "--data",
                                           (m_simDir / "data").string(),
                                           "--wait",
                                           "30",
                                           "--cipher",
                                           cipher};
        if (!fault.empty()) arguments.insert(arguments.end(), {"--fault", fault});
        m_sim = std::make_unique<CChildProcess>(arguments);
        // Also serves as the wait for the start: no tool is run before the simulator has said that
        // it is listening.
        const std::string first = m_sim->FirstLine();
        const std::string prefix = "listening on 127.0.0.1:";
        if (!first.starts_with(prefix)) return false;
        m_simPort = std::stoi(first.substr(prefix.size()));
        return true;
    }

    // Runs vornex-cli with the host and port of the simulated main unit after the command.
    int RunCli(std::vector<std::string> arguments, const std::string& password = kPassword) {
        arguments.insert(arguments.begin(), VORNEX_CLI_PATH);
        arguments.insert(arguments.begin() + 2,
                         {"--host", "127.0.0.1", "--port", std::to_string(m_simPort)});
        std::vector<std::string> environment{"VORNEX_PASSWORD=" + password,
                                             "VORNEX_LISTEN_PORT=" + std::to_string(m_toolPort)};
        // When empty, the variable is not added at all, rather than being passed with an empty
        // value.
        if (!m_cipherLibrary.empty()) {
            environment.push_back("VORNEX_CIPHER_LIBRARY=" + m_cipherLibrary);
        }
        CChildProcess cli(arguments, environment);
        const int status = cli.Wait();
        // Each run overwrites both texts, so they have to be checked before the next call.
        m_err = cli.Err();
        m_out = cli.Out();
        return status;
    }

    // Loads a .dat3 file into CommittedBank in this process.
    void LoadSpeedDial(const std::filesystem::path& path) {
        InitialiseDataImage();
        CRecordingUiPort ui;
        // ASSERT_EQ needs a function that returns void, and a failure leaves only this function:
        // the calling test carries on.
        ASSERT_EQ(LoadLocalFile(path, kLocalFileSpeedDial, ui), 1);
    }

    TempDir m_toolDir;
    TempDir m_simDir;
    int m_toolPort = FreePort();
    // Used as it stands by the tests with a silent listener, which never call StartSim.
    int m_simPort = FreePort();
    // Held by pointer so that a test can end the simulator halfway through.
    std::unique_ptr<CChildProcess> m_sim;
    std::string m_cipherLibrary;  // VORNEX_CIPHER_LIBRARY of the runs, when not empty
    std::string m_err;
    std::string m_out;
};

TEST_F(CliMainUnitProcessTest, ReadWriteOfAChangedFileAndReadAgainShowsTheChange) {
    ASSERT_TRUE(StartSim());
    const std::string folder = m_toolDir.Path().string();
    ASSERT_EQ(RunCli({"read-phonebook", "--folder", folder, "--save",
                      (m_toolDir / "before.dat3").string()}),
              0)
        << m_err;
    EXPECT_NE(m_err.find("電話帳データの読込が正常に終了しました。"), std::string::npos) << m_err;
    for (const char* file : {"sys-tan.txt", "naisen.txt", "data-set.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(m_toolDir / file)) << file;
    }

    LoadSpeedDial(m_toolDir / "before.dat3");
    // Makes sure that entry 2 has a name to begin with, so the write replaces a value rather than
    // filling a gap.
    const std::string original = Name(2);
    ASSERT_FALSE(original.empty());
    // Nine bytes are the eight letters and the terminating zero, which cuts off the rest of a
    // longer old name.
    std::memcpy(CommittedBank.SpeedDial[2].Name.data(), "SCRIPTED", 9);
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(m_toolDir / "changed.dat3", kLocalFileSpeedDial, ui), 1);

    // Block 0 is enough, since it covers 0000 to 0499 and the changed entry is 2.
    ASSERT_EQ(RunCli({"write-phonebook", "--folder", folder, "--blocks", "0", "--speed-dial",
                      (m_toolDir / "changed.dat3").string()}),
              0)
        << m_err;
    EXPECT_NE(m_err.find("電話帳データの書込が正常に終了しました。"), std::string::npos) << m_err;

    ASSERT_EQ(RunCli({"read-phonebook", "--folder", folder, "--save",
                      (m_toolDir / "after.dat3").string()}),
              0)
        << m_err;
    // Refills the bank from what the main unit sent back, so the comparison is not with the bytes
    // copied in above.
    LoadSpeedDial(m_toolDir / "after.dat3");
    EXPECT_EQ(Name(2), "SCRIPTED");
}

TEST_F(CliMainUnitProcessTest, ReadAndWriteThroughTheCipherLibraryWithAnEncipheringMainUnit) {
    ASSERT_TRUE(StartSim("keystream"));
    // Must be set before the first RunCli, which puts it into the tool's environment; it has to
    // match the cipher the simulator was started with.
    m_cipherLibrary = VORNEX_KEYSTREAM_CIPHER_LIBRARY;
    const std::string folder = m_toolDir.Path().string();
    ASSERT_EQ(RunCli({"read-phonebook", "--folder", folder, "--save",
                      (m_toolDir / "before.dat3").string()}),
              0)
        << m_err;
    LoadSpeedDial(m_toolDir / "before.dat3");
    ASSERT_FALSE(Name(0).empty());
    std::memcpy(CommittedBank.SpeedDial[0].Name.data(), "CIPHERED", 9);
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(m_toolDir / "changed.dat3", kLocalFileSpeedDial, ui), 1);
    ASSERT_EQ(RunCli({"write-phonebook", "--folder", folder, "--blocks", "0", "--speed-dial",
                      (m_toolDir / "changed.dat3").string()}),
              0)
        << m_err;
    // Looks in the simulator's own data folder: the name is readable there, so the main unit
    // turned the enciphered transfer back into the text that was sent.
    EXPECT_NE(ReadFileBytes(m_simDir / "data" / "sys-tan.txt").find("CIPHERED"), std::string::npos);
}

TEST_F(CliMainUnitProcessTest, EveryHistoryReadGoesIntoTheArchiveOfItsMainUnit) {
    ASSERT_TRUE(StartSim());
    const std::string folder = m_toolDir.Path().string();
    // The second read brings the same records again, and none of them may be added twice.
    for (int added : {kSampleCallHistoryRecords, 0}) {
        ASSERT_EQ(RunCli({"read-history", "--folder", folder}), 0) << m_err;
        std::string line = "通話履歴アーカイブに新しく追加した記録: ";
        line += std::to_string(added);
        line += "件";
        EXPECT_NE(m_err.find(line), std::string::npos) << m_err;
    }
    // Started directly because RunCli would put its host and port between "history-archive" and
    // "stats".
    CChildProcess stats(
        {VORNEX_CLI_PATH, "history-archive", "stats", "--folder", folder, "--host", "127.0.0.1"});
    ASSERT_EQ(stats.Wait(), 0) << stats.Err();
    // Only the first line is compared. After two reads the total is still that of one.
    EXPECT_EQ(stats.Out().substr(0, stats.Out().find('\n')),
              "records\t" + std::to_string(kSampleCallHistoryRecords));
}

TEST_F(CliMainUnitProcessTest, WrongPasswordExitsOne) {
    ASSERT_TRUE(StartSim());
    // The other password goes to the tool only; the simulator keeps kPassword.
    EXPECT_EQ(RunCli({"read-history", "--folder", m_toolDir.Path().string()}, "1357"), 1);
    EXPECT_NE(m_err.find("パスワードエラーです。"), std::string::npos) << m_err;
    EXPECT_NE(m_err.find("通信エラーが発生しました。"), std::string::npos) << m_err;
    // A refused login must not leave a history file behind that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(m_toolDir / "naityaklog.txt"));
}

TEST_F(CliMainUnitProcessTest, MissingSpeedDialFileIsRefusedBeforeAnyConnection) {
    // Takes the port RunCli will pass on, so an attempt to connect would succeed and be noticed.
    CSilentMainUnit mainUnit(m_simPort);
    ASSERT_TRUE(mainUnit.Listening());
    EXPECT_EQ(RunCli({"write-phonebook", "--blocks", "0-19", "--speed-dial",
                      (m_toolDir / "missing.dat3").string()}),
              1);
    EXPECT_NE(m_err.find("missing.dat3"), std::string::npos) << m_err;
    // A failed attempt would show in this message and a successful one in the listener's queue;
    // together the two checks rule out both.
    EXPECT_EQ(m_err.find("コネクト失敗"), std::string::npos) << m_err;
    EXPECT_FALSE(mainUnit.WasConnected());
}

TEST_F(CliMainUnitProcessTest, FilesThatLoadNothingAreRefusedBeforeAnyConnection) {
    // Two ways to load nothing: a file without a byte, and rows that look like entries but end in
    // a bare line feed. Both must end as a failure, not as an empty phone book to be written.
    WriteFileBytes(m_toolDir / "empty.csv", "");
    WriteFileBytes(m_toolDir / "lf.csv", "header\n0000,1,,,1,01,0\n0001,2,,,1,01,0\n");
    CSilentMainUnit mainUnit(m_simPort);
    ASSERT_TRUE(mainUnit.Listening());
    for (const char* source : {"empty.csv", "lf.csv"}) {
        const std::string path = (m_toolDir / source).string();
        EXPECT_EQ(RunCli({"write-phonebook", "--folder", m_toolDir.Path().string(), "--blocks",
                          "0-19", "--speed-dial", path}),
                  1);
        EXPECT_NE(m_err.find(path), std::string::npos) << m_err;
        EXPECT_FALSE(mainUnit.WasConnected()) << source;
        // The refusal comes before the upload files are prepared, not just before the connection.
        EXPECT_FALSE(std::filesystem::exists(m_toolDir / "sys-tan0000.txt"));
    }
}

TEST_F(CliMainUnitProcessTest, AnUploadFileThatCannotBeWrittenEndsTheWriteBeforeAnyConnection) {
    InitialiseDataImage();
    std::memcpy(CommittedBank.SpeedDial[7].PhoneNumber.data(), "\x21", 1);
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(m_toolDir / "book.dat3", kLocalFileSpeedDial, ui), 1);
    CSilentMainUnit mainUnit(m_simPort);
    ASSERT_TRUE(mainUnit.Listening());
    for (const char* obstacle : {"sys-tan.txt", "sys-tan0500.txt", "naisen.txt"}) {
        const std::filesystem::path folder = m_toolDir / obstacle;
        // A directory that is not empty stands where the upload file should go, so it can neither
        // be opened for writing nor simply removed. This works for root as well, whom file
        // permissions would not stop. Each obstacle has a folder of its own, so only one file is
        // blocked per run.
        std::filesystem::create_directories(folder / obstacle / "in-the-way");
        EXPECT_EQ(RunCli({"write-phonebook", "--folder", folder.string(), "--blocks", "0-19",
                          "--speed-dial", (m_toolDir / "book.dat3").string()}),
                  1)
            << obstacle;
        EXPECT_NE(m_err.find("ファイルデータ保存エラー発生"), std::string::npos) << m_err;
        // The message of success must be missing too, whichever of the files could not be written.
        EXPECT_EQ(m_err.find("正常に終了"), std::string::npos) << m_err;
        EXPECT_FALSE(mainUnit.WasConnected()) << obstacle;
    }
}

TEST_F(CliMainUnitProcessTest, DiffExitsZeroWhenEqualOneWhenDifferentTwoOnFailure) {
    ASSERT_TRUE(StartSim());
    const std::string folder = m_toolDir.Path().string();
    const std::string book = (m_toolDir / "book.dat3").string();
    ASSERT_EQ(RunCli({"read-phonebook", "--folder", folder, "--save", book}), 0) << m_err;
    // Compares the file just read with the unchanged main unit, which gives the status for no
    // difference before anything is edited.
    ASSERT_EQ(RunCli({"diff", "--folder", folder, "--speed-dial", book}), 0) << m_err << m_out;
    EXPECT_NE(m_out.find("差異はありません。"), std::string::npos) << m_out;

    LoadSpeedDial(book);
    std::memcpy(CommittedBank.SpeedDial[2].Name.data(), "DIFFERENT", 10);
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(m_toolDir / "changed.dat3", kLocalFileSpeedDial, ui), 1);
    ASSERT_EQ(RunCli({"diff", "--folder", folder, "--blocks", "0", "--speed-dial",
                      (m_toolDir / "changed.dat3").string()}),
              1)
        << m_err;
    // Entry 2 falls into block 0, and only its name was changed, hence the count of 1. The value
    // from the file stands last in the line.
    EXPECT_NE(m_out.find("ブロック0（0000～0499）: 1 件\n0002\t変更\t名前\t"), std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find("\tDIFFERENT\n"), std::string::npos) << m_out;

    m_sim.reset();  // nobody answers now
    // Status 2 keeps a failed comparison apart from status 1, which means that a difference was
    // found.
    EXPECT_EQ(RunCli({"diff", "--folder", folder, "--speed-dial", book}), 2) << m_err;
    EXPECT_NE(m_err.find("コネクト失敗: 127.0.0.1:"), std::string::npos) << m_err;
}

TEST_F(CliMainUnitProcessTest, VerifyFailsWhenTheMainUnitStoredSomethingElse) {
    ASSERT_TRUE(StartSim("passthrough", "store-other:sys-tan0000.txt"));
    const std::string folder = m_toolDir.Path().string();
    const std::string book = (m_toolDir / "book.dat3").string();
    ASSERT_EQ(RunCli({"read-phonebook", "--folder", folder, "--save", book}), 0) << m_err;
    // The book is written back just as it was read, so a difference found by --verify can only
    // come from what the simulator stored.
    EXPECT_EQ(RunCli({"write-phonebook", "--folder", folder, "--blocks", "0", "--speed-dial", book,
                      "--verify"}),
              1)
        << m_err;
    // The main unit's value comes before the one from the file, as in diff. The differences go to
    // standard output, the verdict to standard error.
    EXPECT_NE(m_out.find("0000\t変更\t名前\tSTORED-OTHER\t"), std::string::npos) << m_out;
    EXPECT_NE(m_err.find("verify: the main unit holds something else"), std::string::npos) << m_err;
}

}  // namespace
