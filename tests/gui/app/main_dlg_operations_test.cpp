// The three operations of the main window against the simulated main unit on a thread of this
// process: the dialogs in their order (answered by wxTEST_DIALOG), the messages, the busy state
// and what lands in the start-up folder, the model and the main unit.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cstring>

#include "app/connect_dlg.h"
#include "app/diff_result_dlg.h"
#include "app/edit_menu_dlg.h"
#include "app/main_dlg.h"
#include "app/password_dlg.h"
#include "app/write_range_dlg.h"
#include "app/wx_ui_port.h"
#include "callhistory/call_history_table.h"
#include "gui_test_support.h"
#include "interpreter/data_image.h"
#include "link/cipher_library.h"
#include "link/main_unit_link.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "sim/main_unit_sim.h"
#include "sim/sample_data.h"
#include "support/fake_clock.h"
#include "support/free_port.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kPassword = "4321";
// The general message that follows the link's own message when a transfer fails.
const char* const kCommunicationError = "\n通信エラーが発生しました。\n";

// The connection dialog: types the host and (in the hidden field no user can reach) the port of
// the simulated main unit, then OK; or Cancel.
class ExpectConnect : public wxExpectModalBase<CConnectDlg, ExpectConnect> {
  public:
    // With ok false the port is not used, because the dialog is cancelled before anything is
    // typed.
    ExpectConnect(int port, bool ok = true) : m_port(port), m_ok(ok) {}

  protected:
    int OnInvoked(CConnectDlg* dialog) const override {
        // The hook takes this value as the result of ShowModal(), so the dialog is never put on
        // screen.
        if (!m_ok) return wxID_CANCEL;
        // ChangeValue() sets the text without sending a text event, unlike SetValue().
        dialog->HostEdit()->ChangeValue("127.0.0.1");
        dialog->PortEdit()->ChangeValue(wxString::Format("%d", m_port));
        ClickButton(dialog, wxID_OK);
        // Hands back what the dialog's own OK handler left as return code instead of assuming
        // wxID_OK, so the dialog's handling of the fields is part of the test.
        return dialog->GetReturnCode();
    }
    wxString GetDefaultDescription() const override { return "connection dialog"; }

  private:
    int m_port;
    bool m_ok;
};

// The password dialog: enters the password the simulated main unit was started with and clicks OK,
// or cancels without typing.
class ExpectPassword : public wxExpectModalBase<CPasswordDlg, ExpectPassword> {
  public:
    explicit ExpectPassword(bool ok = true) : m_ok(ok) {}

  protected:
    int OnInvoked(CPasswordDlg* dialog) const override {
        if (!m_ok) return wxID_CANCEL;
        dialog->PasswordEdit()->ChangeValue(kPassword);
        ClickButton(dialog, wxID_OK);
        return dialog->GetReturnCode();
    }
    wxString GetDefaultDescription() const override { return "password dialog"; }

  private:
    bool m_ok;
};

// Ticks the boxes of the entries as clicks would.
void TickBoxes(CWriteRangeDlg* dialog, const std::vector<int>& entries) {
    for (int entry : entries) {
        wxCheckBox* box = dialog->Box(entry);
        // SetValue() changes the box without telling the dialog, so the event a real click would
        // send is built by hand below.
        box->SetValue(true);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        // The state travels in the event too: IsChecked() of a handler reads this number, not the
        // box.
        click.SetInt(1);
        box->GetEventHandler()->ProcessEvent(click);
    }
}

// The range dialog: ticks the entries, then OK; Cancel without entries.
class ExpectRange : public wxExpectModalBase<CWriteRangeDlg, ExpectRange> {
  public:
    // Entries 0 to 19 stand for blocks of 500 speed-dial numbers, so number 600 is in entry 600 /
    // 500 = 1 and number 9999 in entry 19. Entry 20 stands for the extensions.
    explicit ExpectRange(std::vector<int> entries) : m_entries(std::move(entries)) {}

  protected:
    int OnInvoked(CWriteRangeDlg* dialog) const override {
        if (m_entries.empty()) return wxID_CANCEL;
        TickBoxes(dialog, m_entries);
        ClickButton(dialog, wxID_OK);
        return dialog->GetReturnCode();
    }
    wxString GetDefaultDescription() const override { return "range dialog"; }

  private:
    std::vector<int> m_entries;
};

// The range dialog with a compare: ticks the entries, clicks 比較 (whose result window is the
// next expectation), then leaves with Cancel.
class ExpectRangeCompare : public wxExpectModalBase<CWriteRangeDlg, ExpectRangeCompare> {
  public:
    explicit ExpectRangeCompare(std::vector<int> entries) : m_entries(std::move(entries)) {}

  protected:
    int OnInvoked(CWriteRangeDlg* dialog) const override {
        TickBoxes(dialog, m_entries);
        // The hook answers in place of the modal loop, so the dialog has to be shown by hand to be
        // pictured, and hidden again afterwards.
        dialog->Show();
        EXPECT_TRUE(SaveScreenshot(dialog, "write_range_with_compare"));
        // The result window opens inside this click. Its expectation must therefore directly
        // follow this one in the wxTEST_DIALOG list.
        ClickButton(dialog, kWriteRangeCompareId);
        dialog->Hide();
        // Leaving with Cancel ends the operation before anything is written.
        return wxID_CANCEL;
    }
    wxString GetDefaultDescription() const override { return "range dialog with compare"; }

  private:
    std::vector<int> m_entries;
};

// A result window: its caption, the rows of its list (number, change, field, old, new), and a
// screenshot of it as shown.
class ExpectDiffResult : public wxExpectModalBase<CDiffResultDlg, ExpectDiffResult> {
  public:
    // Each row needs exactly the five texts of columns 1 to 5, since they are read by index
    // without a length check. An empty list of rows stands for a window that reports no
    // difference.
    ExpectDiffResult(std::string caption, std::string summary,
                     std::vector<std::vector<std::string>> rows, std::string screenshot)
        : m_caption(std::move(caption)),
          m_summary(std::move(summary)),
          m_rows(std::move(rows)),
          m_screenshot(std::move(screenshot)) {}

  protected:
    int OnInvoked(CDiffResultDlg* dialog) const override {
        EXPECT_EQ(dialog->GetTitle().utf8_string(), m_caption);
        EXPECT_EQ(dialog->Summary().utf8_string(), m_summary);
        wxListCtrl* list = dialog->List();
        EXPECT_EQ(list->GetItemCount(), static_cast<int>(m_rows.size()));
        // Bounded by both counts: when they differ, the failure above is recorded and the rows
        // that both sides have are still compared.
        for (int row = 0; row < list->GetItemCount() && row < static_cast<int>(m_rows.size());
             ++row) {
            // Column 0 of the list is not compared, so list column 1 belongs to index 0 of the
            // expected row and column 5 to index 4.
            for (int column = 1; column < 6; ++column) {
                EXPECT_EQ(list->GetItemText(row, column).utf8_string(), m_rows[row][column - 1])
                    << "row " << row << " column " << column;
            }
        }
        dialog->Show();
        // The window has just been shown outside a modal loop, so its first layout and painting
        // need some events before the picture.
        RunEventsFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(SaveScreenshot(dialog, m_screenshot));
        dialog->Hide();
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "diff result window"; }

  private:
    std::string m_caption;
    std::string m_summary;
    std::vector<std::vector<std::string>> m_rows;
    std::string m_screenshot;
};

ExpectMessage WriteDone() {
    return ExpectMessage("\n電話帳データの書込が正常に終了しました。\n", "電話帳データの書込の終了",
                         wxICON_INFORMATION);
}
// Offered after a finished write. With wxID_OK the tool reads the data back and opens a result
// window, which then has to be the next expectation; with wxID_CANCEL the write ends here.
ExpectMessage VerifyQuestion(int answer) {
    return ExpectMessage("\n書込んだ内容を主装置から読み出して確認しますか？\n",
                         "電話帳データの書込結果の確認", wxICON_QUESTION, answer);
}

ExpectMessage Error(const char* text) { return ExpectMessage(text, "エラー", wxICON_EXCLAMATION); }

ExpectMessage ReadQuestion(int answer = wxID_OK) {
    return ExpectMessage("\n電話帳データの読込を開始します。\n", "電話帳データの読込確認",
                         wxICON_QUESTION, answer);
}
ExpectMessage ReadDone() {
    return ExpectMessage("\n電話帳データの読込が正常に終了しました。\n", "電話帳データの読込の終了",
                         wxICON_INFORMATION);
}
// Asked after the password and before the transfer; wxID_CANCEL ends the operation without
// contacting the main unit.
ExpectMessage HistoryQuestion(int answer = wxID_OK) {
    return ExpectMessage("\n内線着信履歴データの読込を開始します。\n",
                         "内線着信履歴データの読込確認", wxICON_QUESTION, answer);
}

// A message of the link during a transfer, while the progress window shows: that window opened
// centred over the main window and is kept above it (the screenshot shows the two as they lie).
class ExpectMessageOverProgress : public ExpectMessage {
  public:
    // Keeps a plain pointer, so the main window must outlive the expectation.
    ExpectMessageOverProgress(const char* text, wxWindow* mainWindow)
        : ExpectMessage(text, "エラー", wxICON_EXCLAMATION), m_pMainWindow(mainWindow) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        wxWindow* progress = nullptr;
        // The progress window is not reachable through the main dialog, so it is looked for among
        // the open windows by its caption and must be visible. A hidden one does not count.
        for (wxWindow* window : wxTopLevelWindows) {
            if (window->IsShown() &&
                window->GetLabel() ==
                    wxString::FromUTF8(kCommProgressCaption.data(), kCommProgressCaption.size())) {
                progress = window;
            }
        }
        EXPECT_NE(progress, nullptr) << "no progress window on screen";
        // The message is still checked and answered, so a missing progress window fails the test
        // without leaving the transfer unanswered.
        if (progress == nullptr) return ExpectMessage::OnInvoked(dialog);
        const wxRect main = m_pMainWindow->GetScreenRect();
        const wxRect placed = progress->GetScreenRect();
        // Centres are compared instead of corners because the two windows differ in size. The
        // tolerance of one pixel covers the halving of odd sizes: a width of 101 gives 50.
        EXPECT_NEAR(placed.x + placed.width / 2, main.x + main.width / 2, 1);
        EXPECT_NEAR(placed.y + placed.height / 2, main.y + main.height / 2, 1);
        // Being centred does not prove the stacking, so the transient parent known to the window
        // system is compared with the main window's handle.
        EXPECT_EQ(KeptAboveHandle(progress), m_pMainWindow->GetHandle());
        // The picture covers both windows with a margin of 8 pixels on each side. It is taken from
        // the screen, since drawing one window by itself would not show which lies on top.
        EXPECT_TRUE(SaveScreenArea(main.Union(placed).Inflate(8), "progress_over_main_window"));
        return ExpectMessage::OnInvoked(dialog);
    }

  private:
    wxWindow* m_pMainWindow;
};

// Returns the raw bytes of the stored name, which are CP932 and not UTF-8; convert them before
// comparing with text of a window. The length is limited to the field, because a name that fills
// it may have no terminator.
std::string Name(const PhoneBookBank& bank, int number) {
    const SpeedDialEntry& entry = bank.SpeedDial[number];
    return std::string(entry.Name.data(), strnlen(entry.Name.data(), entry.Name.size()));
}

// Gives each test a fresh main window, temporary folders and a link with short time-outs; a test
// calls StartSim() itself when it needs a main unit that answers. The phone book banks, the call
// history and the start-up folder are globals shared by all tests in the process, so the
// constructor resets them before it builds the window.
class MainDlgOperationsTest : public testing::Test {
  protected:
    // With a cipher the tool enciphers through it (as with a library VORNEX_CIPHER_LIBRARY
    // names) and the simulated main unit uses the given cipher kind.
    explicit MainDlgOperationsTest(CCipher* cipher = nullptr,
                                   SimCipherKind simCipher = SimCipherKind::PassThrough)
        : m_simCipher(simCipher) {
        // Set before the window is built from the context. The pointer is not owned and has to
        // outlive the fixture.
        m_context.cipher = cipher;
        InitialiseDataImage();
        ClearCallHistory();
        g_szStartDir = m_startDir.Path().string();
        m_dlg = std::make_unique<CMainDlg>(nullptr, m_context);
        // The link pointer is empty until the main window has been constructed with the context,
        // so these settings cannot move further up.
        m_link->SetListenPort(m_toolPort);
        // Reports success without starting any helper program.
        m_link->SetHelperStarter([](const std::vector<std::string>&) { return true; });
        LinkTimeouts timeouts;
        // Short limits keep a test with a broken transfer from hanging for long.
        timeouts.connectionAnswerLine = 2;
        timeouts.acceptConnection = 5;
        timeouts.untimedLine = 5;
        timeouts.firstFileStatus = 5;
        timeouts.authorisedFileStatus = 5;
        timeouts.fileBody = 5;
        m_link->SetTimeouts(timeouts);
        ShowAndSettle(m_dlg.get());
    }
    ~MainDlgOperationsTest() override {
        // The simulator's thread uses the clock, the folder and the ports of this fixture, so it
        // is stopped before the members go. Tests without a simulator leave the pointer null.
        if (m_sim) m_sim->Stop();
        m_dlg->Hide();
    }

    // storeOther: the file the main unit stores with another name (the store-other fault).
    void StartSim(const std::string& firmware = "5.00", const std::string& storeOther = "") {
        SimOptions options;
        // An empty file name switches the fault off.
        options.faults.storeOther = !storeOther.empty();
        options.faults.faultFile = storeOther;
        // Port 0 lets the system choose a free port, which is known only after Start() and is read
        // back below.
        options.listenPort = 0;
        options.password = kPassword;
        options.firmwareVersion = firmware;
        // Has to be the port the tool's link listens on, because the main unit connects back to
        // it.
        options.callbackPort = static_cast<std::uint16_t>(m_toolPort);
        options.dataFolder = m_simDir.Path();
        options.waitSeconds = 20;
        options.cipher = m_simCipher;
        m_sim = std::make_unique<CMainUnitSim>(options, m_clock);
        std::string error;
        // A failed start leaves just this helper: the test goes on with the failure recorded, no
        // simulator thread and the earlier port number.
        ASSERT_EQ(m_sim->Start(&error), 1) << error;
        m_sim->StartThread();
        m_simPort = m_sim->Port();
    }

    // The idle state after an operation: buttons enabled, focus on the one that started it.
    void ExpectIdleWithFocusOn(int id) {
        // The buttons and the focus are restored through events, which have to run before the
        // state is read.
        RunEventsFor(std::chrono::milliseconds(50));
        EXPECT_FALSE(m_dlg->IsBusy());
        EXPECT_TRUE(m_dlg->IsEnabled());
        for (int button : kMainDlgButtonIds) EXPECT_TRUE(m_dlg->Button(button)->IsEnabled());
        EXPECT_EQ(wxWindow::FindFocus(), m_dlg->Button(id));
    }

    // The editor's server on a port the system chooses, serving the project's pages; started as
    // 詳細設定 starts it, with the browser of VORNEX_BROWSER.
    static void OpenEditor(CEditMenuDlg* menu) {
        // Port 0 again asks for any free port; the tests read the real one from the editor
        // afterwards. Both settings must be in place before OnDisplay() starts the server.
        menu->Editor().SetPort(0);
        menu->Editor().SetDocumentRoot(VORNEX_HTML_FILES_DIR);
        menu->OnDisplay();
        EXPECT_TRUE(menu->Editor().IsRunning());
    }

    // After 戻る entry 0012 holds the edit; block 0 written to the main unit comes back with it.
    void WriteBlockZeroAndReadBack() {
        // Makes sure the edit has reached the committed bank, from which the write takes its data,
        // before the main unit is involved.
        EXPECT_EQ(Name(CommittedBank, 12), "BROWSER");
        wxTEST_DIALOG(m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                      ExpectRange({0}), WriteDone(), VerifyQuestion(wxID_CANCEL));
        // The callers read the phone book once before, so the write is the second session. Waiting
        // for its end makes sure the main unit has finished with the data before it is asked for
        // it.
        ASSERT_TRUE(m_sim->WaitForSessions(2, std::chrono::seconds(30)));
        // Clears the banks, so the values checked below can only come from the main unit and not
        // from what the tool still had in memory.
        InitialiseDataImage();
        ReadPhoneBook();
        EXPECT_EQ(Name(CommittedBank, 12), "BROWSER");
        ExchangeRecord entry{};
        ASSERT_TRUE(GetSpeedDial(CommittedBank, 12, entry));
        EXPECT_EQ(FieldText(entry.PhoneNumber), "0399887766");
    }

    // Runs a complete, successful read. StartSim() has to come first, because the port of the
    // running simulator is typed into the connection dialog.
    void ReadPhoneBook() {
        wxTEST_DIALOG(m_dlg->OnReadPhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                      ReadQuestion(), ReadDone());
    }

    SimCipherKind m_simCipher;
    TempDir m_startDir;
    TempDir m_simDir;
    WxUiPort m_ui;
    FakeClock m_clock;
    // Declared before the context, which refers to it, and filled in when the main window is
    // built.
    std::unique_ptr<CMainUnitLink> m_link;
    std::mutex m_csData;
    // Holds references to the four members above, so they must be declared earlier and are
    // destroyed later than the context and the window.
    ToolContext m_context{m_ui, m_clock, m_link, m_csData};
    std::unique_ptr<CMainDlg> m_dlg;
    std::unique_ptr<CMainUnitSim> m_sim;
    int m_toolPort = FreePort();
    // A port with no listener until StartSim() replaces it, which is what the test of a refused
    // connection relies on.
    int m_simPort = FreePort();
};

TEST_F(MainDlgOperationsTest, PhoneBookReadFillsTheBanksAndTheStartUpFolder) {
    StartSim();
    ReadPhoneBook();
    for (const char* file : {"naisen.txt", "sys-tan.txt", "data-set.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(m_startDir / file)) << file;
    }
    EXPECT_FALSE(Name(CommittedBank, 0).empty());
    // A read must leave all three banks identical, byte for byte, so no later step starts from old
    // data.
    EXPECT_EQ(std::memcmp(&CommittedBank, &WorkingBank, sizeof(PhoneBookBank)), 0);
    EXPECT_EQ(std::memcmp(&CommittedBank, &StagingBank, sizeof(PhoneBookBank)), 0);
    // The link has to keep the port that was typed into the connection dialog.
    EXPECT_EQ(m_link->Port(), m_simPort);
    ExpectIdleWithFocusOn(IDC_READ_PHONEBOOK);
    EXPECT_EQ(m_dlg->ShowNormalCalls(), 1);
    // The progress window is gone.
    EXPECT_EQ(m_ui.FindWindow(kCommProgressCaption), 0u);
}

TEST_F(MainDlgOperationsTest, CancelledDialogsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(CMainDlg&, int)> run;
        // How often this case makes the window show its normal state: 1 when the connection or
        // password dialog is cancelled, 0 when the later confirmation or range dialog is.
        int showNormalCalls;
    };
    // No simulator runs here: each case ends at its cancelled dialog, before a connection would be
    // made. All cases share one window, so a state left behind by one would disturb the next.
    const Case cases[] = {
        {"read, connection",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnReadPhoneBook(), ExpectConnect(port, false));
         },
         1},
        {"read, password",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnReadPhoneBook(), ExpectConnect(port), ExpectPassword(false));
         },
         1},
        {"read, confirmation",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnReadPhoneBook(), ExpectConnect(port), ExpectPassword(),
                           ReadQuestion(wxID_CANCEL));
         },
         0},
        {"write, range",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnWritePhoneBook(), ExpectConnect(port), ExpectPassword(),
                           ExpectRange({}));
         },
         0},
        {"write, password",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnWritePhoneBook(), ExpectConnect(port), ExpectPassword(false));
         },
         1},
        {"history, confirmation",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnReadCallHistory(), ExpectConnect(port), ExpectPassword(),
                           HistoryQuestion(wxID_CANCEL));
         },
         0},
        {"history, connection",
         [](CMainDlg& dlg, int port) {
             wxTEST_DIALOG(dlg.OnReadCallHistory(), ExpectConnect(port, false));
         },
         1},
    };
    const PhoneBookBank before = CommittedBank;
    for (const Case& c : cases) {
        // The counter keeps growing over the cases, so the difference is compared and not the
        // total.
        const int calls = m_dlg->ShowNormalCalls();
        c.run(*m_dlg, m_simPort);
        EXPECT_EQ(m_dlg->ShowNormalCalls() - calls, c.showNormalCalls) << c.name;
        EXPECT_FALSE(m_dlg->IsBusy()) << c.name;
        for (int button : kMainDlgButtonIds) EXPECT_TRUE(m_dlg->Button(button)->IsEnabled());
        EXPECT_EQ(m_ui.FindWindow(kCommProgressCaption), 0u) << c.name;
    }
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof(PhoneBookBank)), 0);
    // Even a temporary file in the start-up folder would count as a change.
    EXPECT_TRUE(std::filesystem::is_empty(m_startDir.Path()));
}

TEST_F(MainDlgOperationsTest, RefusedConnectionShowsTheLinksMessageThenTheGeneralOne) {
    // Nothing listens on the main unit's port.
    wxTEST_DIALOG(m_dlg->OnReadPhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                  ReadQuestion(), ExpectMessageOverProgress("コネクト失敗", m_dlg.get()),
                  Error(kCommunicationError));
    ExpectIdleWithFocusOn(IDC_READ_PHONEBOOK);
    // After a failed transfer the window becomes usable again without the call that a successful
    // one makes.
    EXPECT_EQ(m_dlg->ShowNormalCalls(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_startDir / "data-set.txt"));
}

TEST_F(MainDlgOperationsTest, WriteOfTwoBlocksAndTheExtensionsReachesTheMainUnit) {
    // The read first fills the banks with the main unit's own data, so the write sends a complete
    // phone book with three changes in it.
    StartSim();
    ReadPhoneBook();
    // The length of 6 includes the terminating zero, which cuts off the rest of a longer old name.
    // The other names are set in the same way.
    std::memcpy(CommittedBank.SpeedDial[3].Name.data(), "FIRST", 6);
    // The last number of all, in block 9999 / 500 = 19, tests the upper end of the range.
    std::memcpy(CommittedBank.SpeedDial[9999].Name.data(), "LAST", 5);
    std::memcpy(CommittedBank.Extension[0].ExtensionName.data(), "DESK", 5);
    wxTEST_DIALOG(m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                  ExpectRange({0, 19, 20}), WriteDone(), VerifyQuestion(wxID_CANCEL));
    ExpectIdleWithFocusOn(IDC_WRITE_PHONEBOOK);
    // One call from the read and one from the write.
    EXPECT_EQ(m_dlg->ShowNormalCalls(), 2);
    // Files for all twenty blocks are expected although two were ticked. Each name carries the
    // first number of its block: block 0 gives sys-tan0000.txt and block 19 gives sys-tan9500.txt.
    for (int block = 0; block < 20; ++block) {
        char name[32];
        std::snprintf(name, sizeof name, "sys-tan%04d.txt", block * 500);
        EXPECT_TRUE(std::filesystem::exists(m_startDir / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(m_startDir / "naisen.txt"));
    // The message on the screen can come before the main unit has finished the session, so its
    // files are read only after the read and the write have both ended there.
    ASSERT_TRUE(m_sim->WaitForSessions(2, std::chrono::seconds(30)));
    EXPECT_NE(ReadFileBytes(m_simDir / "sys-tan.txt").find("FIRST"), std::string::npos);

    // The banks are emptied first, so the three names have to come back from the main unit.
    InitialiseDataImage();
    ReadPhoneBook();
    EXPECT_EQ(Name(CommittedBank, 3), "FIRST");
    EXPECT_EQ(Name(CommittedBank, 9999), "LAST");
    const ExtensionEntry& desk = CommittedBank.Extension[0];
    EXPECT_EQ(std::string(desk.ExtensionName.data()), "DESK");
}

TEST_F(MainDlgOperationsTest, AnUploadFileThatCannotBeWrittenEndsTheWriteBeforeConnecting) {
    StartSim();
    ReadPhoneBook();
    // naisen.txt of the read is in the way of the write's naisen.txt.
    std::filesystem::remove(m_startDir / "naisen.txt");
    // A folder with something in it takes the file's name, so the file can neither be opened for
    // writing nor put in place by removing what is there.
    std::filesystem::create_directories(m_startDir / "naisen.txt" / "in-the-way");
    // Counted after the read, whose session is already in the list.
    const std::size_t sessions = m_sim->Reports().size();
    wxTEST_DIALOG(m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                  ExpectRange({0, 20}), Error("\nファイルデータ保存エラー発生\n"));
    RunEventsFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(m_dlg->IsBusy());
    EXPECT_TRUE(m_dlg->IsEnabled());
    for (int button : kMainDlgButtonIds) EXPECT_TRUE(m_dlg->Button(button)->IsEnabled());
    EXPECT_EQ(m_ui.FindWindow(kFileProgressCaption), 0u);
    // An unchanged count shows that the write stopped before it reached the main unit.
    EXPECT_EQ(m_sim->Reports().size(), sessions);
}

// The completion message of a call-history read: how many records were new to the archive.
std::string HistoryReadDone(int added) {
    // The window's text is compared as a whole, so the line breaks and the space before the number
    // matter. With 0 the last line ends in ": 0件".
    std::string text =
        "\n内線着信履歴データの読込が正常に終了しました。\n通話履歴アーカイブに新しく追加した記録:"
        " ";
    text += std::to_string(added);
    text += "件\n";
    return text;
}

TEST_F(MainDlgOperationsTest, CallHistoryReadFillsTheTableAndTheArchive) {
    StartSim();
    wxTEST_DIALOG(m_dlg->OnReadCallHistory(), ExpectConnect(m_simPort), ExpectPassword(),
                  HistoryQuestion(),
                  ExpectMessage(HistoryReadDone(kSampleCallHistoryRecords),
                                "内線着信履歴データの読込の終了", wxICON_INFORMATION));
    // The first and last slot stand for the whole table: with both filled, the records start at
    // slot 0 and reach the expected count.
    for (std::uint16_t slot : {std::uint16_t{0}, std::uint16_t{kSampleCallHistoryRecords - 1}}) {
        CallHistoryRecord record{};
        ASSERT_TRUE(GetCallHistory(slot, record));
        EXPECT_NE(record.CallerExtension[0], '\0') << slot;
    }
    ExpectIdleWithFocusOn(IDC_READ_HISTORY);
    EXPECT_EQ(m_dlg->ShowNormalCalls(), 1);
    // The archive's name contains the host typed into the connection dialog.
    EXPECT_TRUE(std::filesystem::exists(m_startDir / "callarchive-127.0.0.1.sqlite"));

    // The same calls read again are none new.
    wxTEST_DIALOG(
        m_dlg->OnReadCallHistory(), ExpectConnect(m_simPort), ExpectPassword(), HistoryQuestion(),
        ExpectMessage(HistoryReadDone(0), "内線着信履歴データの読込の終了", wxICON_INFORMATION));
}

TEST_F(MainDlgOperationsTest, CallHistoryFromFirmwareZeroShowsTheVersionError) {
    StartSim("0.50");
    // Two messages in a fixed order: the link first names the cause, then the operation reports
    // the general communication error.
    wxTEST_DIALOG(m_dlg->OnReadCallHistory(), ExpectConnect(m_simPort), ExpectPassword(),
                  HistoryQuestion(), Error("バージョンエラー発生"), Error(kCommunicationError));
    CallHistoryRecord record{};
    // The slot can still be read when it is empty; the empty caller field shows that no record was
    // stored.
    ASSERT_TRUE(GetCallHistory(0, record));
    EXPECT_EQ(record.CallerExtension[0], '\0');
    ExpectIdleWithFocusOn(IDC_READ_HISTORY);
    EXPECT_EQ(m_dlg->ShowNormalCalls(), 0);
}

// The keystream test cipher as the library the tool loads at start-up, loaded once.
CCipherLibrary* KeystreamCipherLibrary() {
    // Runs on the first call and keeps its result for the rest of the process. A failed load is
    // reported once and leaves null, which later calls return without trying again.
    static std::unique_ptr<CCipherLibrary> library = [] {
        std::string error;
        auto loaded = CCipherLibrary::Load(VORNEX_KEYSTREAM_CIPHER_LIBRARY, error);
        EXPECT_TRUE(loaded) << error;
        return loaded;
    }();
    // The library stays owned by the static pointer; callers must not delete it.
    return library.get();
}

// The operations through the cipher library against `vornex-mainunit-sim --cipher keystream`.
class MainDlgCipherLibraryTest : public MainDlgOperationsTest {
  protected:
    // Both ends have to use the same cipher, so the library for the tool and the matching kind for
    // the simulator are set together.
    MainDlgCipherLibraryTest()
        : MainDlgOperationsTest(KeystreamCipherLibrary(), SimCipherKind::Keystream) {}
};

TEST_F(MainDlgCipherLibraryTest, ReadWriteAndCallHistoryThroughTheLibrary) {
    // With a null pointer the fixture would have been built without a cipher, so the test stops
    // here instead of going on with a different set-up.
    ASSERT_NE(KeystreamCipherLibrary(), nullptr);
    StartSim();
    ReadPhoneBook();
    EXPECT_FALSE(Name(CommittedBank, 0).empty());

    // Number 600 lies in the second block, which is why entry 1 is ticked below. The 9 bytes are
    // eight letters and the terminator.
    std::memcpy(CommittedBank.SpeedDial[600].Name.data(), "CIPHERED", 9);
    wxTEST_DIALOG(m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
                  ExpectRange({1}), WriteDone(), VerifyQuestion(wxID_CANCEL));
    ASSERT_TRUE(m_sim->WaitForSessions(2, std::chrono::seconds(30)));
    // The name is readable in the main unit's file, so the simulator deciphered what the tool had
    // enciphered.
    EXPECT_NE(ReadFileBytes(m_simDir / "sys-tan.txt").find("CIPHERED"), std::string::npos);

    // The call history takes the same way through the cipher, on the same link and after two
    // earlier transfers.
    wxTEST_DIALOG(m_dlg->OnReadCallHistory(), ExpectConnect(m_simPort), ExpectPassword(),
                  HistoryQuestion(),
                  ExpectMessage(HistoryReadDone(kSampleCallHistoryRecords),
                                "内線着信履歴データの読込の終了", wxICON_INFORMATION));
    CallHistoryRecord record{};
    ASSERT_TRUE(GetCallHistory(0, record));
    EXPECT_NE(record.CallerExtension[0], '\0');
    ExpectIdleWithFocusOn(IDC_READ_HISTORY);
}

// The whole road of an edit: the phone book read from the simulated main unit, the editor opened
// from the main window, entry 0012 changed and sent as the speed-dial page sends it (plain HTTP
// on the editor's address), 戻る, then a write of that block to the main unit and a read back.
TEST_F(MainDlgOperationsTest, EditInTheBrowserThenWriteAndReadBack) {
    StartSim();
    ReadPhoneBook();
    // The command "true" does nothing and succeeds, so opening the browser works without a
    // browser; the test then sends the form itself.
    setenv("VORNEX_BROWSER", "true", 1);
    std::string answer;
    wxTEST_DIALOG(
        m_dlg->OnEditMenu(), ExpectDialog<CEditMenuDlg>("edit menu", [&](CEditMenuDlg* menu) {
            // This function runs in place of the dialog's modal loop, so it has to start the
            // editor itself and close the dialog at the end.
            OpenEditor(menu);
            // The form as the speed-dial page sends it.
            answer = HttpPostForm(menu->Editor().Port(), "/16tansyuku_01m.html",
                                  "m070_0012n1=0399887766&m070_0012n2=BROWSER&m070_0012n3=&"
                                  "m070_0012n4=1&m070_0012n5=01&m070_0012n6=0");
            // Cancel is the id of 戻る, and the server must have stopped by the time the click
            // returns.
            ClickButton(menu, wxID_CANCEL);
            EXPECT_FALSE(menu->Editor().IsRunning());
            return menu->GetReturnCode();
        }));
    // The environment belongs to the whole process, so it is cleared for the tests that follow.
    unsetenv("VORNEX_BROWSER");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the answer. The 303 sends the browser back to the page with a fresh request.
    EXPECT_EQ(answer.rfind("HTTP/1.0 303 See Other\r\n", 0), 0u) << answer.substr(0, 80);
    EXPECT_NE(answer.find("\r\nLocation: /16tansyuku_01m.html\r\n"), std::string::npos);
    WriteBlockZeroAndReadBack();
}

// The same with a real browser: VORNEX_TEST_BROWSER names the program (tests/browser/desktop)
// that opens the address in headless Chromium, edits the entry on the page and sends it.
TEST_F(MainDlgOperationsTest, EditInARealBrowserThenWriteAndReadBack) {
    const char* browser = std::getenv("VORNEX_TEST_BROWSER");
    // An unset and an empty variable both skip the test, before a simulator is started.
    if (browser == nullptr || *browser == '\0') GTEST_SKIP() << "VORNEX_TEST_BROWSER not set";
    StartSim();
    ReadPhoneBook();
    // The browser program is a separate process and reports its end through this file.
    const std::filesystem::path done = m_startDir / "browser-done.txt";
    setenv("VORNEX_BROWSER", (std::string(browser) + " --done " + done.string()).c_str(), 1);
    wxTEST_DIALOG(m_dlg->OnEditMenu(),
                  ExpectDialog<CEditMenuDlg>("edit menu", [&](CEditMenuDlg* menu) {
                      OpenEditor(menu);
                      // Waits for content and not just for the file. Events keep running
                      // meanwhile, so the window stays alive, and the long limit leaves time for a
                      // browser to start.
                      EXPECT_TRUE(RunEventsUntil([&] { return !ReadFileBytes(done).empty(); },
                                                 std::chrono::seconds(240)));
                      // Any other content means the browser's part failed, even though it
                      // finished.
                      EXPECT_EQ(ReadFileBytes(done), "ok\n");
                      ClickButton(menu, wxID_CANCEL);
                      return menu->GetReturnCode();
                  }));
    unsetenv("VORNEX_BROWSER");
    WriteBlockZeroAndReadBack();
}

}  // namespace

namespace {

TEST_F(MainDlgOperationsTest, CompareInTheRangeDialogShowsWhatTheWriteWouldChange) {
    StartSim();
    ReadPhoneBook();
    // Kept before the change, because the compare has to show this value as the one the main unit
    // still holds.
    const std::string oldName = Name(CommittedBank, 1);
    std::memcpy(CommittedBank.SpeedDial[1].Name.data(), "CHANGED", 8);
    // Number 9999 belongs to entry 19, which is not ticked below, so this change must not appear
    // in the result.
    std::memcpy(CommittedBank.SpeedDial[9999].Name.data(), "NOT CHOSEN", 11);
    const PhoneBookBank before = CommittedBank;
    // The compare reads from the main unit too, so the file of the earlier read is kept to show
    // that it is left alone.
    const std::string workFile = ReadFileBytes(m_startDir / "sys-tan.txt");
    wxTEST_DIALOG(
        m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(),
        ExpectRangeCompare({0, 20}),
        ExpectDiffResult("書込内容の比較",
                         "書込むと、選んだ範囲の 1 件が次のとおり変わります（主装置の値 → "
                         "書込む値）。",
                         {{"0001", "変更", "名前", Cp932ToUtf8Lossy(oldName), "CHANGED"}},
                         "compare_window"));
    // Nothing was written and nothing of the tool changed.
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
    EXPECT_EQ(ReadFileBytes(m_startDir / "sys-tan.txt"), workFile);
    // This is the upload file of block 0, which a real write would have created.
    EXPECT_FALSE(std::filesystem::exists(m_startDir / "sys-tan0000.txt"));
    EXPECT_FALSE(m_dlg->IsBusy());
}

TEST_F(MainDlgOperationsTest, TheOfferedCheckAfterAWriteShowsWhatTheMainUnitHoldsElse) {
    StartSim();
    ReadPhoneBook();
    // Number 3 lies in block 0, the one block that is written and then read back for the check.
    std::memcpy(CommittedBank.SpeedDial[3].Name.data(), "WRITTEN", 8);
    wxTEST_DIALOG(
        m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(), ExpectRange({0}),
        WriteDone(), VerifyQuestion(wxID_OK),
        ExpectDiffResult("書込結果の確認", "主装置から読み出した内容は、書込んだとおりでした。", {},
                         "verify_window_equal"));
    ExpectIdleWithFocusOn(IDC_WRITE_PHONEBOOK);

    // The running simulator is stopped before it is replaced by one with the fault. The new one
    // uses the same data folder, and StartSim() updates the port.
    m_sim->Stop();
    StartSim("5.00", "sys-tan0000.txt");
    // Number 3 is changed again but is stored correctly this time, so it must not show up as a
    // difference; the single row comes from the fault, which alters number 0.
    std::memcpy(CommittedBank.SpeedDial[3].Name.data(), "AGAIN", 6);
    wxTEST_DIALOG(
        m_dlg->OnWritePhoneBook(), ExpectConnect(m_simPort), ExpectPassword(), ExpectRange({0}),
        WriteDone(), VerifyQuestion(wxID_OK),
        ExpectDiffResult(
            "書込結果の確認", "主装置から読み出した内容のうち 1 件が、書込んだ内容と違います。",
            {{"0000", "変更", "名前", "STORED-OTHER", Cp932ToUtf8Lossy(Name(CommittedBank, 0))}},
            "verify_window_different"));
    ExpectIdleWithFocusOn(IDC_WRITE_PHONEBOOK);
}

}  // namespace
