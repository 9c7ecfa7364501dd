// The two menu dialogs and the file-kind dialog: their controls, how the main window opens them,
// the local phone book files and the call-history CSV files through the file dialogs (answered
// by wxTEST_DIALOG), and the data lock around the file actions. 取り込み: contact_import_flow_test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/data_lock_wait.h"
#include "app/dialog_layout.h"
#include "app/edit_menu_dlg.h"
#include "app/file_choice.h"
#include "app/file_kind_dlg.h"
#include "app/history_menu_dlg.h"
#include "app/main_dlg.h"
#include "app/wx_ui_port.h"
#include "callarchive/call_archive.h"
#include "callhistory/call_history_table.h"
#include "gui_test_support.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "phonebook/edit_check.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

// Expected text for a load whose chosen file does not exist. The leading space belongs to the
// text.
const char* const kNotFound = " ファイルが見つかりません。再度ファイルを選択して下さい。";

// Starts from ExchangeRecord::Empty(), so the fields not set here keep that record's values. Phone
// and name are the parameters; the rest is the same for each entry, and the tests recognise an
// entry by its name.
ExchangeRecord SpeedDialRecord(const char* phone, const char* name) {
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, phone);
    SetFieldText(record.Name, name);
    SetFieldText(record.Reading, "YOMI");
    SetFieldText(record.Usage, "1");
    SetFieldText(record.SpeedDialGroup, "03");
    record.TrunkGroup = 2;
    return record;
}

// Uses the speed-dial number directly as the index into the bank, without a range check, so
// callers must pass a valid entry. The result is a separate copy and stays valid when the bank is
// loaded again.
std::string SpeedDialName(PhoneBookBank& bank, int number) {
    return std::string(FieldText(bank.SpeedDial[static_cast<std::size_t>(number)].Name));
}

// Gives an empty string when GetExtension fails, so a missing entry shows up as a failed name
// comparison and an uninitialised record is not read.
std::string ExtensionName(int position) {
    ExchangeRecord record{};
    if (!GetExtension(position, record)) return {};
    return std::string(FieldText(record.Name));
}

// Gives each test a temporary data folder and a ToolContext, and resets the global state the
// dialogs work on. The phone book banks, the call history and LocalFileKind are globals, so a test
// must put in place what it relies on and cannot count on the result of an earlier one.
class MenuDlgsTest : public testing::Test {
  protected:
    // Runs before each test. LocalFileKind goes back to 0, so the 1 or 2 that a test later reads
    // was set during that test.
    void SetUp() override {
        InitialiseDataImage();
        g_szStartDir = m_dir.Path().string();  // the data folder of the call-history archive
        ClearCallHistory();
        LocalFileKind = 0;
    }

    // The file-kind dialog of the menu's load or save, acting on it.
    static ExpectDialog<CFileKindDlg> FileKind(std::function<void(CFileKindDlg*)> act) {
        // act is captured by value because the expectation runs after this function has returned.
        // The load or save happens inside act, through OnKind; the wxID_CANCEL returned afterwards
        // is just the result that the menu's modal call receives, and it does not undo the work.
        return ExpectDialog<CFileKindDlg>("file kind dialog", [act](CFileKindDlg* dlg) {
            act(dlg);
            return wxID_CANCEL;
        });
    }

    TempDir m_dir;
    WxUiPort m_ui;
    FakeClock m_clock;
    // Left null in these tests: the menus and file actions here run without a link object.
    std::unique_ptr<CMainUnitLink> m_link;
    // The lock the file actions take. A test can hold it itself to play another user of the data.
    std::mutex m_csData;
    // Must stay below the four members it is initialised from, since members are constructed in
    // the order of their declaration.
    ToolContext m_context{m_ui, m_clock, m_link, m_csData};
};

// Compares both menus with one table. Places are given in dialog units and converted with the
// menu's own metrics by DluRect and DluSize, so the check does not depend on fixed pixel values.
TEST_F(MenuDlgsTest, MenusCarryTheirTextsAndPlaces) {
    struct Case {
        int id;
        const char* editText;
        const char* historyText;
        int x, y, w, h;
    };
    // Both menus share ids and places and differ in their texts. For example, IDC_MENU_DISPLAY
    // sits at 37, 105 in each, but reads as detail settings in one and as the history display in
    // the other.
    const Case cases[] = {
        {IDC_MENU_LOAD, "ファイルデータ読込", "内線着信履歴ファイルデータ読込", 37, 15, 115, 25},
        {IDC_MENU_SAVE, "ファイルデータ保存", "内線着信履歴ファイルデータ保存", 37, 60, 115, 25},
        {IDC_MENU_DISPLAY, "詳細設定", "内線着信履歴表示", 37, 105, 115, 25},
        {wxID_CANCEL, "戻る", "戻る", 115, 155, 60, 20},
    };
    CEditMenuDlg edit(nullptr, m_context);
    CHistoryMenuDlg history(nullptr, m_context);
    // The casts give both list elements the same pointer type, which the braced list needs for its
    // type to be deduced.
    for (CMenuDlgBase* menu :
         {static_cast<CMenuDlgBase*>(&edit), static_cast<CMenuDlgBase*>(&history)}) {
        EXPECT_EQ(menu->GetTitle().utf8_string(), "メニュー選択");
        EXPECT_EQ(menu->GetClientSize(), DluSize(menu, 189, 189));
        for (const Case& c : cases) {
            wxButton* button = menu->Button(c.id);
            // Stops the test here, because the next lines use the pointer.
            ASSERT_NE(button, nullptr) << c.id;
            EXPECT_EQ(button->GetLabel().utf8_string(), menu == &edit ? c.editText : c.historyText);
            EXPECT_EQ(button->GetRect(), DluRect(menu, c.x, c.y, c.w, c.h)) << c.id;
        }
        ShowAndSettle(menu);
        ExpectTextsFit(menu);
    }
    // The call-history menu's own button: the archive's report page.
    wxButton* report = history.Button(IDC_MENU_REPORT);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetLabel().utf8_string(), "着信レポート");
    EXPECT_EQ(report->GetRect(), DluRect(&history, 14, 155, 90, 20));
    // Button gives null for an id the dialog does not have, which proves that the report button
    // belongs to the history menu and not to the edit menu.
    EXPECT_EQ(edit.Button(IDC_MENU_REPORT), nullptr);
    EXPECT_TRUE(SaveScreenshot(&edit, "edit_menu"));
    EXPECT_TRUE(SaveScreenshot(&history, "history_menu"));

    CFileKindDlg kind(nullptr, m_context, CFileKindDlg::Mode::Load);
    EXPECT_EQ(kind.GetTitle().utf8_string(), "ファイル選択");
    EXPECT_EQ(kind.Button(IDC_FILE_KIND_SPEED_DIAL)->GetLabel().utf8_string(), "電話帳ファイル");
    EXPECT_EQ(kind.Button(IDC_FILE_KIND_EXTENSION)->GetLabel().utf8_string(), "内線電話帳ファイル");
    EXPECT_EQ(kind.Button(wxID_CANCEL)->GetLabel().utf8_string(), "キャンセル");
    ShowAndSettle(&kind);
    ExpectTextsFit(&kind);
    EXPECT_TRUE(SaveScreenshot(&kind, "file_kind_dialog"));
    edit.Hide();
    history.Hide();
    kind.Hide();
}

// The callbacks run in place of the modal loop, so what they check is the state at the moment the
// menu opens. The counts after each call check what the main window does once the menu has ended.
TEST_F(MenuDlgsTest, MainWindowOpensEachMenuAndShowsItselfAfterwards) {
    CMainDlg main(nullptr, m_context);
    ShowAndSettle(&main);
    // A leftover value from an earlier choice. The callback expects 0, so OnEditMenu has to clear
    // it before the menu opens; clearing it afterwards would fail.
    LocalFileKind = 2;
    bool focusOnDisplay = false;
    wxTEST_DIALOG(main.OnEditMenu(),
                  ExpectDialog<CEditMenuDlg>("edit menu", [&](CEditMenuDlg* menu) {
                      EXPECT_EQ(LocalFileKind, 0);
                      EXPECT_EQ(menu->GetParent(), &main);
                      // Copied out to a local because the menu belongs to OnEditMenu and must not
                      // be used after that call returns.
                      focusOnDisplay = menu->Button(IDC_MENU_DISPLAY)->IsEnabled();
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(focusOnDisplay);
    // One normal show per closed menu: 1 after the edit menu and 2 after the history menu. Showing
    // the main window by another route would leave the count behind.
    EXPECT_EQ(main.ShowNormalCalls(), 1);
    LocalFileKind = 1;
    wxTEST_DIALOG(main.OnHistoryMenu(),
                  ExpectDialog<CHistoryMenuDlg>("history menu", [&](CHistoryMenuDlg* menu) {
                      EXPECT_EQ(LocalFileKind, 0);
                      EXPECT_EQ(menu->GetParent(), &main);
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(main.ShowNormalCalls(), 2);
    EXPECT_TRUE(main.IsShown());
    main.Hide();
}

// Three ways to end the dialog times two menus make six runs. Each run builds a new menu, so a
// return code or hidden state from the previous run cannot satisfy the checks.
TEST_F(MenuDlgsTest, EscapeTheCloseBoxAndBackEndTheMenus) {
    enum class Trigger { Back, Escape, CloseBox };
    for (Trigger trigger : {Trigger::Back, Trigger::Escape, Trigger::CloseBox}) {
        for (bool history : {false, true}) {
            std::unique_ptr<CMenuDlgBase> menu;
            if (history) {
                menu = std::make_unique<CHistoryMenuDlg>(nullptr, m_context);
            } else {
                menu = std::make_unique<CEditMenuDlg>(nullptr, m_context);
            }
            ShowAndSettle(menu.get());
            switch (trigger) {
                case Trigger::Back:
                    ClickButton(menu.get(), wxID_CANCEL);
                    break;
                case Trigger::Escape:
                    // The key goes to a child button and not to the dialog itself, so the dialog
                    // has to handle Escape while one of its controls is the target.
                    PressKey(menu->Button(IDC_MENU_LOAD), WXK_ESCAPE);
                    break;
                case Trigger::CloseBox:
                    // Sends the close event that a click on the close box would send.
                    menu->Close();
                    break;
            }
            // Lets queued input and close events be handled before the result is read.
            RunEventsFor(std::chrono::milliseconds(30));
            EXPECT_EQ(menu->GetReturnCode(), wxID_CANCEL) << static_cast<int>(trigger);
            EXPECT_FALSE(menu->IsShown()) << static_cast<int>(trigger);
        }
    }
}

// The edit is put into WorkingBank alone. With the check at 1, Back copies it to CommittedBank and
// entry 15 reads EDITED there; with the check at 0 the committed entry stays empty.
TEST_F(MenuDlgsTest, BackCommitsTheBrowserEditsWhileTheDuplicateCheckIsOn) {
    for (int check : {1, 0}) {
        // Reloaded in each round. Otherwise the EDITED entry committed in the first round would
        // still be there in the second, where an empty name is expected.
        SetStartUpPhoneBook();
        DuplicateCheck = check;
        ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 15, SpeedDialRecord("0311112222", "EDITED")));
        CEditMenuDlg menu(nullptr, m_context);
        ClickButton(&menu, wxID_CANCEL);
        EXPECT_EQ(menu.GetReturnCode(), wxID_CANCEL);
        EXPECT_EQ(SpeedDialName(CommittedBank, 15), check ? "EDITED" : "") << check;
    }
    // The loop ends with the flag at 0. It is a global, so it is set to 1 again before the test
    // leaves.
    DuplicateCheck = 1;
}

// A table saved through the menu and loaded back through it: the speed-dial table as .dat3 and
// .csv, the extension directory as .dat4 and .csv.
TEST_F(MenuDlgsTest, FileKindDialogLoadsAndSavesEachTable) {
    // button is the choice in the file-kind dialog, filter is what the file dialog must then be
    // given, and document is the name of the file to load.
    struct Case {
        int button;
        const char* filter;
        const char* document;
    };
    const Case cases[] = {
        {IDC_FILE_KIND_SPEED_DIAL, kSpeedDialFileFilter, "book.dat3"},
        {IDC_FILE_KIND_EXTENSION, kExtensionFileFilter, "ext.dat4"},
    };
    for (const Case& c : cases) {
        const bool speedDial = c.button == IDC_FILE_KIND_SPEED_DIAL;
        const std::filesystem::path document = m_dir / c.document;
        // Gives names such as book.dat3.csv. The last extension decides the format, so the .dat3
        // in the middle must not lead to an XML document.
        const std::filesystem::path csv = m_dir / (std::string(c.document) + ".csv");
        // A document made by the core's own save, holding one entry the start-up data lacks.
        SetStartUpPhoneBook();
        if (speedDial) {
            ASSERT_TRUE(PutSpeedDial(4321, SpeedDialRecord("0455556666", "LOADED")));
        } else {
            ExchangeRecord record = ExchangeRecord::Empty();
            SetFieldText(record.PhoneNumber, "105");
            SetFieldText(record.Name, "LOADED");
            ASSERT_TRUE(PutExtension(105, record));
        }
        // Kind 1 is the speed-dial table and kind 2 the extension directory, the same values
        // LocalFileKind takes after a choice in the dialog. A result of 1 means the file was
        // written.
        ASSERT_EQ(SaveLocalFile(document, speedDial ? 1 : 2, m_ui, m_clock, FreeDiskBytes), 1);
        // Puts the start-up data back, so the LOADED entry can reach the tables again through the
        // file alone.
        SetStartUpPhoneBook();

        CEditMenuDlg menu(nullptr, m_context);
        bool buttonsBack = false;
        // Expectations are used up in the order the dialogs open. OnKind opens the file dialog
        // while the file-kind callback is still running, so the file dialog comes second in the
        // list.
        wxTEST_DIALOG(menu.OnLoad(), FileKind([&](CFileKindDlg* dlg) {
                          dlg->OnKind(c.button);
                          // Read after OnKind has returned: the dialog must be usable again once
                          // the file action is over, both the chosen button and Cancel.
                          buttonsBack = dlg->Button(c.button)->IsEnabled() &&
                                        dlg->Button(wxID_CANCEL)->IsEnabled();
                      }),
                      ExpectFileDialog(kLoadDialogTitle, c.filter, false, document.string()));
        EXPECT_TRUE(buttonsBack);
        EXPECT_EQ(LocalFileKind, speedDial ? 1 : 2);
        if (speedDial) {
            EXPECT_EQ(SpeedDialName(CommittedBank, 4321), "LOADED");
            // ResetWorkingBanks after the load: the editor's pages show the loaded table.
            EXPECT_EQ(SpeedDialName(WorkingBank, 4321), "LOADED");
            EXPECT_EQ(SpeedDialName(StagingBank, 4321), "LOADED");
        } else {
            EXPECT_EQ(ExtensionName(105), "LOADED");
        }

        // Saved as .csv, the file kind chosen by its extension; the file holds the entry.
        wxTEST_DIALOG(menu.OnSave(), FileKind([&](CFileKindDlg* dlg) { dlg->OnKind(c.button); }),
                      ExpectFileDialog(kSaveDialogTitle, c.filter, true, csv.string()));
        // The entry's name proves that the table was written, and the lack of an XML declaration
        // proves that the CSV format was chosen.
        const std::string saved = ReadFileBytes(csv);
        EXPECT_NE(saved.find("LOADED"), std::string::npos) << c.document;
        EXPECT_EQ(saved.find("<?xml"), std::string::npos) << c.document;
    }
}

// The entry is placed in WorkingBank, as a browser edit would be, and has to arrive both in
// CommittedBank and in the saved file. A save that skipped the commit would write the table
// without it.
TEST_F(MenuDlgsTest, SaveFromTheMenuCommitsTheBrowserEditsAndAddsTheExtension) {
    ASSERT_TRUE(PutSpeedDialInto(WorkingBank, 77, SpeedDialRecord("0612345678", "BROWSER")));
    CEditMenuDlg menu(nullptr, m_context);
    // A name typed without an extension gets the one of the filter: .dat3.
    const std::filesystem::path typed = m_dir / "typed";
    wxTEST_DIALOG(menu.OnSave(),
                  FileKind([&](CFileKindDlg* dlg) { dlg->OnKind(IDC_FILE_KIND_SPEED_DIAL); }),
                  ExpectFileDialog(kSaveDialogTitle, kSpeedDialFileFilter, true, typed.string()));
    EXPECT_EQ(SpeedDialName(CommittedBank, 77), "BROWSER");
    const std::string saved = ReadFileBytes(m_dir / "typed.dat3");
    // Searching backwards from position 0 can match at the very start alone, so 0 means the file
    // begins with the XML declaration.
    EXPECT_EQ(saved.rfind("<?xml", 0), 0u);
    EXPECT_NE(saved.find("BROWSER"), std::string::npos);

    // The same name again: the file with the extension exists, so the overwrite question comes;
    // No gives the dialog again, and Cancel there ends the save.
    wxTEST_DIALOG(menu.OnSave(),
                  FileKind([&](CFileKindDlg* dlg) { dlg->OnKind(IDC_FILE_KIND_SPEED_DIAL); }),
                  ExpectFileDialog(kSaveDialogTitle, kSpeedDialFileFilter, true, typed.string()),
                  ExpectMessage("typed.dat3 は既に存在します。\n上書きしますか?", kSaveDialogTitle,
                                wxICON_QUESTION, wxID_NO),
                  ExpectFileDialog(kSaveDialogTitle, kSpeedDialFileFilter, true, ""));
}

// The four expectations are one chain: kind, missing file, message, then the file dialog again.
// The empty answer to the last one stands for Cancel and ends the loop.
TEST_F(MenuDlgsTest, MissingFileAsksAgainAndCancelChangesNothing) {
    CEditMenuDlg menu(nullptr, m_context);
    const std::string missing = (m_dir / "missing.dat3").string();
    wxTEST_DIALOG(menu.OnLoad(),
                  FileKind([&](CFileKindDlg* dlg) { dlg->OnKind(IDC_FILE_KIND_SPEED_DIAL); }),
                  ExpectFileDialog(kLoadDialogTitle, kSpeedDialFileFilter, false, missing),
                  ExpectMessage(kNotFound, "ファイルの確認", wxICON_EXCLAMATION),
                  ExpectFileDialog(kLoadDialogTitle, kSpeedDialFileFilter, false, ""));
    // The kind is recorded when it is chosen, so it stays 1 although no file was loaded.
    EXPECT_EQ(LocalFileKind, 1);
}

// Writes three records to CSV, clears the table and reads them back. It also checks the focus, the
// lock state and the archive that the load fills.
TEST_F(MenuDlgsTest, CallHistoryCsvSaveAndLoadFromItsMenu) {
    for (std::uint16_t n = 1; n <= 3; ++n) {
        CallHistoryRecord record{};
        // Numbers start at 1 while positions start at 0, so item 3 is at position 2, which is
        // where the checks after the load look.
        record.ItemNo = n;
        SetFieldText(record.CallDate, "2026/12/14");
        SetFieldText(record.CallerName, "CALLER" + std::to_string(n));
        // A nonzero value that must come back unchanged from the CSV file.
        record.ResultFlags = 0x83;
        ASSERT_TRUE(PutCallHistory(n - 1, record));
    }
    CHistoryMenuDlg menu(nullptr, m_context);
    // The menu has to be on screen, since the test reads the keyboard focus later.
    ShowAndSettle(&menu);
    const std::filesystem::path csv = m_dir / "history.csv";
    wxTEST_DIALOG(menu.OnSave(),
                  ExpectFileDialog(kSaveDialogTitle, kCallHistoryFileFilter, true, csv.string()));
    RunEventsFor(std::chrono::milliseconds(30));
    // After the file action the focus is back on the button that started it: save here, load
    // further down.
    EXPECT_EQ(wxWindow::FindFocus(), menu.Button(IDC_MENU_SAVE));
    EXPECT_FALSE(menu.IsLocked());
    const std::string saved = ReadFileBytes(csv);
    // A row begins with the item number and the date, so this finds the third record.
    EXPECT_NE(saved.find("3,2026/12/14,"), std::string::npos);

    // Without this the records read below could be the ones put in at the start and not those from
    // the file.
    ClearCallHistory();
    wxTEST_DIALOG(menu.OnLoad(),
                  ExpectFileDialog(kLoadDialogTitle, kCallHistoryFileFilter, false, csv.string()));
    RunEventsFor(std::chrono::milliseconds(30));
    EXPECT_EQ(wxWindow::FindFocus(), menu.Button(IDC_MENU_LOAD));
    CallHistoryRecord loaded{};
    ASSERT_TRUE(GetCallHistory(2, loaded));
    EXPECT_EQ(loaded.ItemNo, 3);
    EXPECT_EQ(FieldText(loaded.CallerName), "CALLER3");
    EXPECT_EQ(loaded.ResultFlags, 0x83);
    // The loaded file also went into the default archive of the data folder.
    CCallArchive archive;
    std::string error;
    // SetUp pointed g_szStartDir at this folder, so the archive appears here. OpenExisting is used
    // so that a missing archive fails the test.
    ASSERT_TRUE(archive.OpenExisting(m_dir / "callarchive.sqlite", error)) << error;
    EXPECT_EQ(archive.RecordCount(error), 3);

    // Cancel in the file dialog does nothing.
    wxTEST_DIALOG(menu.OnLoad(),
                  ExpectFileDialog(kLoadDialogTitle, kCallHistoryFileFilter, false, ""));
    // Position 2 still holds item 3, so a cancelled load leaves the table as it was and does not
    // clear it first.
    ASSERT_TRUE(GetCallHistory(2, loaded));
    EXPECT_EQ(loaded.ItemNo, 3);
    menu.Hide();
}

// A file action waits for the data lock while a browser request holds it, and the GUI keeps
// handling events meanwhile: a call handed to the GUI thread by the lock holder runs before the
// lock is free, as the validation message of a request must.
TEST_F(MenuDlgsTest, FileActionWaitsForTheDataLockWhileHandlingEvents) {
    for (std::uint16_t n = 1; n <= 2; ++n) {
        CallHistoryRecord record{};
        record.ItemNo = n;
        ASSERT_TRUE(PutCallHistory(n - 1, record));
    }
    // The three flags are shared between the request thread and the GUI thread, hence atomic.
    std::atomic<bool> holding{false};
    std::atomic<bool> handled{false};
    std::atomic<bool> savedWhileHeld{false};
    const std::filesystem::path csv = m_dir / "locked.csv";
    // Plays the browser request: takes the data lock, hands a call to the GUI thread and keeps the
    // lock until that call has run. If the save blocked the GUI thread without handling events,
    // handled would stay false while the lock is held.
    std::thread request([&] {
        std::lock_guard<std::mutex> lock(m_csData);
        holding = true;
        wxTheApp->CallAfter([&] { handled = true; });
        // At most 500 waits of 10 ms, about 5 seconds. The limit releases the lock in the end, so
        // a blocked GUI thread gives a failed check and not an endless test.
        for (int i = 0; i < 500 && !handled; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Read while the lock is still held. A file that exists by now would mean the save went
        // ahead without waiting.
        savedWhileHeld = std::filesystem::exists(csv);
    });
    while (!holding) std::this_thread::yield();
    // The loop above has seen holding, so the lock is certainly taken when OnSave asks for it.
    CHistoryMenuDlg menu(nullptr, m_context);
    wxTEST_DIALOG(menu.OnSave(),
                  ExpectFileDialog(kSaveDialogTitle, kCallHistoryFileFilter, true, csv.string()));
    // Joined before the checks, so the thread has stored savedWhileHeld and no longer uses the
    // local variables it refers to.
    request.join();
    EXPECT_TRUE(handled);
    EXPECT_FALSE(savedWhileHeld);
    EXPECT_TRUE(std::filesystem::exists(csv));
}

// The mode given to the constructor decides whether the import button exists: a load dialog has
// it, and for a save Button gives null.
TEST_F(MenuDlgsTest, ImportIsOfferedForALoadOnly) {
    CFileKindDlg load(nullptr, m_context, CFileKindDlg::Mode::Load);
    CFileKindDlg save(nullptr, m_context, CFileKindDlg::Mode::Save);
    ASSERT_NE(load.Button(IDC_FILE_KIND_IMPORT), nullptr);
    EXPECT_EQ(load.Button(IDC_FILE_KIND_IMPORT)->GetLabel().utf8_string(), "取り込み");
    EXPECT_EQ(save.Button(IDC_FILE_KIND_IMPORT), nullptr);
    ShowAndSettle(&load);
    ExpectTextsFit(&load);
    load.Hide();
}

}  // namespace
