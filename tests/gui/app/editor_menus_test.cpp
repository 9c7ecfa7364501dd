// The display buttons and the closing of the two menus with their editor servers on loopback:
// the server's start (once) and a browser window per click (the browser replaced by a recording
// program through VORNEX_BROWSER), the memory and start failures, 戻る stopping the server and
// committing the edits, and a close while the validation message of a submitted form is pending.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/edit_menu_dlg.h"
#include "app/error_dlg.h"
#include "app/history_menu_dlg.h"
#include "app/wx_ui_port.h"
#include "callhistory/call_history_table.h"
#include "gui_test_support.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "phonebook/edit_check.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

namespace {

const char* const kNoMemory = "\nメモリ不足のため、\nサーバが起動できませんでした。\n";
const char* const kStartFailed = "\nサーバの起動に失敗しました。\n";
const char* const kUsageMessage0012 = "短縮番号 0012 の用途が「0」または範囲外に設定されています。";

ExpectMessage Error(const std::string& text) {
    return ExpectMessage(text, "エラー", wxICON_EXCLAMATION);
}

std::string Name(const PhoneBookBank& bank, int number) {
    return std::string(FieldText(bank.SpeedDial[static_cast<std::size_t>(number)].Name));
}

// Entry 0012 of the first speed-dial page with a phone number and usage 0: the usage message.
std::string UsageErrorBody() {
    return "m070_0012n1=0311112222&m070_0012n2=&m070_0012n3=&m070_0012n4=0&m070_0012n5=02&"
           "m070_0012n6=1";
}

class EditorMenusTest : public testing::Test {
  protected:
    void SetUp() override {
        InitialiseDataImage();
        ClearCallHistory();
        m_record = m_dir / "browser-record.txt";
        const std::filesystem::path script = m_dir / "browser.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << m_record.string() << "'\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        if (const char* old = std::getenv("VORNEX_BROWSER")) m_oldBrowser = old;
        setenv("VORNEX_BROWSER", script.c_str(), 1);
    }
    void TearDown() override {
        if (m_oldBrowser.empty()) {
            unsetenv("VORNEX_BROWSER");
        } else {
            setenv("VORNEX_BROWSER", m_oldBrowser.c_str(), 1);
        }
    }

    // A menu whose server listens on a port the system chooses and serves the project's pages.
    template <class Menu>
    std::unique_ptr<Menu> MakeMenu() {
        auto menu = std::make_unique<Menu>(nullptr, m_context);
        menu->Editor().SetPort(0);
        menu->Editor().SetDocumentRoot(VORNEX_HTML_FILES_DIR);
        return menu;
    }

    // The addresses the recording browser was started with, one per start, waited for.
    std::vector<std::string> BrowserStarts(std::size_t expected) {
        std::vector<std::string> lines;
        for (int i = 0; i < 500; ++i) {
            lines.clear();
            std::istringstream in(ReadFileBytes(m_record));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }

    TempDir m_dir;
    std::filesystem::path m_record;
    std::string m_oldBrowser;
    WxUiPort m_ui;
    FakeClock m_clock;
    std::unique_ptr<CMainUnitLink> m_link;
    std::mutex m_csData;
    ToolContext m_context{m_ui, m_clock, m_link, m_csData};
};

TEST_F(EditorMenusTest, DisplayStartsTheServerOnceAndOpensABrowserWindowPerClick) {
    std::memcpy(CommittedBank.SpeedDial[40].Name.data(), "COMMITTED", 10);
    std::memcpy(WorkingBank.SpeedDial[40].Name.data(), "STALE", 6);
    auto menu = MakeMenu<CEditMenuDlg>();
    ShowAndSettle(menu.get());
    ClickButton(menu.get(), IDC_MENU_DISPLAY);
    ASSERT_TRUE(menu->Editor().IsRunning());
    const std::string address = menu->Editor().Address();
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(menu->Editor().Port()) + "/");
    // ResetWorkingBanks after the start: the pages show what the tool holds.
    EXPECT_EQ(Name(WorkingBank, 40), "COMMITTED");
    EXPECT_EQ(BrowserStarts(1), std::vector<std::string>{address});
    const std::string page = HttpGet(menu->Editor().Port(), "/");
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page.substr(0, 80);
    EXPECT_NE(page.find("text/html"), std::string::npos);
    EXPECT_FALSE(menu->IsLocked());
    EXPECT_EQ(wxWindow::FindFocus(), menu->Button(IDC_MENU_DISPLAY));

    // A second click opens a second window on the same server and leaves the banks alone.
    std::memcpy(WorkingBank.SpeedDial[40].Name.data(), "EDITED", 7);
    ClickButton(menu.get(), IDC_MENU_DISPLAY);
    EXPECT_EQ(BrowserStarts(2), (std::vector<std::string>{address, address}));
    EXPECT_EQ(menu->Editor().Address(), address);
    EXPECT_EQ(Name(WorkingBank, 40), "EDITED");
    menu->Hide();
}

TEST_F(EditorMenusTest, HistoryDisplayServesTheViewerStartPage) {
    auto menu = MakeMenu<CHistoryMenuDlg>();
    ClickButton(menu.get(), IDC_MENU_DISPLAY);
    ASSERT_TRUE(menu->Editor().IsRunning());
    EXPECT_EQ(BrowserStarts(1), std::vector<std::string>{menu->Editor().Address()});
    const std::string page = HttpGet(menu->Editor().Port(), "/");
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_NE(
        page.find(ReadFileBytes(std::filesystem::path(VORNEX_HTML_FILES_DIR) / "hoshu_icmhst.html")
                      .substr(0, 40)),
        std::string::npos);
    const int port = menu->Editor().Port();
    ClickButton(menu.get(), wxID_CANCEL);
    EXPECT_EQ(menu->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(AcceptsConnections(port));
}

TEST_F(EditorMenusTest, HistoryReportOpensTheReportPageOfTheArchive) {
    g_szStartDir = m_dir.Path().string();
    auto menu = MakeMenu<CHistoryMenuDlg>();
    ShowAndSettle(menu.get());
    ClickButton(menu.get(), IDC_MENU_REPORT);
    ASSERT_TRUE(menu->Editor().IsRunning());
    EXPECT_EQ(BrowserStarts(1),
              std::vector<std::string>{menu->Editor().Address() + "hoshu_icmhst_report.html"});
    EXPECT_FALSE(menu->IsLocked());
    EXPECT_EQ(wxWindow::FindFocus(), menu->Button(IDC_MENU_REPORT));
    const std::string page = HttpGet(menu->Editor().Port(), "/hoshu_icmhst_report.html");
    EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << page.substr(0, 80);
    // No archive in the data folder yet: the report says so, and none is made.
    const std::string report = HttpGet(menu->Editor().Port(), "/vx_report.js");
    EXPECT_NE(report.find("<report error="), std::string::npos) << report.substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "callarchive.sqlite"));
    ClickButton(menu.get(), wxID_CANCEL);
}

TEST_F(EditorMenusTest, TooLittleMemoryShowsTheMessageEveryTimeAndStartsNothing) {
    for (bool history : {false, true}) {
        std::unique_ptr<CMenuDlgBase> menu;
        if (history) {
            menu = MakeMenu<CHistoryMenuDlg>();
        } else {
            menu = MakeMenu<CEditMenuDlg>();
        }
        menu->Editor().SetMemoryQuery([] { return std::optional<std::uint64_t>(12287999); });
        for (int click = 0; click < 2; ++click) {
            wxTEST_DIALOG(menu->OnDisplay(), Error(kNoMemory));
            EXPECT_FALSE(menu->Editor().IsRunning());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

TEST_F(EditorMenusTest, PortThatCannotBeBoundShowsTheStartFailure) {
    // Another program listens on the port.
    int other = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(other, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(other, 1), 0);
    ASSERT_EQ(getsockname(other, reinterpret_cast<sockaddr*>(&address), &length), 0);
    auto menu = MakeMenu<CEditMenuDlg>();
    menu->Editor().SetPort(ntohs(address.sin_port));
    wxTEST_DIALOG(menu->OnDisplay(), Error("\nバインドに失敗しました。\nerr:98"),
                  Error(kStartFailed));
    EXPECT_FALSE(menu->Editor().IsRunning());
    EXPECT_FALSE(std::filesystem::exists(m_record));
    close(other);
}

TEST_F(EditorMenusTest, NoBrowserOrOneThatReportsFailureShowsTheAddressToOpenByHand) {
    // No program of the chain is found (xdg-open neither, on an empty PATH), or the one started
    // ends with a failing status as an opener does that finds no browser.
    TempDir emptyPath;
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", emptyPath.Path().c_str(), 1);
    unsetenv("BROWSER");
    for (const char* browser : {"/nonexistent/browser", "/bin/false"}) {
        setenv("VORNEX_BROWSER", browser, 1);
        auto menu = MakeMenu<CEditMenuDlg>();
        std::string shown;
        wxTEST_DIALOG(
            {
                menu->OnDisplay();
                EXPECT_TRUE(RunEventsUntil([&] { return !shown.empty(); })) << browser;
            },
            ExpectDialog<wxMessageDialog>("no browser message", [&](wxMessageDialog* box) {
                shown = box->GetMessage().utf8_string();
                EXPECT_EQ(box->GetCaption().utf8_string(), "エラー");
                return wxID_OK;
            }));
        EXPECT_TRUE(menu->Editor().IsRunning());
        EXPECT_EQ(shown,
                  "\nブラウザを起動できませんでした。\nブラウザで次のアドレスを開いてください。\n" +
                      menu->Editor().Address() + "\n")
            << browser;
    }
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(EditorMenusTest, BackStopsTheServerAndCommitsTheEdits) {
    auto menu = MakeMenu<CEditMenuDlg>();
    ShowAndSettle(menu.get());
    ClickButton(menu.get(), IDC_MENU_DISPLAY);
    ASSERT_TRUE(menu->Editor().IsRunning());
    const int port = menu->Editor().Port();
    ASSERT_TRUE(AcceptsConnections(port));
    std::memcpy(WorkingBank.SpeedDial[99].Name.data(), "EDITED", 7);
    PressKey(menu->Button(IDC_MENU_LOAD), WXK_ESCAPE);
    EXPECT_EQ(menu->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(menu->Editor().IsRunning());
    EXPECT_FALSE(AcceptsConnections(port));
    EXPECT_EQ(Name(CommittedBank, 99), "EDITED");
}

// The form's validation message waits for the user in a server worker that holds the data lock;
// 戻る meanwhile waits for the lock while the GUI keeps handling events, so the message shows (in
// the tool's error dialog, above other windows), is answered, and then the close completes.
TEST_F(EditorMenusTest, CloseDuringAPendingValidationMessageCompletesAfterTheAnswer) {
    auto menu = MakeMenu<CEditMenuDlg>();
    ShowAndSettle(menu.get());
    ClickButton(menu.get(), IDC_MENU_DISPLAY);
    ASSERT_TRUE(menu->Editor().IsRunning());
    const int port = menu->Editor().Port();
    std::string answer;
    std::thread browser(
        [&] { answer = HttpPostForm(port, "/16tansyuku_01m.html", UsageErrorBody()); });
    // Waited for without handling events: the message stays pending until 戻る.
    for (int i = 0; i < 2000 && menu->EditorPort().PendingMessages() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(menu->EditorPort().PendingMessages(), 1);
    bool onTop = false;
    wxTEST_DIALOG(menu->OnCancel(),
                  ExpectDialog<CErrorDlg>("validation message", [&](CErrorDlg* dlg) {
                      EXPECT_EQ(dlg->Message().utf8_string(), kUsageMessage0012);
                      onTop = dlg->HasFlag(wxSTAY_ON_TOP);
                      return wxID_OK;
                  }));
    browser.join();
    EXPECT_TRUE(onTop);
    EXPECT_EQ(menu->GetReturnCode(), wxID_CANCEL);
    EXPECT_FALSE(menu->Editor().IsRunning());
    EXPECT_EQ(menu->EditorPort().PendingMessages(), 0);
    // Closing came first: the connection was shut with the server, so no redirect to the page
    // reached the browser after the editor had gone.
    EXPECT_EQ(answer.find("303 See Other"), std::string::npos) << answer.substr(0, 80);
    EXPECT_EQ(answer.find("Location:"), std::string::npos) << answer.substr(0, 80);
    EXPECT_FALSE(AcceptsConnections(port));
}

}  // namespace
