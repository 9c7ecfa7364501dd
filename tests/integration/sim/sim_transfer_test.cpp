// Whole transfers between the tool's link and the simulated main unit on loopback.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/base64.h"
#include "link/file_list.h"
#include "link/keystream_cipher.h"
#include "phonebook/header_record.h"
#include "platform/text_encoding.h"
#include "sim_transfer_fixture.h"

namespace {

// Runs complete reads and writes between a link and a simulator in one process, then compares the
// work folders of both sides and the unit's session reports. A write test reads first, edits the
// work files, splits the speed dial file, selects entries and writes. The split must follow the
// edits, because the unit fetches block files such as sys-tan0000.txt, not sys-tan.txt. Entries 0
// to 19 select blocks of 500 numbers and entry 20 selects naisen.txt; the selection is global, so
// it is cleared before each use.
void SelectForWrite(std::initializer_list<int> entries) {
    std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
    for (int entry : entries) g_bWriteSel[entry] = 1;
}

bool Contains(const std::string& bytes, std::string_view part) {
    return bytes.find(part) != std::string::npos;
}

class SimTransfer : public SimTransferTest {};

TEST_F(SimTransfer, PhoneBookReadLeavesTheSampleDataBehindAHeaderRecord) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());

    for (const char* name : {"naisen.txt", "sys-tan.txt"}) {
        std::string bytes = ReadFileBytes(m_toolDir / name);
        ASSERT_TRUE(HasFileHeaderRecord(bytes)) << name;
        EXPECT_EQ(bytes.substr(0, 12), "202612140930") << name;  // the fake clock's time
        // The header record ends with its own line end, so the first data line starts on a fresh
        // line.
        EXPECT_EQ(bytes.substr(kFileHeaderSize - 2, 2), "\r\n") << name;
        std::vector<std::string> received = DataLines(m_toolDir / name);
        EXPECT_TRUE(SameLines(received, DataLines(m_simDir / name))) << name;
    }
    EXPECT_EQ(DataLines(m_toolDir / "sys-tan.txt").size(), 10000u);
    EXPECT_EQ(DataLines(m_toolDir / "naisen.txt").size(), 36u);
    std::string speedDial = ReadFileBytes(m_toolDir / "sys-tan.txt");
    // CP932 bytes of characters that the basic JIS set lacks; finding them raw shows that no
    // conversion damaged the text.
    EXPECT_TRUE(Contains(speedDial, "\x87\x40"));  // ①
    EXPECT_TRUE(Contains(speedDial, "\x87\x8A"));  // ㈱

    // Two files: 0, 5, then the first file from 5 to 52, the second from 52 to 99, then 100.
    EXPECT_EQ(PostedValues(WM_PRG_UPDATE), (std::vector<long>{0, 5, 5, 52, 100}));
    // The range from 5 to 99 is shared equally, 47 for each file: 5 + 47 = 52 and 52 + 47 = 99.
    EXPECT_EQ(PostedValues(WM_PRG_STARTPOS), (std::vector<long>{5, 5, 5, 52, 52}));
    EXPECT_EQ(PostedValues(WM_PRG_ENDPOS), (std::vector<long>{52, 52, 52, 99, 99}));
    EXPECT_FALSE(link->AnySocketOpen());

    // The unit's thread may still be finishing, so the reports are read only after its session has
    // ended.
    WaitForSessions(1);
    SimSessionReport report = m_sim->Reports().at(0);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.transferType, "DOWNLOAD");
    // Fetched files went from the tool to the unit, served files the other way. Even in a read the
    // unit first fetches the list of wanted files from the tool.
    EXPECT_EQ(report.fetched, (std::vector<std::string>{"file_list.xml"}));
    EXPECT_EQ(report.served, (std::vector<std::string>{"naisen.txt", "sys-tan.txt"}));
    // Each file is asked for first without credentials (401), then with them.
    EXPECT_EQ(report.answers,
              (std::vector<std::string>{"GET naisen.txt 401", "GET naisen.txt 200",
                                        "GET sys-tan.txt 401", "GET sys-tan.txt 200"}));
}

TEST_F(SimTransfer, CallHistoryReadLeavesTheHistoryBehindAHeaderRecord) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(link->ReadCallHistory(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
    std::string bytes = ReadFileBytes(m_toolDir / "naityaklog.txt");
    ASSERT_TRUE(HasFileHeaderRecord(bytes));
    std::vector<std::string> lines = DataLines(m_toolDir / "naityaklog.txt");
    EXPECT_EQ(lines.size(), 120u);
    EXPECT_EQ(lines, DataLines(m_simDir / "naityaklog.txt"));
    // A single file takes the whole range, so the intermediate 52 of the phone book read does not
    // appear.
    EXPECT_EQ(PostedValues(WM_PRG_UPDATE), (std::vector<long>{0, 5, 5, 100}));
}

TEST_F(SimTransfer, WriteOfBlockZeroAloneIsFetchedTwiceAndReadBack) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    // Kept before the write, which changes the unit's own file.
    std::vector<std::string> original = DataLines(m_simDir / "sys-tan.txt");

    const std::string changed = Utf8ToCp932Lossy("0001,0471234567,㈱新規登録①,ｼﾝｷﾄｳﾛｸ,2,03,4");
    // 0500 is the first number of block 1, which is not selected, so this edit must stay on the
    // tool's side.
    const std::string unselected = Utf8ToCp932Lossy("0500,0300000000,選ばれない,ｴﾗﾊﾞﾚﾅｲ,1,01,0");
    // The search looks for the number after a line end and before a comma, so the new line must
    // start with the same number.
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "0001", changed));
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "0500", unselected));
    ASSERT_EQ(link->SplitSpeedDialFile(), 1);
    SelectForWrite({0});
    ASSERT_EQ(link->WritePhoneBook(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(link->AnySocketOpen());

    WaitForSessions(2);
    // Session 0 was the initial read, session 1 is the write.
    SimSessionReport report = m_sim->Reports().at(1);
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.transferType, "UPLOAD");
    // The last file of the list is fetched twice; here the only block is also the last file.
    EXPECT_EQ(report.fetched,
              (std::vector<std::string>{"file_list.xml", "sys-tan0000.txt", "sys-tan0000.txt"}));

    // A folder of its own keeps the tool's edited files, including the unselected change, out of
    // the comparison.
    TempDir readBack;
    // Both links listen on the same port, which works because the first one has no socket open any
    // more.
    auto reader = MakeLink(nullptr, readBack.Path());
    ASSERT_EQ(reader->ReadPhoneBook(), 0);
    std::vector<std::string> expected = original;
    // Numbers start at 0000, so a line's index equals its number.
    expected[1] = changed;  // block 0 was written; block 1 (0500) was not selected
    EXPECT_TRUE(SameLines(DataLines(readBack / "sys-tan.txt"), expected));
}

TEST_F(SimTransfer, WriteOfBlocksZeroAndNineteenAndTheExtensionDirectoryIsReadBack) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    std::vector<std::string> original = DataLines(m_simDir / "sys-tan.txt");

    const std::string first = Utf8ToCp932Lossy("0002,0612345678,～商会㈱,ｼｮｳｶｲ,105,01,0");
    // 9505 / 500 = 19, so this line travels in sys-tan9500.txt and needs entry 19.
    const std::string last = Utf8ToCp932Lossy("9505,*9#P-M,最終ブロック,ｻｲｼｭｳ,1,15,6");
    const std::string extension = Utf8ToCp932Lossy("101,2#,新人 ①,ｼﾝｼﾞﾝ");
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "0002", first));
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "9505", last));
    // Belongs to the unselected block 1 and is therefore missing from the expected lines below.
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "0501", "0501,0399999999,x,X,1,01,0"));
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "naisen.txt", "101", extension));
    // The extension directory is sent whole, so the edited file itself is the expectation; the
    // speed dial lines are expected to be the original ones plus the selected edits.
    std::vector<std::string> writtenExtensions = DataLines(m_toolDir / "naisen.txt");
    ASSERT_EQ(link->SplitSpeedDialFile(), 1);
    SelectForWrite({0, 19, 20});
    ASSERT_EQ(link->WritePhoneBook(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());

    WaitForSessions(2);
    SimSessionReport report = m_sim->Reports().at(1);
    EXPECT_EQ(report.failure, "");
    // Only the last file, naisen.txt, is fetched twice; both blocks are fetched once.
    EXPECT_EQ(report.fetched,
              (std::vector<std::string>{"file_list.xml", "sys-tan0000.txt", "sys-tan9500.txt",
                                        "naisen.txt", "naisen.txt"}));

    TempDir readBack;
    auto reader = MakeLink(nullptr, readBack.Path());
    ASSERT_EQ(reader->ReadPhoneBook(), 0);
    std::vector<std::string> expected = original;
    expected[2] = first;
    expected[9505] = last;
    EXPECT_TRUE(SameLines(DataLines(readBack / "sys-tan.txt"), expected));
    EXPECT_TRUE(SameLines(DataLines(readBack / "naisen.txt"), writtenExtensions));
}

// The keystream cipher changes each byte by its position in the stream: a byte enciphered or
// deciphered twice, or not at all, comes out wrong, and the exchange fails.
TEST_F(SimTransfer, KeystreamCipherOnBothSidesCarriesAWholeReadAndWrite) {
    SimOptions options = Options();
    options.cipher = SimCipherKind::Keystream;
    StartSim(options);
    CKeystreamCipher cipher;
    auto link = MakeLink(&cipher);

    ASSERT_EQ(link->ReadPhoneBook(), 0);
    EXPECT_TRUE(
        SameLines(DataLines(m_toolDir / "sys-tan.txt"), DataLines(m_simDir / "sys-tan.txt")));
    EXPECT_TRUE(SameLines(DataLines(m_toolDir / "naisen.txt"), DataLines(m_simDir / "naisen.txt")));

    const std::string changed = Utf8ToCp932Lossy("0003,0120000000,暗号①,ｱﾝｺﾞｳ,1,02,1");
    ASSERT_TRUE(ReplaceDataLine(m_toolDir / "sys-tan.txt", "0003", changed));
    ASSERT_EQ(link->SplitSpeedDialFile(), 1);
    SelectForWrite({0, 20});
    ASSERT_EQ(link->WritePhoneBook(), 0);
    // The third operation on the same link shows that a finished write leaves nothing behind that
    // disturbs the next session.
    ASSERT_EQ(link->ReadCallHistory(), 0);
    EXPECT_TRUE(
        SameLines(DataLines(m_toolDir / "naityaklog.txt"), DataLines(m_simDir / "naityaklog.txt")));
    EXPECT_TRUE(m_ui.Messages().empty());

    // WritePhoneBook can return while the unit is still storing the upload, so its file is
    // compared only after this wait.
    WaitForSessions(3);
    EXPECT_EQ(DataLines(m_simDir / "sys-tan.txt").at(3), changed);
    // One key for each of the three sessions: read, write and call history.
    EXPECT_EQ(cipher.CreatedCount(), 3);
    EXPECT_EQ(cipher.DestroyedCount(), 3);
    EXPECT_EQ(cipher.UnknownKeyCalls(), 0);
    EXPECT_EQ(cipher.LiveKeys(), 0);
}

TEST_F(SimTransfer, KeystreamOnOneSideOnlyFails) {
    StartSim(Options());  // pass-through main unit
    CKeystreamCipher cipher;
    auto link = MakeLink(&cipher);
    EXPECT_EQ(link->ReadPhoneBook(), -1);
    // Only some message is required, not a particular one. It shows that the failure was reported
    // to the user and not just returned.
    EXPECT_FALSE(m_ui.Messages().empty());
    // The failing path must release its key as well.
    EXPECT_EQ(cipher.CreatedCount(), cipher.DestroyedCount());
}

TEST_F(SimTransfer, ConnectionAnswerWithoutLengthIsReadUpToTheRootEnd) {
    SimOptions options = Options();
    options.faults.connectionWithoutLength = true;
    options.deviceType = "QX-1.01";
    StartSim(options);
    auto link = MakeLink();
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    // Both values come out of the connection answer, so they show that it was understood without a
    // length to tell where it ends.
    EXPECT_EQ(link->DeviceType(), "QX-1.01");
    EXPECT_EQ(link->FirmwareVersion(), "5.00");
}

// The version limit does not apply to this operation: the call history read in the fault table
// fails with a version error at 0.90.
TEST_F(SimTransfer, FirmwareBelowOneStillReadsThePhoneBook) {
    SimOptions options = Options();
    options.firmwareVersion = "0.95";
    StartSim(options);
    auto link = MakeLink();
    EXPECT_EQ(link->ReadPhoneBook(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(SimTransfer, LogShowsTheExchangeButNeitherPasswordNorCredentialNorKey) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    ASSERT_EQ(link->SplitSpeedDialFile(), 1);
    // Uploads only the extension directory, which is enough to bring a fetch by the unit into the
    // log.
    SelectForWrite({20});
    ASSERT_EQ(link->WritePhoneBook(), 0);
    // The log is filled from the unit's thread; on an unfinished log the checks for absent text
    // would prove little.
    WaitForSessions(2);

    std::string all;
    for (const std::string& line : Log()) all += line + "\n";
    EXPECT_TRUE(Contains(all, "< GET /connection.xml HTTP/1.1"));
    EXPECT_TRUE(Contains(all, "CryptoKey: (not shown)"));
    EXPECT_TRUE(Contains(all, "Authorization: (not shown)"));
    // The arrow gives the direction: this request was sent by the unit, so it can only come from
    // the write. In the read, the tool asks for naisen.txt.
    EXPECT_TRUE(Contains(all, "> GET /naisen.txt HTTP/1.1"));
    EXPECT_FALSE(Contains(all, kPassword));
    EXPECT_FALSE(Contains(all, Base64Encode(kPassword)));
    // Basic credentials are the Base64 form of user, colon and password, so the password is also
    // looked for encoded, alone and behind a colon.
    EXPECT_FALSE(Contains(all, Base64Encode(std::string(":") + kPassword)));
}

}  // namespace

// A unit on another loopback address calls back from that address, which is the only one the
// tool's listener lets through: the read succeeds only when the sim binds its callback to it.
TEST_F(SimTransfer, UnitOnAnotherLoopbackAddressCallsBackFromIt) {
    SimOptions options = Options();
    options.listenAddress = "127.0.0.5";
    StartSim(options);
    auto link = MakeLink();
    // Replaces the host set by MakeLink, where this unit does not listen, and must come before the
    // operation.
    link->SetHost("127.0.0.5", m_sim->Port());
    ASSERT_EQ(link->ReadPhoneBook(), 0);
    WaitForSessions(1);
    const auto reports = m_sim->Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].served, (std::vector<std::string>{"naisen.txt", "sys-tan.txt"}));
}
