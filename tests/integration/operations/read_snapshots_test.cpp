// Read snapshots, the comparison of a phone book with the main unit's, the read-back after a
// write and the write of a snapshot, against the simulated main unit.
#include "operations/read_snapshots.h"

#include <algorithm>
#include <cstring>

#include "integration/sim/sim_transfer_fixture.h"
#include "interpreter/data_image.h"
#include "link/file_list.h"
#include "operations/main_unit_operations.h"
#include "operations/phone_book_diff.h"
#include "operations/snapshot_restore.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "sim/sim_documents.h"

namespace {

std::string Name(int number) {
    return std::string(FieldText(CommittedBank.SpeedDial[static_cast<std::size_t>(number)].Name));
}

// This edits the committed bank in place, which is enough for a name. Entries that are added or
// emptied go through PutSpeedDial instead.
void SetName(int number, std::string_view name) {
    SetFieldText(CommittedBank.SpeedDial[static_cast<std::size_t>(number)].Name, name);
}

// Snapshot folders are named after m_clock, which stands at 2026-12-14 09:30:00 until a test sets
// it, so the names can be checked exactly.
class ReadSnapshotsTest : public SimTransferTest {
  protected:
    void SetUp() override {
        InitialiseDataImage();
        std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
    }
    std::string Folder() const { return m_toolDir.Path().string(); }

    // Writes the selected blocks of CommittedBank to the main unit.
    void Write(CMainUnitLink& link, std::initializer_list<int> blocks) {
        // Clearing first makes the listed blocks the whole selection. It stays set after the call,
        // and a test can pass it on to ComparePhoneBooks to compare just the blocks that were
        // written.
        std::fill(std::begin(g_bWriteSel), std::end(g_bWriteSel), 0);
        for (int block : blocks) g_bWriteSel[block] = 1;
        // The files have to be created before sending, because the send is given only the link and
        // neither the folder nor the model.
        ASSERT_EQ(CreatePhoneBookUploadFiles(link, Folder(), kPassword, m_clock), 0);
        ASSERT_EQ(SendPhoneBookToMainUnit(link), 0);
    }
};

TEST_F(ReadSnapshotsTest, EveryReadKeepsASnapshotAndTheNewestFiftyStay) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    std::vector<ReadSnapshot> snapshots = ListReadSnapshots(Folder());
    ASSERT_EQ(snapshots.size(), 1u);
    const ReadSnapshot first = snapshots[0];
    EXPECT_EQ(first.folder.filename().string(), "20261214-093000-127.0.0.1");
    EXPECT_EQ(first.host, "127.0.0.1");
    EXPECT_EQ(first.deviceType, "QX/S");
    EXPECT_EQ(first.firmware, "5.00");
    EXPECT_EQ(first.contents, "phonebook");
    EXPECT_EQ(first.purpose, "read");
    EXPECT_EQ(ReadFileBytes(first.folder / "sys-tan.txt"),
              ReadFileBytes(m_toolDir / "sys-tan.txt"));
    EXPECT_EQ(ReadFileBytes(first.folder / "naisen.txt"), ReadFileBytes(m_toolDir / "naisen.txt"));

    ASSERT_EQ(ReadCallHistoryFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    snapshots = ListReadSnapshots(Folder());
    ASSERT_EQ(snapshots.size(), 2u);
    // The list runs from newest to oldest, so the history read just made comes first.
    EXPECT_EQ(snapshots[0].contents, "history");
    EXPECT_EQ(snapshots[0].files, std::vector<std::string>{"naityaklog.txt"});
    // The clock has not moved since the first read, so time and host give the same folder name
    // again and the second snapshot gets the suffix -2.
    EXPECT_EQ(snapshots[0].folder.filename().string(), "20261214-093000-127.0.0.1-2");

    // 49 more reads: 51 in all, the first one is gone.
    for (int i = 0; i < 49; ++i) {
        // The minute i gives each read its own folder name, from 10:00 to 10:48.
        m_clock.SetNow(LocalTime{2026, 12, 14, 10, i, 0});
        ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0) << i;
    }
    snapshots = ListReadSnapshots(Folder());
    ASSERT_EQ(snapshots.size(), 50u);
    EXPECT_EQ(snapshots.front().folder.filename().string(), "20261214-104800-127.0.0.1");
    // The oldest one left is the history snapshot, which shares its second with the deleted one.
    // Ordering and deletion therefore tell the plain name from the one with the suffix.
    EXPECT_EQ(snapshots.back().contents, "history");
    EXPECT_FALSE(std::filesystem::exists(first.folder));
}

// The data goes round in a circle: read, change and write, read the change back, load the older
// snapshot into the model, write it and read once more. Loading changes only the model; the main
// unit gets the old data with the second write.
TEST_F(ReadSnapshotsTest, RestoringAnOlderSnapshotBringsItsDataBack) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    const std::string original = Name(1);
    const ReadSnapshot older = ListReadSnapshots(Folder()).front();

    SetName(1, "CHANGED");
    Write(*link, {0});
    WaitForSessions(2);
    InitialiseDataImage();
    m_clock.SetNow(LocalTime{2026, 12, 14, 9, 31, 0});
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    ASSERT_EQ(Name(1), "CHANGED");

    // The emptied model makes sure that the restored entries come from the snapshot's files.
    InitialiseDataImage();
    // The result is an error text, and an empty one means success.
    ASSERT_EQ(LoadSnapshotPhoneBook(FindReadSnapshot(Folder(), older.folder.filename().string()),
                                    true, true),
              "");
    Write(*link, {0});
    // The count runs from the start of the simulator: read, write, read, write.
    WaitForSessions(4);
    InitialiseDataImage();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    EXPECT_EQ(Name(1), original);

    ReadSnapshot history;
    // The work folder does hold phone book files from the reads above, so the refusal cannot come
    // from missing files.
    history.folder = m_toolDir.Path();
    history.contents = "history";
    EXPECT_NE(LoadSnapshotPhoneBook(history, true, false), "");
    // An unknown name gives a snapshot with an empty folder path, which is what a caller has to
    // test for.
    EXPECT_TRUE(FindReadSnapshot(Folder(), "no-such-snapshot").folder.empty());
}

TEST_F(ReadSnapshotsTest, DiffShowsExactlyTheChangedEntriesAndLeavesTheModelAlone) {
    StartSim(Options());
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    // Kept to show that the later read for comparison leaves the work folder's file as it was.
    const std::string workFile = ReadFileBytes(m_toolDir / "sys-tan.txt");
    int all[kWriteSelCount];
    std::fill(std::begin(all), std::end(all), 1);

    PhoneBookTables unit;
    ASSERT_EQ(ReadMainUnitTables(*link, Folder(), kPassword, m_clock, "diff", unit), 0);
    // The untouched model must equal the main unit first; otherwise the four differences counted
    // below could not be put down to the edits.
    EXPECT_EQ(CountDifferences(ComparePhoneBooks(unit, CaptureCommittedTables(), all)), 0);

    // One field changed, one entry emptied, one added, one extension renamed.
    const std::string name2 = Name(2);
    SetName(1, "CHANGED");
    ExchangeRecord empty = ExchangeRecord::Empty();
    // Putting an empty record is how an entry is removed.
    ASSERT_TRUE(PutSpeedDial(2, empty));
    ExchangeRecord added = ExchangeRecord::Empty();
    SetFieldText(added.PhoneNumber, "0399998888");
    SetFieldText(added.Name, "NEW");
    SetFieldText(added.Usage, "1");
    SetFieldText(added.SpeedDialGroup, "01");
    ASSERT_TRUE(PutSpeedDial(9999, added));
    SetFieldText(CommittedBank.Extension[0].ExtensionName, "RENAMED");
    // The copies are taken after the edits, because it is these unsaved edits that the next read
    // must not overwrite. The usage lists lie outside the bank and need a copy of their own.
    const PhoneBookBank before = CommittedBank;
    const auto listsBefore = UsageGroupList;

    ASSERT_EQ(ReadMainUnitTables(*link, Folder(), kPassword, m_clock, "diff", unit), 0);
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&listsBefore, &UsageGroupList, sizeof listsBefore), 0);
    EXPECT_EQ(ReadFileBytes(m_toolDir / "sys-tan.txt"), workFile);

    // The first argument is the old side and the second the new one: an entry found only in the
    // main unit counts as removed, one found only in the model as added.
    const auto blocks = ComparePhoneBooks(unit, CaptureCommittedTables(), all);
    // The result has an element for each of the 21 blocks, including those without differences, so
    // the index is the block number.
    ASSERT_EQ(blocks.size(), 21u);
    ASSERT_EQ(blocks[0].entries.size(), 2u);
    EXPECT_EQ(blocks[0].entries[0].number, 1);
    EXPECT_EQ(blocks[0].entries[0].change, EntryChange::Changed);
    ASSERT_EQ(blocks[0].entries[0].fields.size(), 1u);
    EXPECT_EQ(blocks[0].entries[0].fields[0].field, "名前");
    EXPECT_EQ(blocks[0].entries[0].fields[0].newValue, "CHANGED");
    EXPECT_EQ(blocks[0].entries[1].number, 2);
    EXPECT_EQ(blocks[0].entries[1].change, EntryChange::Removed);
    // A removed entry shows what the main unit held.
    ASSERT_FALSE(name2.empty());
    const std::vector<FieldChange>& removed = blocks[0].entries[1].fields;
    EXPECT_TRUE(std::any_of(removed.begin(), removed.end(), [&](const FieldChange& f) {
        return f.field == "名前" && f.oldValue == name2;
    }));
    // 9999 divided by 500 gives 19, the last speed-dial block.
    ASSERT_EQ(blocks[19].entries.size(), 1u);
    EXPECT_EQ(blocks[19].entries[0].change, EntryChange::Added);
    ASSERT_EQ(blocks[20].entries.size(), 1u);
    // For extensions the number reported is the extension number, 101, and not slot 0 where the
    // edit was made.
    EXPECT_EQ(blocks[20].entries[0].number, 101);
    // Entries are counted, not fields: two in block 0, one in block 19 and one in the directory.
    EXPECT_EQ(CountDifferences(blocks), 4);

    const std::string text = FormatPhoneBookDifferences(blocks);
    EXPECT_NE(text.find("ブロック0（0000～0499）: 2 件\n0001\t変更\t名前\t"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\tCHANGED\n0002\t削除\t電話番号="), std::string::npos) << text;
    EXPECT_NE(text.find("9999\t追加\t電話番号=0399998888\t名前=NEW"), std::string::npos);
    EXPECT_NE(text.find("合計: 4 件"), std::string::npos);

    // Only the chosen blocks are compared.
    int blockOne[kWriteSelCount] = {};
    // Block 1 was not edited, so the four differences in the other blocks must not show up.
    blockOne[1] = 1;
    EXPECT_EQ(CountDifferences(ComparePhoneBooks(unit, CaptureCommittedTables(), blockOne)), 0);
}

TEST_F(ReadSnapshotsTest, ReadBackAfterAWriteFindsWhatTheMainUnitStoredElse) {
    SimOptions options = Options();
    StartSim(options);
    auto link = MakeLink();
    ASSERT_EQ(ReadPhoneBookFromMainUnit(*link, Folder(), kPassword, m_clock), 0);
    SetName(3, "WRITTEN");
    Write(*link, {0, 1});
    // Captured once and used for both comparisons, as the model is not edited again.
    const PhoneBookTables sent = CaptureCommittedTables();
    WaitForSessions(2);
    PhoneBookTables readBack;
    ASSERT_EQ(ReadMainUnitTables(*link, Folder(), kPassword, m_clock, "verify", readBack), 0);
    EXPECT_EQ(CountDifferences(ComparePhoneBooks(readBack, sent, g_bWriteSel)), 0);
    // The faults are part of the options given at the start, so the simulator has to be restarted
    // to take them on.
    m_sim->Stop();

    // With this fault the write still reports success while another name is stored for entry 500,
    // the first of block 1. Only reading back reveals it.
    options.faults.storeOther = true;
    options.faults.faultFile = "sys-tan0500.txt";
    StartSim(options);
    link = MakeLink();
    Write(*link, {0, 1});
    // The restarted simulator counts from zero, so the write is its first session.
    m_sim->WaitForSessions(1, std::chrono::seconds(30));
    ASSERT_EQ(ReadMainUnitTables(*link, Folder(), kPassword, m_clock, "verify", readBack), 0);
    const auto blocks = ComparePhoneBooks(readBack, sent, g_bWriteSel);
    ASSERT_EQ(CountDifferences(blocks), 1);
    ASSERT_EQ(blocks[1].entries.size(), 1u);
    EXPECT_EQ(blocks[1].entries[0].number, 500);
    // The data read back was passed as the old side, so oldValue is what the main unit really
    // holds.
    EXPECT_EQ(blocks[1].entries[0].fields[0].oldValue, kStoredOtherName);
    // A read for comparison leaves a snapshot too, marked with the purpose given in the call.
    EXPECT_EQ(ListReadSnapshots(Folder()).front().purpose, "verify");
}

}  // namespace
