/*
 * Runs complete phone-book reads, phone-book writes and call-history reads of a CMainUnitLink
 * against a scripted peer on the loopback address. A test sets the peer's options, starts its
 * script, calls the link's blocking operation and joins the peer before it looks at what the peer
 * recorded. The data passes through work files in a temporary folder, which the tests write
 * beforehand or compare afterwards. Link and peer share a fake clock, so designed pauses cost no
 * real time, while the timeouts run in real seconds. Tables of rows cover failures, requests the
 * link must answer, and the pauses.
 */
#include "link/main_unit_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/cipher_library.h"
#include "link/keystream_cipher.h"
#include "main_unit_peer.h"
#include "phonebook/header_record.h"
#include "platform/text_encoding.h"
#include "support/fake_clock.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A recording port whose pumps can wait for the peer (to order a reset before the tool's
// next send).
class CHookedUiPort : public CRecordingUiPort {
  public:
    // The recording port does its own work first, so what it records does not depend on the hook.
    void PumpMessages(int maxCount) override {
        CRecordingUiPort::PumpMessages(maxCount);
        if (onPump) onPump();
    }
    std::function<void()> onPump;
};

// The keystream cipher with a hook in KeyCreate, the last step before the connection request.
class CHookedCipher : public CKeystreamCipher {
  public:
    // The call goes on only when the hook returns, which lets a test place an event of another
    // thread or socket exactly at this point of the exchange.
    CipherKeyHandle KeyCreate(CipherKeyArea& keyArea) override {
        if (onKeyCreate) onKeyCreate();
        return CKeystreamCipher::KeyCreate(keyArea);
    }
    std::function<void()> onKeyCreate;
};

// Expected texts are written here in UTF-8, while the work files hold CP932, so they are converted
// before a comparison.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

// The heading line that follows the header record, both in the files the tests write and in those
// a read leaves behind.
const std::string kSpeedDialColumns = Cp932("短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G");
const std::string kExtensionColumns = Cp932("収容位置,内線番号,内線名称,ヨミガナ");

// The last line gets its line end too, and an empty list gives an empty text.
std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A map is walked in key order, so the lines come out sorted. Speed-dial keys are padded with
// zeros, like "0500", and therefore sort as numbers.
std::vector<std::string> Values(const std::map<std::string, std::string>& lines) {
    std::vector<std::string> values;
    for (const auto& [key, line] : lines) values.push_back(line);
    return values;
}

class MainUnitLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The link finds its progress window by this caption. The handle is kept to pick out the
        // posts and to check which window owns a message.
        progress = ui.AddWindow(std::string(kCommProgressCaption));
        link.SetHost("127.0.0.1", peer.Port());
        link.SetListenPort(FreePort());
        link.SetWorkFolder(work.Path().string() + "/");
        link.SetPassword("1234");
        // Records the command line and starts nothing, so a test leaves the machine's own ARP
        // table alone.
        link.SetHelperStarter([this](const std::vector<std::string>& arguments) {
            helperCalls.push_back(arguments);
            return false;
        });
        // These are seconds of real time and kept short so that the failure rows end soon. The
        // trickling rows and the tests that measure elapsed time are tuned to these values, so a
        // change here means checking their gaps and bounds.
        LinkTimeouts timeouts;
        timeouts.connectionAnswerLine = 1;
        timeouts.firstFileStatus = 1;
        timeouts.authorisedFileStatus = 1;
        timeouts.fileBody = 2;
        timeouts.untimedLine = 2;
        timeouts.headerBlock = 3;
        timeouts.send = 2;
        timeouts.acceptConnection = 2;
        link.SetTimeouts(timeouts);
    }

    // The peer is told the link's listening port, because the main unit connects back to the tool
    // for the files.
    void StartPeer(CMainUnitPeer::Script script) { peer.Start(link.ListenPort(), script); }

    std::vector<long> PostedValues(unsigned message) {
        std::vector<long> values;
        for (const auto& post : ui.PostsTo(progress)) {
            if (post.message == message) values.push_back(post.argument);
        }
        return values;
    }

    // The body of a work file after its header record, which must carry the fake clock's time.
    std::string WorkBody(const std::string& name) {
        std::string bytes = ReadFileBytes(work / name);
        EXPECT_GE(bytes.size(), kFileHeaderSize) << name;
        // EXPECT_GE does not stop the function, and substr throws when its start lies beyond the
        // end of the text, so a file that is too short returns here.
        if (bytes.size() < kFileHeaderSize) return {};
        EXPECT_EQ(bytes.substr(0, kFileHeaderSize),
                  FormatFileHeaderRecord(clock.Now(), g_HeaderAnnotation));
        return bytes.substr(kFileHeaderSize);
    }

    // Every key made must have been destroyed, and none used that the cipher does not know. The
    // counts are also equal when no key was made, so this suits runs that fail before that step.
    void ExpectCleanEnd() {
        EXPECT_FALSE(link.AnySocketOpen());
        EXPECT_EQ(cipher.DestroyedCount(), cipher.CreatedCount());
        EXPECT_EQ(cipher.UnknownKeyCalls(), 0);
    }

    // Work files and block files of a phone book and the write selection of the given entries.
    void PrepareWrite(const std::vector<int>& selected) {
        WriteWorkFiles(speedDial, extensions);
        // Splits the speed-dial file into block files of 500 numbers, named after their first
        // number, from sys-tan0000.txt to sys-tan9500.txt.
        ASSERT_EQ(link.SplitSpeedDialFile(), 1);
        // The selection is a global that outlives the test, so marks of an earlier one must go
        // first. Entries 0 to 19 are the speed-dial blocks and entry 20 the extensions.
        std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
        for (int entry : selected) g_bWriteSel[entry] = 1;
    }

    // Work files of a phone book: 10000 speed-dial lines and the 36 extension positions.
    void WriteWorkFiles(std::vector<std::string>& speedDial, std::vector<std::string>& extensions) {
        // The names are raw CP932 bytes, and the empty fourth one brings in lines without a name.
        const char* names[] = {"\x87\x40\x8E\x52\x93\x63", "\x87\x8A\x8D\xB2\x93\xA1",
                               "\x81\x60\x97\xE9\x96\xD8", ""};
        // The fields repeat with different periods, so a line that lands in the wrong place does
        // not match. For n = 501 the line has number 0501, telephone 0300003507, the second name,
        // a reading ending in 1, then 101 (501 divides by 3), 06 (1 + 501 % 16) and 4 (501 % 7).
        for (int n = 0; n < 10000; ++n) {
            char line[96];
            std::snprintf(line, sizeof line, "%04d,03%08d,%s,\xB1\xB2%d,%d,%02d,%d", n, n * 7,
                          names[n % 4], n % 10, n % 3 == 0 ? 101 : 1 + n % 2, 1 + n % 16, n % 7);
            speedDial.push_back(line);
        }
        std::vector<int> positions;
        for (int p = 101; p <= 120; ++p) positions.push_back(p);
        for (int p = 301; p <= 312; ++p) positions.push_back(p);
        for (int p = 601; p <= 604; ++p) positions.push_back(p);
        // The extension number is the position plus 100, so position 101 has 201. The three ranges
        // give 20 + 12 + 4 = 36 lines.
        for (int p : positions) {
            extensions.push_back(std::to_string(p) + "," + std::to_string(p + 100) + "," +
                                 names[p % 4] + ",\xBA\xB3");
        }
        std::string header = FormatFileHeaderRecord(clock.Now(), g_HeaderAnnotation);
        WriteFileBytes(work / "sys-tan.txt",
                       header + kSpeedDialColumns + "\r\n" + JoinCrLf(speedDial));
        WriteFileBytes(work / "naisen.txt",
                       header + kExtensionColumns + "\r\n" + JoinCrLf(extensions));
    }

    // The order of these members matters: link and peer are built from the ones above them and, as
    // members are destroyed in reverse, are gone before the objects they use.
    CHookedUiPort ui;
    FakeClock clock;
    CHookedCipher cipher;
    // The peer enciphers with an object of its own, so the key counts of `cipher` are the link's
    // alone.
    CKeystreamCipher peerCipher;
    TempDir work;
    CMainUnitLink link{ui, clock, cipher};
    CMainUnitPeer peer{&peerCipher, clock};
    WindowHandle progress = 0;
    std::vector<std::vector<std::string>> helperCalls;
    std::vector<std::string> speedDial;  // the lines of the work files PrepareWrite wrote
    std::vector<std::string> extensions;
};

}  // namespace

TEST_F(MainUnitLinkTest, PhoneBookReadLeavesBothWorkFilesWithHeaderRecords) {
    StartPeer(CMainUnitPeer::DownloadScript);
    EXPECT_EQ(link.ReadPhoneBook(), 0);
    peer.Join();
    EXPECT_TRUE(peer.Problems().empty());
    EXPECT_TRUE(ui.Messages().empty());

    std::vector<std::string> speedDial = Values(peer.SpeedDialLines());
    speedDial.back() += ",";  // the last received line keeps its comma
    EXPECT_EQ(WorkBody("sys-tan.txt"), kSpeedDialColumns + "\r\n" + JoinCrLf(speedDial));
    // Looks for raw bytes in the file, independently of the peer's lines, so the check does not
    // rest on both sides having treated the characters alike.
    EXPECT_NE(WorkBody("sys-tan.txt").find("\x87\x8A\xB1\xB2\xB3"), std::string::npos);
    EXPECT_EQ(WorkBody("naisen.txt"),
              kExtensionColumns + "\r\n" + JoinCrLf(Values(peer.ExtensionLines())));

    // This is the list the link itself served to the peer. It names the extension file before the
    // speed-dial file, the order in which the files are then fetched.
    EXPECT_EQ(peer.ListDocument(),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n"
              "<NAISEN>127.0.0.1/naisen.txt</NAISEN>\r\n"
              "<SYS-TAN>127.0.0.1/sys-tan.txt</SYS-TAN>\r\n</root>\r\n");
    EXPECT_EQ(peer.CryptoKeyText().size(), 128u);
    EXPECT_EQ(link.DeviceType(), "QX/S");
    EXPECT_EQ(link.FirmwareVersion(), "5.00");
    EXPECT_EQ(link.Stage(), StageFiles);
    EXPECT_EQ(link.OwnAddressText(), "127.0.0.1");
    EXPECT_EQ(helperCalls, (std::vector<std::vector<std::string>>{{"arp", "-d", "127.0.0.1"}}));
    ExpectCleanEnd();
    // One key serves the whole exchange, including both files.
    EXPECT_EQ(cipher.CreatedCount(), 1);
}

// Each file takes two requests: one without credentials, which the peer answers with 401, and one
// that carries them. Even entries of the recorded list are therefore the first attempts and odd
// ones the second.
TEST_F(MainUnitLinkTest, EachFileIsAskedForAgainWithCredentialsThreeSecondsAfterThe401) {
    StartPeer(CMainUnitPeer::DownloadScript);
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    peer.Join();
    std::vector<PeerRequest> requests = peer.ToolRequests();
    ASSERT_EQ(requests.size(), 4u);
    const char* names[] = {"naisen.txt", "naisen.txt", "sys-tan.txt", "sys-tan.txt"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].path, names[i]);
        EXPECT_EQ(requests[i].authorization, i % 2 == 0 ? "" : "MTIzNA==");
    }
    // The times come from the shared fake clock, so the difference can be compared exactly and the
    // test does not wait three seconds.
    EXPECT_EQ(requests[1].atMilliseconds - requests[0].atMilliseconds, 3000);
    EXPECT_EQ(requests[3].atMilliseconds - requests[2].atMilliseconds, 3000);
}

// The files share the span from 5 to 99 evenly. Two files get 94 / 2 = 47 points each, so the
// first runs from 5 to 52 and the second from 52 to 99, and the end of the exchange sets 100.
TEST_F(MainUnitLinkTest, ProgressGoesFromZeroToHundredInOneStepPerFile) {
    StartPeer(CMainUnitPeer::DownloadScript);
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    peer.Join();
    EXPECT_EQ(PostedValues(WM_PRG_UPDATE), (std::vector<long>{0, 5, 5, 52, 100}));
    EXPECT_EQ(PostedValues(WM_PRG_STARTPOS), (std::vector<long>{5, 5, 5, 52, 52}));
    EXPECT_EQ(PostedValues(WM_PRG_ENDPOS), (std::vector<long>{52, 52, 52, 99, 99}));
    std::vector<long> ranges = PostedValues(WM_PRG_RANGE);
    ASSERT_EQ(ranges.size(), 5u);
    // The range begins at the largest 32-bit value and later becomes the document's size in bytes.
    // The steps count bytes as well, so the last one must equal the size of the last file.
    EXPECT_EQ(ranges[0], 2147483647);
    EXPECT_EQ(ranges[1], 2147483647);
    EXPECT_EQ(ranges[2], static_cast<long>(peer.Document("naisen.txt").size()));
    EXPECT_EQ(ranges[4], static_cast<long>(peer.Document("sys-tan.txt").size()));
    std::vector<long> steps = PostedValues(WM_PRG_STEP);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), ranges[4]);
}

TEST_F(MainUnitLinkTest, CallHistoryRead) {
    StartPeer(CMainUnitPeer::DownloadScript);
    EXPECT_EQ(link.ReadCallHistory(), 0);
    peer.Join();
    EXPECT_TRUE(ui.Messages().empty());
    std::string body = WorkBody("naityaklog.txt");
    EXPECT_EQ(body.rfind(Cp932("項番,発信日付,発信時刻,"), 0), 0u);
    EXPECT_NE(body.find("\r\n1,2026/12/01,09:15:00,09:15:20,201,"), std::string::npos);
    EXPECT_NE(body.find("\r\n2,2026/12/01,10:00:00,"), std::string::npos);
    // A history read must not fetch the phone book along with it.
    EXPECT_FALSE(std::filesystem::exists(work / "sys-tan.txt"));
    ExpectCleanEnd();
}

TEST_F(MainUnitLinkTest, WriteOfBlockZeroAloneServesItTwice) {
    PrepareWrite({0});
    // The split writes every block whatever the selection is, so the last block's file exists
    // although only block 0 is sent.
    ASSERT_TRUE(std::filesystem::exists(work / "sys-tan9500.txt"));

    StartPeer(CMainUnitPeer::UploadScript);
    EXPECT_EQ(link.WritePhoneBook(), 0);
    peer.Join();
    EXPECT_TRUE(peer.Problems().empty());
    EXPECT_TRUE(ui.Messages().empty());
    using Fetch = std::pair<std::string, int>;
    EXPECT_EQ(peer.Fetches(),
              (std::vector<Fetch>{
                  {"file_list.xml", 200}, {"sys-tan0000.txt", 200}, {"sys-tan0000.txt", 200}}));
    EXPECT_EQ(peer.ListDocument(),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n"
              "<SYS-TAN0000>127.0.0.1/sys-tan0000.txt</SYS-TAN0000>\r\n"
              "<SYS-TAN0000>127.0.0.1/sys-tan0000.txt</SYS-TAN0000>\r\n</root>\r\n");
    // The block listed twice counts as two files in the progress: 5 to 52 for the first and 52 to
    // 99 for the second.
    EXPECT_EQ(PostedValues(WM_PRG_UPDATE), (std::vector<long>{0, 5, 5, 52, 99, 100}));
    ExpectCleanEnd();
}

TEST_F(MainUnitLinkTest, WrittenBlocksAndExtensionsComeBackOnTheNextRead) {
    PrepareWrite({0, 19, 20});

    StartPeer(CMainUnitPeer::UploadScript);
    ASSERT_EQ(link.WritePhoneBook(), 0);
    peer.Join();
    using Fetch = std::pair<std::string, int>;
    // The last file of the list is the one that appears twice. Here that is naisen.txt, as the
    // extensions come after the blocks.
    EXPECT_EQ(peer.Fetches(), (std::vector<Fetch>{{"file_list.xml", 200},
                                                  {"sys-tan0000.txt", 200},
                                                  {"sys-tan9500.txt", 200},
                                                  {"naisen.txt", 200},
                                                  {"naisen.txt", 200}}));
    // The peer now holds the blocks 0 and 19 over its own three sample lines.
    std::vector<std::string> written(speedDial.begin(), speedDial.begin() + 500);
    // Blocks 0 and 19 cover the numbers 0000 to 0499 and 9500 to 9999, so 1,000 lines are expected
    // on the peer.
    written.insert(written.end(), speedDial.begin() + 9500, speedDial.end());
    EXPECT_EQ(Values(peer.SpeedDialLines()), written);
    EXPECT_EQ(Values(peer.ExtensionLines()), extensions);

    // Without the earlier work files, what is compared below can only come from the second
    // transfer.
    std::filesystem::remove(work / "sys-tan.txt");
    std::filesystem::remove(work / "naisen.txt");
    StartPeer(CMainUnitPeer::DownloadScript);
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    peer.Join();
    EXPECT_TRUE(peer.Problems().empty());
    written.back() += ",";
    EXPECT_EQ(WorkBody("sys-tan.txt"), kSpeedDialColumns + "\r\n" + JoinCrLf(written));
    EXPECT_EQ(WorkBody("naisen.txt"), kExtensionColumns + "\r\n" + JoinCrLf(extensions));
    // The write and the read each made a key of their own.
    EXPECT_EQ(cipher.CreatedCount(), 2);
    ExpectCleanEnd();
}

TEST_F(MainUnitLinkTest, PassThroughCipherReadWithTheProductionConstructor) {
    // A peer without a cipher speaks the plain exchange, which matches a link constructed without
    // one.
    CMainUnitPeer plainPeer(nullptr, clock);
    CMainUnitLink plainLink(ui, clock);
    plainLink.SetHost("127.0.0.1", plainPeer.Port());
    plainLink.SetListenPort(FreePort());
    // The folder is given without the closing slash that the fixture adds, so both forms are
    // covered.
    plainLink.SetWorkFolder(work.Path().string());
    plainLink.SetPassword("1234");
    plainLink.SetHelperStarter([](const std::vector<std::string>&) { return false; });
    plainPeer.Start(plainLink.ListenPort(), CMainUnitPeer::DownloadScript);
    EXPECT_EQ(plainLink.ReadPhoneBook(), 0);
    plainPeer.Join();
    EXPECT_TRUE(plainPeer.Problems().empty());
    EXPECT_NE(WorkBody("naisen.txt").find("\x87\x8A\x91\x8D\x96\xB1"), std::string::npos);
    EXPECT_FALSE(plainLink.AnySocketOpen());
}

namespace {

// Holds every free descriptor below a lowered limit, so that no socket can be created.
class CDescriptorExhaustion {
  public:
    CDescriptorExhaustion() {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        // Only the soft limit goes down. The hard limit stays, so the destructor may raise the
        // soft one again without privileges, and the low value keeps the loop below short.
        lowered.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            // open returns the lowest free number, so the loop also fills gaps and ends when no
            // descriptor below the limit is left.
            int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) break;
            m_fds.push_back(fd);
        }
    }
    ~CDescriptorExhaustion() {
        for (int fd : m_fds) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

  private:
    rlimit m_saved{};
    std::vector<int> m_fds;
};

}  // namespace

// Declared ahead because a row's arrange step takes the fixture, while the fixture takes the row
// as its parameter.
class MainUnitLinkFailureTest;

namespace {

// Trailing members may be left out of a row and then take the defaults below: the download script,
// a phone-book read and a started peer.
struct FailureRow {
    const char* name;
    std::string message;  // empty: no message
    std::function<void(MainUnitLinkFailureTest&)> arrange;
    CMainUnitPeer::Script script = CMainUnitPeer::DownloadScript;
    bool callHistory = false;
    bool toolConnects = true;  // false: the peer is not started
};

// GoogleTest finds this function by the argument's type. Without it a failing row would be printed
// as raw bytes instead of its name.
void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

// A script that fetches the file list and then lets the given steps answer the tool.
CMainUnitPeer::Script AfterFileList(std::function<void(CPeerSession&)> steps) {
    // The steps are captured by value, as the script runs later on the peer's thread. They are
    // skipped when the link does not serve the file list with status 200.
    return [steps](CPeerSession& session) {
        if (session.Fetch("file_list.xml").status == 200) steps(session);
    };
}

// Keeps the peer's side open until the link closes, so that the link's own limit ends the exchange
// and not a lost connection.
void WaitForClose(CPeerSession& session) { WaitForClose(session.Socket()); }

}  // namespace

// The rows' lambdas stand outside the class and cannot reach the protected members of the base
// fixture, hence the public accessors. Sockets a row needs for the whole test are held here as
// well.
class MainUnitLinkFailureTest : public MainUnitLinkTest,
                                public ::testing::WithParamInterface<FailureRow> {
  public:
    // The fixture's members for the rows' arrange steps.
    CMainUnitPeer& Peer() { return peer; }
    CMainUnitLink& Link() { return link; }
    CHookedUiPort& Ui() { return ui; }
    CHookedCipher& Cipher() { return cipher; }
    const TempDir& Work() { return work; }
    // Keeps a port taken for the bind failure.
    std::unique_ptr<CTcpSocket> portHolder;
    FakeClock clockForHelpers;
};

TEST_P(MainUnitLinkFailureTest, EndsWithItsMessageAndNothingLeftOpen) {
    const FailureRow& row = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour checks open a pipe to test memory at every virtual call, which
    // fails while the descriptors are exhausted; the row runs in the plain build.
    if (std::string(row.name) == "socket_create") GTEST_SKIP() << "needs free descriptors";
#endif
    // Both work files get known contents before the transfer, so the last check can tell an
    // untouched file from a rewritten or deleted one.
    std::string before = "previous work file";
    WriteFileBytes(work / "naisen.txt", before);
    WriteFileBytes(work / "naityaklog.txt", before);
    std::unique_ptr<CDescriptorExhaustion> exhaustion;
    // The row's settings must be in place before the peer starts. The descriptors are used up
    // last, directly before the operation, because the steps before it may still need some.
    if (row.arrange) row.arrange(*this);
    if (row.toolConnects) StartPeer(row.script);
    if (std::string(row.name) == "socket_create") {
        exhaustion = std::make_unique<CDescriptorExhaustion>();
    }

    int result = row.callHistory ? link.ReadCallHistory() : link.ReadPhoneBook();
    // The descriptors are given back at once, since the checks below have to open files again.
    exhaustion.reset();
    peer.Join();

    EXPECT_EQ(result, -1);
    auto messages = ui.Messages();
    if (row.message.empty()) {
        EXPECT_TRUE(messages.empty()) << messages.front().text;
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, row.message);
        EXPECT_EQ(messages[0].caption, "エラー");
        EXPECT_EQ(messages[0].style, MessageStyle::Error);
        // The socket layer's own messages have no owner; the link's belong to the progress window.
        EXPECT_EQ(messages[0].owner, std::string(row.name) == "bind" ? 0 : progress);
    }
    ExpectCleanEnd();
    // Rows that fail before the key is made count 0 and the others 1; a second key would mean that
    // the link had begun again.
    EXPECT_LE(cipher.CreatedCount(), 1);
    // A failed download leaves the earlier work file exactly as it was.
    EXPECT_EQ(ReadFileBytes(work / (row.callHistory ? "naityaklog.txt" : "naisen.txt")), before);
}

namespace {

using Fault = CMainUnitPeer::Fault;
using FailureTest = MainUnitLinkFailureTest;

void SetFault(FailureTest& t, Fault fault) { t.Peer().options.fault = fault; }

// The rows follow the exchange: socket and connection, request, the main unit's answer and its
// checks, the connection back, and the files. An empty message means that the transfer must fail
// without a dialog. The descriptor shortage of the first row is arranged in the test body, which
// picks that row by name.
const FailureRow kFailureRows[] = {
    {"socket_create", "ソケット作成失敗", nullptr, nullptr, false, false},
    {"host_too_long", "コネクト失敗",
     [](FailureTest& t) { t.Link().SetHost(std::string(46, '1'), t.Peer().Port()); }, nullptr,
     false, false},
    {"connection_refused", "コネクト失敗",
     [](FailureTest& t) { t.Link().SetHost("127.0.0.1", FreePort()); }, nullptr, false, false},
    {"bind", "\nバインドに失敗しました。\nerr:98",
     [](FailureTest& t) {
         // Takes a port that the system chooses and gives the same one to the link, whose own bind
         // then fails with Linux error 98, address already in use. The holder belongs to the
         // fixture, because the port would be free again if the socket ended with this lambda.
         t.portHolder = std::make_unique<CTcpSocket>(t.Ui(), t.clockForHelpers);
         t.portHolder->Create(kSocketTypeStream);
         t.portHolder->BindListen({0, 1});
         t.Link().SetListenPort(t.portHolder->LocalPort());
     }},
    {"request_not_sent", "送信が正常に終了しませんでした",
     [](FailureTest& t) {
         // The peer resets once the tool is connected and about to send its request.
         SetFault(t, Fault::ResetBeforeRequest);
         // Two signals put the threads in order: `go` tells the peer to reset now, and `done`
         // tells the link's side that the reset has happened. They are held by shared pointers
         // because std::function needs a copyable lambda and a promise cannot be copied.
         auto go = std::make_shared<std::promise<void>>();
         t.Peer().options.resetWhen = go->get_future().share();
         auto done = std::make_shared<std::shared_future<void>>(t.Peer().resetDone.get_future());
         // Holds the link just before its request until the reset is done. The limit of ten
         // seconds keeps a lost signal from hanging the test.
         t.Cipher().onKeyCreate = [go, done] {
             go->set_value();
             done->wait_for(10s);
         };
     }},
    {"no_status_line_in_time", "主装置との接続がタイムアウトしました。",
     [](FailureTest& t) { SetFault(t, Fault::Silent); }},
    {"closed_before_status_line", "主装置からの装置データの受信に失敗しました。",
     [](FailureTest& t) { SetFault(t, Fault::Close); }},
    {"status_line_unreadable", "主装置種別エラー発生",
     [](FailureTest& t) { t.Peer().options.statusLine = "HTTP/1.1 200"; }},
    {"busy", "主装置使用中です。",
     [](FailureTest& t) { t.Peer().options.statusLine = "HTTP/1.1 404 Not Found"; }},
    {"other_status", "データ受信に失敗しました。",
     [](FailureTest& t) { t.Peer().options.statusLine = "HTTP/1.1 503 Service Unavailable"; }},
    {"answer_file_not_created", "受信データファイルの作成に失敗しました。",
     [](FailureTest& t) { WriteFileBytes(t.Work() / "QXU_S", "a file where the folder belongs"); }},
    {"body_line_too_slow", "主装置との接続がタイムアウトしました。",
     [](FailureTest& t) {
         // Without a Content-Length the link is not told how much body to expect, so it is still
         // waiting for more when the peer stalls.
         t.Peer().options.contentLength = false;
         SetFault(t, Fault::StallInBody);
     }},
    {"answer_not_xml", "受信ファイルの読み込みに失敗しました。",
     [](FailureTest& t) { t.Peer().options.connectionBody = "this is <not xml"; }},
    {"device_type", "主装置種別エラー発生",
     [](FailureTest& t) { t.Peer().options.deviceType = "qx/s"; }},
    {"firmware", "バージョンエラー発生", [](FailureTest& t) { t.Peer().options.firmware = "0.99"; },
     CMainUnitPeer::DownloadScript, true},
    {"password", "パスワードエラーです。",
     [](FailureTest& t) { t.Peer().options.password = "9999"; }},
    {"no_password_element", "パスワードエラーです。",
     [](FailureTest& t) { t.Peer().options.passwordElement = false; }},
    {"no_connection_back", "", [](FailureTest& t) { SetFault(t, Fault::NoConnectBack); }},
    {"file_request_not_sent", "送信が正常に終了しませんでした",
     [](FailureTest& t) {
         // Each pump gives the reset up to 10 ms to happen before the link's next send. Once it is
         // done, the future is ready and later pumps pass without waiting.
         auto done = std::make_shared<std::shared_future<void>>(t.Peer().resetDone.get_future());
         t.Ui().onPump = [done] { done->wait_for(10ms); };
     },
     AfterFileList([](CPeerSession& s) { s.Reset(); })},
    {"file_status_line_in_time", "主装置との接続がタイムアウトしました。", nullptr,
     AfterFileList(WaitForClose)},
    {"authorised_status_line_in_time", "主装置との接続がタイムアウトしました。", nullptr,
     AfterFileList([](CPeerSession& s) {
         // The 401 makes the link repeat its request with credentials. The peer then stays silent,
         // so it is the wait for the second status line that runs out.
         PeerRequest request;
         if (s.ReadToolRequest(request)) s.Answer(401, "");
         WaitForClose(s);
     })},
    {"file_forbidden", "", nullptr,
     AfterFileList([](CPeerSession& s) { s.ServeDownload(403, 200); })},
    {"file_answer_without_length", "", nullptr, AfterFileList([](CPeerSession& s) {
         // The second answer is good XML with status 200 but lacks its length, and the link must
         // give up on that account.
         PeerRequest request;
         if (s.ReadToolRequest(request)) s.Answer(401, "");
         if (s.ReadToolRequest(request)) s.Answer(200, "<root><naisen>1</naisen></root>", false);
         WaitForClose(s);
     })},
    {"file_body_cut_short", "", nullptr, AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (s.ReadToolRequest(request)) s.Answer(401, "");
         if (s.ReadToolRequest(request)) {
             // Announces 5,000 bytes and sends 39. The script then ends instead of waiting for the
             // link to close, so the body stops early.
             std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n";
             s.Socket().SendLine(head);
             std::string part = "<root><naisen>101,101,,</naisen></root>";
             s.Socket().SendBulk(part.data(), static_cast<int>(part.size()), 0);
         }
     })},
    {"file_length_too_large", "", nullptr, AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (s.ReadToolRequest(request)) s.Answer(401, "");
         if (s.ReadToolRequest(request)) {
             // No body follows. The row expects no timeout message, which shows that the link
             // refuses the announced length itself and does not wait for the data.
             s.Socket().SendLine("HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n");
         }
         WaitForClose(s);
     })},
    {"file_not_xml", "", nullptr, AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (s.ReadToolRequest(request)) s.Answer(401, "");
         if (s.ReadToolRequest(request)) s.Answer(200, "<root><naisen>");
         WaitForClose(s);
     })},
    // Peers that try to hold the tool: every line, header block and body has a limit as a whole
    // (line 1 s in the connection answer, 2 s elsewhere; header block 3 s in these tests).
    {"connection_status_line_trickled", "主装置との接続がタイムアウトしました。",
     [](FailureTest& t) { t.Peer().options.trickleGap = 150ms; }},
    {"connection_answer_header_lines_without_end", "主装置からの装置データの受信に失敗しました。",
     [](FailureTest& t) { t.Peer().options.extraHeaderLines = 101; }},
    {"connection_body_lines_trickled", "主装置との接続がタイムアウトしました。",
     [](FailureTest& t) {
         t.Peer().options.contentLength = false;
         std::string body = "<root>\r\n";
         // At 15 ms a byte, a pad line of 8 bytes takes 120 ms and the 80 of them 9.6 s, well past
         // the 3 s allowed for the block.
         for (int n = 0; n < 80; ++n) body += "<pad/>\r\n";
         t.Peer().options.connectionBody = body + "</root>\r\n";
         // Each line within the line limit, the body not within the block's.
         t.Peer().options.trickleGap = 15ms;
     }},
    {"file_header_line_trickled", "主装置との接続がタイムアウトしました。", nullptr,
     AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (!s.ReadToolRequest(request)) return;
         s.Socket().SendLine("HTTP/1.1 401 Unauthorized");
         s.SendTrickled("X-Pad: " + std::string(200, 'a') + "\r\n\r\n", 100ms);
     })},
    {"file_header_lines_trickled_whole", "主装置との接続がタイムアウトしました。", nullptr,
     AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (!s.ReadToolRequest(request)) return;
         std::string status = "HTTP/1.1 401 Unauthorized\r\n";
         s.Socket().Send(status.data(), static_cast<int>(status.size()));
         // The lines arrive whole and 200 ms apart, so none breaks the line limit, but 60 of them
         // would take 12 s and the header block has 3 s. A failed send means that the link has
         // closed, and the loop stops.
         for (int n = 0; n < 60; ++n) {
             std::string line = "X-Pad: " + std::to_string(n) + "\r\n";
             if (s.Socket().Send(line.data(), static_cast<int>(line.size())) <= 0) return;
             std::this_thread::sleep_for(200ms);
         }
     })},
    {"file_header_lines_without_end", "", nullptr, AfterFileList([](CPeerSession& s) {
         PeerRequest request;
         if (!s.ReadToolRequest(request)) return;
         std::string head = "HTTP/1.1 401 Unauthorized\r\n";
         // The lines go out together, so no time limit is involved: it is their number that ends
         // the transfer, and without a message.
         for (int n = 0; n < 101; ++n) head += "X-Pad: " + std::to_string(n) + "\r\n";
         s.Socket().SendLine(head);
         WaitForClose(s);
     })},
    {"request_line_trickled", "", nullptr,
     [](CPeerSession& s) {
         // Here the peer is slow with its own request, so the script does not go through
         // AfterFileList. The first line has 29 bytes with its line end and would take 4.35 s at
         // 150 ms a byte, against a limit of 2 s.
         s.SendTrickled("GET /file_list.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 150ms);
     }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(FailureTable, MainUnitLinkFailureTest, ::testing::ValuesIn(kFailureRows),
                         [](const ::testing::TestParamInfo<FailureRow>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and consist of letters, digits and underscores. The test
                             // body compares "socket_create" and "bind", so renaming those rows
                             // means changing it too.
                             return std::string(info.param.name);
                         });

namespace {

// In these rows the link is the server: the peer connects back and asks, and the row gives the
// status the link must answer with.
struct ServiceRow {
    const char* name;
    std::string requestLine;
    std::string credential;
    bool credentialFirst;  // the first request already carries it
    int status;            // the final answer
};

void PrintTo(const ServiceRow& row, std::ostream* out) { *out << row.name; }

// Methods other than GET get 501, names that are not on offer 404, a data file asked for before
// the list 403, and a missing or wrong password 401. The last two rows show what is tolerated: the
// colon may stand elsewhere in the credential, and the file name may be in capitals.
const ServiceRow kServiceRows[] = {
    {"post", "POST /file_list.xml HTTP/1.1", ":1234", false, 501},
    {"head", "HEAD /file_list.xml HTTP/1.1", ":1234", false, 501},
    {"call_history_not_served", "GET /naityaklog.txt HTTP/1.1", ":1234", false, 404},
    {"unknown_name", "GET /secret.txt HTTP/1.1", ":1234", false, 404},
    {"path_outside_the_folder", "GET /../naisen.txt HTTP/1.1", ":1234", false, 404},
    {"data_file_before_the_list", "GET /sys-tan0000.txt HTTP/1.1", ":1234", false, 403},
    {"wrong_password", "GET /file_list.xml HTTP/1.1", ":9999", false, 401},
    {"no_credential_either_time", "GET /file_list.xml HTTP/1.1", "", false, 401},
    {"colon_anywhere", "GET /file_list.xml HTTP/1.1", "12:34", false, 200},
    {"credentials_on_the_first_request", "GET /FILE_LIST.XML HTTP/1.1", ":1234", true, 200},
};

}  // namespace

class MainUnitLinkServiceTest : public MainUnitLinkTest,
                                public ::testing::WithParamInterface<ServiceRow> {};

TEST_P(MainUnitLinkServiceTest, AnswersTheMainUnitsRequest) {
    const ServiceRow& row = GetParam();
    // Block 0 is really on offer, so the 403 for sys-tan0000.txt comes from asking too early and
    // not from a missing file.
    PrepareWrite({0});

    // Written on the peer's thread and read here after Join. The starting value of -1 is no HTTP
    // status, so a script that got no answer cannot pass for a right one.
    auto status = std::make_shared<int>(-1);
    StartPeer([row, status](CPeerSession& session) {
        if (row.credentialFirst) {
            if (session.Request(row.requestLine, row.credential)) {
                *status = session.ReadResponse().status;
            }
        } else {
            *status = session.Ask(row.requestLine, row.credential).status;
        }
    });
    // Every refusal ends the transfer; a served request is followed by the peer's close.
    EXPECT_EQ(link.WritePhoneBook(), -1);
    peer.Join();
    EXPECT_EQ(*status, row.status);
    EXPECT_TRUE(ui.Messages().empty());
    ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(ServiceTable, MainUnitLinkServiceTest, ::testing::ValuesIn(kServiceRows),
                         [](const ::testing::TestParamInfo<ServiceRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainUnitLinkTest, APeerTricklingAHeaderLineIsCutOffAtTheLineLimit) {
    // 200 bytes 100 ms apart: every byte is in time, the line as a whole (2 s) is not.
    StartPeer(AfterFileList([](CPeerSession& s) {
        PeerRequest request;
        if (!s.ReadToolRequest(request)) return;
        s.Socket().SendLine("HTTP/1.1 401 Unauthorized");
        s.SendTrickled("X-Pad: " + std::string(200, 'a') + "\r\n\r\n", 100ms);
    }));
    // Measured on the real clock, since the fake one would not show how long the link waited.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    auto took = std::chrono::steady_clock::now() - start;
    peer.Join();
    EXPECT_GE(took, 2s);
    // The trickled line would take over 20 s to arrive in full, so ending within 6 s shows that
    // the link did not wait for it.
    EXPECT_LT(took, 6s);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "主装置との接続がタイムアウトしました。");
    ExpectCleanEnd();
    // ExpectCleanEnd would also accept a run without a key; this makes sure that one was made and
    // destroyed.
    EXPECT_EQ(cipher.DestroyedCount(), 1);
}

namespace {

// A connection to the tool's listening port from another local address (127.0.0.2), as a
// stranger on the network would make it. The handle; -1 when it could not be made.
int ConnectFromStranger(int port) {
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Binding before connecting fixes the source address. The source port stays 0, so the system
    // chooses it. The caller owns the returned handle and has to close it.
    if (bind(handle, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(handle, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

}  // namespace

TEST_F(MainUnitLinkTest, AStrangerConnectingFirstIsTurnedAwayAndTheReadGoesOn) {
    // The stranger connects as soon as the tool listens, before the main unit can, and asks
    // for the file list as the main unit would.
    int stranger = -1;
    cipher.onKeyCreate = [&] {
        stranger = ConnectFromStranger(link.ListenPort());
        std::string request = "GET /file_list.xml HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The link may have closed the connection already. MSG_NOSIGNAL turns the broken pipe into
        // an error return instead of a signal that would end the test process.
        if (stranger >= 0) send(stranger, request.data(), request.size(), MSG_NOSIGNAL);
    };
    StartPeer(CMainUnitPeer::DownloadScript);
    EXPECT_EQ(link.ReadPhoneBook(), 0);
    peer.Join();
    ASSERT_GE(stranger, 0);
    EXPECT_TRUE(peer.Problems().empty());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(WorkBody("naisen.txt").empty());
    // The stranger was closed without a byte of answer.
    char byte = 0;
    // recv gives 0 after an orderly close and -1 after a reset, and both are accepted. A single
    // byte of answer would give 1.
    EXPECT_LE(recv(stranger, &byte, 1, 0), 0);
    close(stranger);
    ExpectCleanEnd();
}

TEST_F(MainUnitLinkTest, OnlyStrangersConnectingEndsTheWaitAtItsLimit) {
    std::vector<int> strangers;
    cipher.onKeyCreate = [&] {
        for (int n = 0; n < 3; ++n) strangers.push_back(ConnectFromStranger(link.ListenPort()));
    };
    // The real peer does not connect back either, so the link has nobody but strangers to accept.
    peer.options.fault = CMainUnitPeer::Fault::NoConnectBack;
    StartPeer(CMainUnitPeer::DownloadScript);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    auto took = std::chrono::steady_clock::now() - start;
    peer.Join();
    EXPECT_GE(took, 2s);  // the whole accept wait of the test's 2 s, not cut short by a stranger
    EXPECT_TRUE(ui.Messages().empty());
    for (int handle : strangers) {
        char byte = 0;
        EXPECT_LE(recv(handle, &byte, 1, 0), 0);
        close(handle);
    }
    ExpectCleanEnd();
}

namespace {

// The designed pauses of one exchange, in order: `times` pauses of `ms` milliseconds each.
struct Pause {
    int ms;
    int times;
};

// The steps of an exchange and their pauses.
const std::vector<Pause> kConnectionBody = {{1000, 1}};  // before the body of connection.xml
// The pauses of one served file add up to 3,000 + 30 * 250 + 30 * 200 = 16,500 ms, which pass on
// the fake clock.
const std::vector<Pause> kServeFile = {{3000, 1}, {250, 30}, {200, 30}};   // one file served
// Fetching a file pauses for 14,000 ms in all. A phone-book read thus comes to 1,000 + 16,500 + 2
// * 14,000 + 2,000 = 47,500 ms.
const std::vector<Pause> kFetchFile = {{3000, 1}, {1000, 10}, {1000, 1}};  // one file fetched
const std::vector<Pause> kDownloadEnd = {{200, 10}};
const std::vector<Pause> kUploadEnd = {{5000, 1}};

struct PauseRow {
    const char* name;
    std::function<int(CMainUnitLink&)> operation;
    std::vector<int> writeSelection;  // empty: a download
    std::vector<std::vector<Pause>> steps;
};

void PrintTo(const PauseRow& row, std::ostream* out) { *out << row.name; }

// The rows copy the pause lists above, which must therefore stay defined before this table:
// objects of one source file are initialised in the order of their definition.
const PauseRow kPauseRows[] = {
    {"phone_book_read",
     [](CMainUnitLink& link) { return link.ReadPhoneBook(); },
     {},
     {kConnectionBody, kServeFile, kFetchFile, kFetchFile, kDownloadEnd}},
    {"write_of_one_block",  // file_list.xml, then the block twice (the list repeats it)
     [](CMainUnitLink& link) { return link.WritePhoneBook(); },
     {7},
     {kConnectionBody, kServeFile, kServeFile, kServeFile, kUploadEnd}},
    {"call_history_read",
     [](CMainUnitLink& link) { return link.ReadCallHistory(); },
     {},
     {kConnectionBody, kServeFile, kFetchFile, kDownloadEnd}},
};

}  // namespace

class MainUnitLinkPauseTest : public MainUnitLinkTest,
                              public ::testing::WithParamInterface<PauseRow> {};

TEST_P(MainUnitLinkPauseTest, MakesExactlyTheDesignedPausesInOrder) {
    const PauseRow& row = GetParam();
    // The write selection decides the direction; an upload needs its work files and block files
    // ready before the transfer starts.
    bool upload = !row.writeSelection.empty();
    if (upload) {
        PrepareWrite(row.writeSelection);
    }
    int slept = clock.SleepCount();  // only the exchange's own pauses count
    StartPeer(upload ? CMainUnitPeer::UploadScript : CMainUnitPeer::DownloadScript);
    ASSERT_EQ(row.operation(link), 0);
    peer.Join();

    std::vector<std::chrono::milliseconds> expected;
    for (const auto& step : row.steps) {
        for (const Pause& pause : step) {
            expected.insert(expected.end(), static_cast<std::size_t>(pause.times),
                            std::chrono::milliseconds(pause.ms));
        }
    }
    std::vector<std::chrono::milliseconds> pauses = clock.Sleeps();
    pauses.erase(pauses.begin(), pauses.begin() + slept);
    // The whole sequences are compared, so an extra, missing or misplaced pause fails as well as
    // one of the wrong length.
    EXPECT_EQ(pauses, expected);
}

INSTANTIATE_TEST_SUITE_P(PauseTable, MainUnitLinkPauseTest, ::testing::ValuesIn(kPauseRows),
                         [](const ::testing::TestParamInfo<PauseRow>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A link of the fixture's kind (same listening port, work folder, password) that enciphers
// with the given cipher and talks to a peer on the given port.
std::unique_ptr<CMainUnitLink> LinkWithCipher(CHookedUiPort& ui, FakeClock& clock, CCipher& cipher,
                                              const CMainUnitLink& like, int peerPort) {
    // The new link works with the caller's port, clock and cipher, which have to outlive it.
    auto link = std::make_unique<CMainUnitLink>(ui, clock, cipher);
    link->SetHost("127.0.0.1", peerPort);
    link->SetListenPort(like.ListenPort());
    link->SetWorkFolder(like.WorkFolder());
    link->SetPassword("1234");
    link->SetHelperStarter([](const std::vector<std::string>&) { return false; });
    return link;
}

std::unique_ptr<CCipherLibrary> KeystreamLibrary() {
    std::string error;
    // A failed load gives a null pointer and its reason in `error`. EXPECT_TRUE reports that but
    // goes on, so callers must check the result before they use it.
    std::unique_ptr<CCipherLibrary> library =
        CCipherLibrary::Load(VORNEX_KEYSTREAM_CIPHER_LIBRARY, error);
    EXPECT_TRUE(library) << error;
    return library;
}

}  // namespace

TEST_F(MainUnitLinkTest, ReadAndWriteThroughTheKeystreamCipherLibrary) {
    std::unique_ptr<CCipherLibrary> library = KeystreamLibrary();
    ASSERT_TRUE(library);
    // The fixture's own link only lends its settings here and makes no transfer. The library is
    // declared before this link and so is destroyed after it.
    auto pluginLink = LinkWithCipher(ui, clock, *library, link, peer.Port());

    peer.Start(pluginLink->ListenPort(), CMainUnitPeer::DownloadScript);
    ASSERT_EQ(pluginLink->ReadPhoneBook(), 0);
    peer.Join();
    EXPECT_TRUE(peer.Problems().empty());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_NE(WorkBody("naisen.txt").find("\x87\x8A\x91\x8D\x96\xB1"), std::string::npos);

    PrepareWrite({1});
    peer.Start(pluginLink->ListenPort(), CMainUnitPeer::UploadScript);
    ASSERT_EQ(pluginLink->WritePhoneBook(), 0);
    peer.Join();
    EXPECT_TRUE(peer.Problems().empty());
    // Block 1 begins at number 0500, so the first line of the block shows that it arrived and was
    // deciphered correctly.
    EXPECT_EQ(peer.SpeedDialLines().at("0500"), speedDial[500]);
    EXPECT_FALSE(pluginLink->AnySocketOpen());
}

TEST_F(MainUnitLinkTest, APeerOfAnotherCipherIsNotUnderstood) {
    // The tool enciphers with the library, the peer expects the plain exchange.
    std::unique_ptr<CCipherLibrary> library = KeystreamLibrary();
    ASSERT_TRUE(library);
    CMainUnitPeer plainPeer(nullptr, clock);
    auto pluginLink = LinkWithCipher(ui, clock, *library, link, plainPeer.Port());
    plainPeer.Start(pluginLink->ListenPort(), CMainUnitPeer::DownloadScript);
    // The test asks only that the read fails and leaves no socket open; it does not settle which
    // step notices the mismatch.
    EXPECT_EQ(pluginLink->ReadPhoneBook(), -1);
    plainPeer.Join();
    EXPECT_FALSE(pluginLink->AnySocketOpen());
}
