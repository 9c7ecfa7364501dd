// The tool against a misbehaving main unit: every failure ends the operation with -1, the
// message of the failure table (or none), no socket of the link left open, the key destroyed
// exactly once, and the previous work files as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/file_list.h"
#include "link/keystream_cipher.h"
#include "sim_transfer_fixture.h"

namespace {

// Runs one parameterised test over a table of failures. Each row chooses the faults of the
// simulated unit, the device data it reports and one of three link operations, and names the
// message and the replaced files to expect. The body prepares old work files, notes the open
// descriptors, runs the operation and then compares all of these. The order matters: the
// descriptors are noted after the unit has started and compared only after the link is gone and
// the unit's session has ended.
enum class Operation { ReadPhoneBook, ReadCallHistory, WritePhoneBook };

// Rows fill this by position, so a row that needs a late member must spell out the earlier ones:
// SecondFileForbidden repeats the default device type, firmware, password and listening flag only
// to reach the written files. Reordering the string members would still compile and silently
// change the rows.
struct FaultCase {
    const char* name;
    std::vector<std::string> faults;
    Operation operation;
    std::string message;  // empty: no message
    std::string deviceType = "QX/S";
    std::string firmware = "5.00";
    std::string toolPassword = "90817263";
    bool mainUnitListening = true;
    // Work files that an earlier, successful part of the failed transfer wrote.
    std::vector<std::string> written = {};
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
std::string Name(const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; }

// Must stay in the namespace of FaultCase, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class SimFault : public SimTransferTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimFault, EndsTheOperationCleanly) {
    const FaultCase& c = GetParam();
    SimOptions options = Options();
    options.cipher = SimCipherKind::Keystream;
    options.deviceType = c.deviceType;
    options.firmwareVersion = c.firmware;
    // A fault text that is not accepted ends the test here, instead of running the row against a
    // healthy unit.
    for (const std::string& fault : c.faults) ASSERT_TRUE(ApplySimFault(fault, options.faults));
    if (c.mainUnitListening) StartSim(options);

    // Work files of an earlier read, which a failed transfer must leave as they are.
    const std::vector<std::string> names = {"sys-tan.txt", "naisen.txt", "naityaklog.txt",
                                            "sys-tan0000.txt"};
    // The name is part of the content, so a file overwritten with another one's content is noticed
    // too.
    for (const std::string& name : names) WriteFileBytes(m_toolDir / name, "previous " + name);

    // The unit's listening socket is already open here and stays open until the fixture is
    // destroyed, so it counts in both sets.
    std::set<int> before = OpenDescriptors();
    // Outlives the link, so that the counters include keys released while the link is destroyed.
    CKeystreamCipher cipher;
    {
        auto link = MakeLink(&cipher);
        // Replaces the password MakeLink has set; only the row PasswordDiffers gives another one.
        link->SetPassword(c.toolPassword);
        int result = 0;
        switch (c.operation) {
            case Operation::ReadPhoneBook:
                result = link->ReadPhoneBook();
                break;
            case Operation::ReadCallHistory:
                result = link->ReadCallHistory();
                break;
            case Operation::WritePhoneBook:
                // The selection is global and may hold entries of an earlier test. Entry 0 stands
                // for sys-tan0000.txt.
                std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
                g_bWriteSel[0] = 1;
                result = link->WritePhoneBook();
                break;
        }
        EXPECT_EQ(result, -1);
        // Checked while the link still exists, so its destruction cannot hide a socket left open.
        EXPECT_FALSE(link->AnySocketOpen());
    }

    auto messages = m_ui.Messages();
    if (c.message.empty()) {
        // The streamed text is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(messages.empty()) << messages.front().text;
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, "エラー");
        EXPECT_EQ(messages[0].style, MessageStyle::Error);
        EXPECT_EQ(messages[0].owner, m_progress);
    }
    // One key belongs to each connection made, even if the unit then refuses or stalls; without a
    // listener none is created.
    EXPECT_EQ(cipher.CreatedCount(), c.mainUnitListening ? 1 : 0);
    EXPECT_EQ(cipher.DestroyedCount(), cipher.CreatedCount());
    EXPECT_EQ(cipher.UnknownKeyCalls(), 0);

    for (const std::string& name : names) {
        bool written = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
        std::string bytes = ReadFileBytes(m_toolDir / name);
        if (written) {
            // A file completed before the fault starts with the time digits of its new header
            // record, which the old content cannot match.
            EXPECT_EQ(bytes.substr(0, 12), "202612140930") << name;
        } else {
            EXPECT_EQ(bytes, "previous " + name) << name;
        }
    }
    // The unit may still be closing its side when the operation returns. In the row without a
    // listener there is no unit to wait for.
    if (m_sim) WaitForSessions(1);
    // Neither the tool nor the main unit's ended session holds a socket any more.
    EXPECT_EQ(OpenDescriptors(), before);
}

// From NoConnectionBack down, the failure comes after the connection answer was accepted, and no
// message is expected. A fault ending in a file name strikes at that file only: with sys-tan.txt,
// naisen.txt has already been replaced.
const FaultCase kCases[] = {
    {"NothingListening",
     {},
     Operation::ReadPhoneBook,
     "コネクト失敗",
     "QX/S",
     "5.00",
     "90817263",
     false},
    {"Busy", {"busy"}, Operation::ReadPhoneBook, "主装置使用中です。"},
    {"OtherStatus",
     {"connection-status=500"},
     Operation::ReadPhoneBook,
     "データ受信に失敗しました。"},
    {"UnreadableStatusLine", {"bad-status-line"}, Operation::ReadPhoneBook, "主装置種別エラー発生"},
    {"ClosedWithoutAnswer",
     {"drop"},
     Operation::ReadPhoneBook,
     "主装置からの装置データの受信に失敗しました。"},
    {"StallAfterConnecting",
     {"stall"},
     Operation::ReadCallHistory,
     "主装置との接続がタイムアウトしました。"},
    {"NotXml", {"bad-xml"}, Operation::ReadPhoneBook, "受信ファイルの読み込みに失敗しました。"},
    {"DeviceTypeInLowerCase", {}, Operation::ReadPhoneBook, "主装置種別エラー発生", "qx/s"},
    {"UnknownDeviceType", {}, Operation::WritePhoneBook, "主装置種別エラー発生", "QX/T"},
    {"FirmwareBelowOne", {}, Operation::ReadCallHistory, "バージョンエラー発生", "QX/S", "0.90"},
    {"PasswordDiffers",
     {},
     Operation::ReadPhoneBook,
     "パスワードエラーです。",
     "QX/S",
     "5.00",
     "1111"},
    {"NoConnectionBack", {"no-callback"}, Operation::ReadPhoneBook, ""},
    {"NoConnectionBackOnWrite", {"no-callback"}, Operation::WritePhoneBook, ""},
    {"StallAfterConnectingBack", {"stall-callback"}, Operation::ReadPhoneBook, ""},
    {"FileForbidden", {"file-status=403"}, Operation::ReadPhoneBook, ""},
    {"SecondFileForbidden",
     {"file-status=403:sys-tan.txt"},
     Operation::ReadPhoneBook,
     "",
     "QX/S",
     "5.00",
     "90817263",
     true,
     {"naisen.txt"}},
    {"AuthorisedFileNotFound", {"auth-file-status=404"}, Operation::ReadCallHistory, ""},
    {"AuthorisedFileRefused", {"auth-file-status=401"}, Operation::ReadPhoneBook, ""},
    {"FileWithoutLength", {"file-no-length"}, Operation::ReadCallHistory, ""},
    {"BodyCut", {"cut-body=100"}, Operation::ReadCallHistory, ""},
    {"BodyCutInSecondFile",
     {"cut-body=5000:sys-tan.txt"},
     Operation::ReadPhoneBook,
     "",
     "QX/S",
     "5.00",
     "90817263",
     true,
     {"naisen.txt"}},
    {"EmptyBodyCut", {"cut-body=0"}, Operation::ReadPhoneBook, ""},
};

// A row's full test name reads Table/SimFault.EndsTheOperationCleanly/Busy.
INSTANTIATE_TEST_SUITE_P(Table, SimFault, ::testing::ValuesIn(kCases), Name);

}  // namespace
