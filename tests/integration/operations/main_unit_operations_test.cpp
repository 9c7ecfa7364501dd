// The operations' shared code against the simulated main unit: what lands in the work folder,
// the model and the call-history table, and what the main unit stores after a write.
#include "operations/main_unit_operations.h"

#include <cstring>

#include "callhistory/call_history_table.h"
#include "integration/sim/sim_transfer_fixture.h"
#include "interpreter/data_image.h"
#include "link/file_list.h"
#include "phonebook/extension_directory.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_buffer.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "sim/sample_data.h"
#include "unit/phonebook/phone_book_fixture.h"

namespace {

// The read is bounded by the field's size, so a name that fills the whole field without a
// terminating zero still ends at the field's edge.
std::string Name(const PhoneBookBank& bank, int number) {
    const SpeedDialEntry& entry = bank.SpeedDial[number];
    return std::string(entry.Name.data(), strnlen(entry.Name.data(), entry.Name.size()));
}

// The phone book banks, the call-history table and the write selection are global, so each test
// starts by resetting them. m_toolDir is the work folder the operations write to; m_simDir holds
// the data of the simulated main unit.
class MainUnitOperationsTest : public SimTransferTest {
  protected:
    void SetUp() override {
        InitialiseDataImage();
        ClearCallHistory();
        // Flags 0 to 19 select the speed-dial blocks of 500 entries and flag 20 the extension
        // directory. A flag left set by an earlier test would send an additional block.
        std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
    }
    std::string Folder() const { return m_toolDir.Path().string(); }
};

TEST_F(MainUnitOperationsTest, PhoneBookReadFillsAllThreeBanksAndTheWorkFolder) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    for (const char* file : {"sys-tan.txt", "naisen.txt", "data-set.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(m_toolDir / file)) << file;
    }
    EXPECT_EQ(ReadFileBytes(m_toolDir / "data-set.txt").size(), 192u);
    // Empty banks would also compare equal, so the read must first be seen to have brought a name.
    EXPECT_FALSE(Name(CommittedBank, 0).empty());
    EXPECT_EQ(Name(CommittedBank, 0), Name(WorkingBank, 0));
    EXPECT_EQ(std::memcmp(&CommittedBank, &StagingBank, sizeof(PhoneBookBank)), 0);
    EXPECT_EQ(std::memcmp(&CommittedBank, &WorkingBank, sizeof(PhoneBookBank)), 0);
}

TEST_F(MainUnitOperationsTest, FailedDownloadLeavesModelAndFolder) {
    // Nothing listens on the main unit's port.
    auto link = MakeLink(nullptr, {}, FreePort());
    // The copy is taken before the call, so the comparison shows whether a failed read touched the
    // model.
    const PhoneBookBank before = CommittedBank;
    EXPECT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), -1);
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof(PhoneBookBank)), 0);
    EXPECT_FALSE(std::filesystem::exists(m_toolDir / "data-set.txt"));
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().front().text, "コネクト失敗");
}

TEST_F(MainUnitOperationsTest, WriteCreatesEveryBlockAndTheMainUnitStoresTheSelection) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    // Kept before the edit below, as the value the main unit must still hold after the write.
    const std::string original9500 = Name(CommittedBank, 9500);
    // Changed in block 0 and block 19; only block 0 is written.
    std::memcpy(CommittedBank.SpeedDial[1].Name.data(), "CHANGED", 8);
    // Eight bytes are the seven letters and the terminating zero. Bytes of a longer old name may
    // remain behind the zero, but Name() stops before them.
    std::memcpy(CommittedBank.SpeedDial[9500].Name.data(), "NOTSENT", 8);
    // The flag's index is the entry number divided by 500: entry 1 falls in block 0, entry 9500 in
    // block 19, whose flag stays 0.
    g_bWriteSel[0] = 1;
    ASSERT_EQ(CreatePhoneBookUploadFiles(*link, Folder(), kPassword, m_clock), 0);
    for (int block = 0; block < 20; ++block) {
        char name[32];
        // The number in the file name is the block's first entry: block 1 gives sys-tan0500.txt
        // and block 19 gives sys-tan9500.txt. All twenty exist although one is selected, so the
        // selection limits what the main unit stores, not which files are created.
        std::snprintf(name, sizeof name, "sys-tan%04d.txt", block * 500);
        EXPECT_TRUE(std::filesystem::exists(m_toolDir / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(m_toolDir / "naisen.txt"));
    ASSERT_EQ(SendPhoneBookToMainUnit(*link), 0);
    // The first read is one session and the write the second. Waiting for both keeps the next read
    // from running ahead of the end of the write.
    WaitForSessions(2);

    // With the model emptied, the names checked below can only come from the main unit and not
    // from the edits above.
    InitialiseDataImage();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    EXPECT_EQ(Name(CommittedBank, 1), "CHANGED");
    EXPECT_EQ(Name(CommittedBank, 9500), original9500);
}

// Writes a main unit's work files whose thirty entries of usage 110 start at `first`.
void WriteMainUnitData(const std::filesystem::path& folder, int first, const char* name,
                       Clock& clock) {
    // The global model serves as scratch space here and is left holding the written data, so a
    // caller has to reset it before checking what a read brings.
    InitialiseDataImage();
    for (int n = 0; n < kSpeedDialCount; n += 7) {
        // A failing ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(PutSpeedDial(n, MakeRecord("03" + std::to_string(n), name, "", "2")));
    }
    // This range overlaps the loop above. With first = 100, the entries 105, 112, 119 and 126 are
    // put twice, first with usage 2 and then with 110.
    for (int n = first; n < first + 30; ++n) {
        ASSERT_TRUE(PutSpeedDial(n, MakeRecord("06" + std::to_string(n), name, "", "110")));
    }
    ASSERT_EQ(WriteRecordFileAt(folder, "sys-tan.txt", kRecordFileSpeedDial, 1, clock), 0);
    ASSERT_EQ(WriteRecordFileAt(folder, "naisen.txt", kRecordFileExtension, 0, clock), 0);
}

// The slot is an index into the array, not an extension number: extension 101 is found in slot 0.
std::string ExtensionName(int slot) {
    const ExtensionEntry& entry = CommittedBank.Extension[static_cast<std::size_t>(slot)];
    return std::string(entry.ExtensionName.data(),
                       strnlen(entry.ExtensionName.data(), entry.ExtensionName.size()));
}

// Converting these names to Unicode and back would turn 0xED40 into 0xFA5C and 0x8790 into 0x81E0,
// so equality after each stage shows that the bytes pass through unconverted. The stages build on
// one another, hence the ASSERTs until the last read.
TEST_F(MainUnitOperationsTest, NamesKeepTheirBytesThroughReadSaveLoadAndWrite) {
    // 髙 as 0xED40 and as 0xFA5C, ≒ as 0x8790, and a byte CP932 does not define.
    const std::string name = "\xED\x40\xFA\x5C\x87\x90\xA0";
    const std::string shortName = "\xED\x40\x87\x90\xA0";
    InitialiseDataImage();
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("0312", name)));
    ASSERT_TRUE(PutExtension(101, MakeRecord("101", shortName, "")));
    ASSERT_EQ(WriteRecordFileAt(m_simDir.Path(), "sys-tan.txt", kRecordFileSpeedDial, 1, m_clock),
              0);
    ASSERT_EQ(WriteRecordFileAt(m_simDir.Path(), "naisen.txt", kRecordFileExtension, 0, m_clock),
              0);
    StartSim(Options());
    auto link = MakeLink();

    InitialiseDataImage();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    ASSERT_EQ(Name(CommittedBank, 5), name);
    ASSERT_EQ(ExtensionName(0), shortName);

    ASSERT_EQ(SaveLocalFile(m_toolDir / "book.dat3", kLocalFileSpeedDial, m_ui, m_clock, {}), 1);
    ASSERT_EQ(SaveLocalFile(m_toolDir / "book.dat4", kLocalFileExtension, m_ui, m_clock, {}), 1);
    // The commas on both sides make the search match a complete field, so a name with bytes added
    // at either end would not be found.
    EXPECT_NE(ReadFileBytes(m_toolDir / "book.dat3").find("," + name + ","), std::string::npos);
    EXPECT_NE(ReadFileBytes(m_toolDir / "book.dat4").find("," + shortName + ","),
              std::string::npos);
    InitialiseDataImage();
    ASSERT_EQ(LoadLocalFile(m_toolDir / "book.dat3", kLocalFileSpeedDial, m_ui), 1);
    ASSERT_EQ(LoadLocalFile(m_toolDir / "book.dat4", kLocalFileExtension, m_ui), 1);
    ASSERT_EQ(Name(CommittedBank, 5), name);
    ASSERT_EQ(ExtensionName(0), shortName);

    // Copies the main unit does not have yet go out with the write and come back with a read.
    CommittedBank.SpeedDial[7] = CommittedBank.SpeedDial[5];
    // Only the name is copied; the other fields of slot 1 stay as they were read.
    CommittedBank.Extension[1].ExtensionName = CommittedBank.Extension[0].ExtensionName;
    g_bWriteSel[0] = 1;   // the block of 0000-0499
    g_bWriteSel[20] = 1;  // the extension directory
    ASSERT_EQ(CreatePhoneBookUploadFiles(*link, Folder(), kPassword, m_clock), 0);
    ASSERT_EQ(SendPhoneBookToMainUnit(*link), 0);
    WaitForSessions(2);
    InitialiseDataImage();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    EXPECT_EQ(Name(CommittedBank, 5), name);
    EXPECT_EQ(Name(CommittedBank, 7), name);
    EXPECT_EQ(ExtensionName(0), shortName);
    EXPECT_EQ(ExtensionName(1), shortName);
}

// Unit A has its usage 110 entries at 9000 to 9029 and unit B at 100 to 129. B is read into an
// empty model as the reference, then A, then B again on top of A, which must give the same result
// as the reference.
TEST_F(MainUnitOperationsTest, ReadOfASecondMainUnitStoresItsPhoneBookExactly) {
    TempDir unitB;
    WriteMainUnitData(m_simDir.Path(), 9000, "A", m_clock);
    WriteMainUnitData(unitB.Path(), 100, "B", m_clock);
    SimOptions options = Options();
    options.dataFolder = unitB.Path();
    StartSim(options);
    InitialiseDataImage();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*MakeLink(), Folder(), kPassword, m_clock), 0);
    const PhoneBookBank onlyB = CommittedBank;
    m_sim->Stop();

    InitialiseDataImage();
    StartSim(Options());
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*MakeLink(), Folder(), kPassword, m_clock), 0);
    // 9000 is not a multiple of 7, so this entry is filled in A's data and empty in B's.
    ASSERT_EQ(Name(CommittedBank, 9000), "A");
    m_sim->Stop();
    // The model is deliberately not reset here: the read itself has to clear what A left, such as
    // entry 9000.
    StartSim(options);
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*MakeLink(), Folder(), kPassword, m_clock), 0);
    EXPECT_EQ(std::memcmp(&onlyB, &CommittedBank, sizeof onlyB), 0);
    EXPECT_EQ(std::memcmp(&onlyB, &WorkingBank, sizeof onlyB), 0);
    // Group membership is checked separately because the usage lists are kept outside the banks,
    // where the comparisons above would not notice stale members such as 9000.
    for (int n = 0; n < kSpeedDialCount; ++n) {
        ASSERT_EQ(IsUsageGroupMember(110, n), n >= 100 && n < 130) << n;
    }
}

TEST_F(MainUnitOperationsTest, AnUploadFileThatCannotBeWrittenFailsTheCreation) {
    // The files of an earlier write lie in the folder; then one of the new files cannot replace
    // its predecessor (a folder of that name stands in the way).
    auto link = MakeLink(nullptr, {}, FreePort());
    for (const char* obstacle : {"sys-tan.txt", "sys-tan0500.txt", "naisen.txt"}) {
        // Emptying the folder removes the obstacle of the previous round, so that the first
        // creation can succeed. No main unit is needed, as creating the files opens no connection.
        std::filesystem::remove_all(m_toolDir.Path());
        std::filesystem::create_directory(m_toolDir.Path());
        ASSERT_EQ(CreatePhoneBookUploadFiles(*link, Folder(), kPassword, m_clock), 0);
        std::filesystem::remove(m_toolDir / obstacle);
        // The nested folder keeps the obstacle from being empty, so a plain remove cannot clear it
        // out of the way.
        std::filesystem::create_directories(m_toolDir / obstacle / "in-the-way");
        // Entry 600 lies in block 1, so the new sys-tan0500.txt differs from the one already
        // written.
        std::memcpy(CommittedBank.SpeedDial[600].Name.data(), "NEWER", 6);
        EXPECT_EQ(CreatePhoneBookUploadFiles(*link, Folder(), kPassword, m_clock), -1) << obstacle;
        InitialiseDataImage();
    }
}

TEST_F(MainUnitOperationsTest, CallHistoryReadReplacesTheWholeTable) {
    StartSim(Options());
    CallHistoryRecord leftOver{};
    leftOver.CallerExtension[0] = '9';
    // The record is placed behind the last one the sample data supplies. A read that merely
    // overwrote the first records would leave it standing.
    ASSERT_TRUE(PutCallHistory(kSampleCallHistoryRecords + 5, leftOver));
    auto link = MakeLink();
    ASSERT_EQ(ReadCallHistoryFromMainUnit(*link, Folder(), kPassword), 0);
    CallHistoryRecord record{};
    ASSERT_TRUE(GetCallHistory(kSampleCallHistoryRecords - 1, record));
    EXPECT_NE(record.CallerExtension[0], '\0');
    // The record variable still holds a filled extension from the call before, so a zero here
    // shows that the slot was fetched and is empty.
    ASSERT_TRUE(GetCallHistory(kSampleCallHistoryRecords + 5, record));
    EXPECT_EQ(record.CallerExtension[0], '\0');
}

TEST_F(MainUnitOperationsTest, CallHistoryFromFirmwareZeroIsRefused) {
    SimOptions options = Options();
    options.firmwareVersion = "0.90";
    StartSim(options);
    auto link = MakeLink();
    EXPECT_EQ(ReadCallHistoryFromMainUnit(*link, Folder(), kPassword), -1);
    // Calling back() on an empty list is undefined, so the test has to stop here if no message was
    // shown.
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.Messages().back().text, "バージョンエラー発生");
    EXPECT_FALSE(std::filesystem::exists(m_toolDir / "naityaklog.txt"));
}

}  // namespace
