// CEditorMenu: the work behind the phone book menu and the call-history menu without their
// windows: setting up, starting and stopping the menu's CEasyHttpServer, opening the browser,
// and the bank copies under the data lock. The dialogs of app/ and `vornex-cli edit` /
// `view-history` drive it; it shows its messages through the UiPort and opens no window.
//
//   CEditorMenu menu(EditorMenuKind::PhoneBook, ui, clock, dataLock);  // the real generator
//                                                                      // and decoder
//   menu.SetOwnerWindow(dialogHandle);
//   menu.OnDisplay();         // 詳細設定 / 内線着信履歴表示: start once, browser each click
//   menu.CommitBeforeSave();  // phone book file save, before its file window
//   menu.Close();             // 戻る: stop (and commit) under the lock; also the destructor
//
// The server listens on 127.0.0.1 only. Its port is VORNEX_HTTP_PORT when set, else 80, and a
// port the system chooses when 80 needs privileges; SetPort overrides that. The document root is
// HTMLFiles/ beside the executable unless SetDocumentRoot says otherwise. Every call is made on
// the one thread that owns the menu (the GUI thread, or the command's main thread); the server's
// own threads only take the data lock around their requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/ui_port.h"
#include "web/call_report_document.h"
#include "web/editor_hooks.h"

class CEasyHttpServer;

enum class EditorMenuKind {
    PhoneBook,    // dialog 222: index page hoshu.html; closing commits the working bank
    CallHistory,  // dialog 391: index page hoshu_icmhst.html; closing only stops the server
};

// The report page of the call-history archive, in the document root.
constexpr std::string_view kCallReportPage = "hoshu_icmhst_report.html";

// Opens the user's browser on a URL; false when it could not be started (nothing is reported).
using BrowserLauncher = std::function<bool(const std::string& url)>;

// Port value of SetPort that means: VORNEX_HTTP_PORT, else 80, else a port the system chooses.
constexpr int kEditorDefaultPort = -1;

class CEditorMenu {
  public:
    // With the editor's page generator and form decoder; their messages are owned by the
    // owner window.
    CEditorMenu(EditorMenuKind kind, UiPort& ui, Clock& clock, std::mutex& dataLock);
    // With the given hooks instead (tests; empty hooks: scripts 404, forms not decoded).
    // Either way the server produces only its own menu's scripts: the call history's (group
    // 24) for the call-history menu, all others for the phone book menu; any other is 404.
    CEditorMenu(EditorMenuKind kind, UiPort& ui, Clock& clock, std::mutex& dataLock,
                EditorHooks hooks);
    // Close(), if it was not called.
    ~CEditorMenu();
    CEditorMenu(const CEditorMenu&) = delete;
    CEditorMenu& operator=(const CEditorMenu&) = delete;

    // Owner of the menu's and the server's message boxes (0: none).
    void SetOwnerWindow(WindowHandle owner);
    // The port to listen on (0: the system chooses); kEditorDefaultPort restores the rule above.
    void SetPort(int port);
    void SetDocumentRoot(std::filesystem::path folder);
    // Replaces the browser start (default: OpenUrlInBrowser of platform/).
    void SetBrowserLauncher(BrowserLauncher launcher);
    // Replaces the query of available memory (default: AvailableMemoryBytes; nullopt counts as
    // enough).
    void SetMemoryQuery(std::function<std::optional<std::uint64_t>()> query);

    // The call-history menu's report page: its data comes from the archives the function names
    // at each request (web/call_report_document.h). Before the server is first started.
    void SetCallReportSource(std::function<CallReportSource()> source);

    // The display button. When the server is not running: with too little available memory
    // shows "\nメモリ不足のため、\nサーバが起動できませんでした。\n" and returns 0; sets the server
    // up (port, document root, owner, index page, the 160 page names) and starts it, on failure
    // stops it, shows "\nサーバの起動に失敗しました。\n" and returns 0; then ResetWorkingBanks
    // under the data lock. Then, also when it was running already, opens the browser on
    // Address(). 1 when the server runs.
    int OnDisplay();
    // The report button of the call-history menu: as OnDisplay, the browser opened on the
    // report page (kCallReportPage).
    int OnReport();
    // As OnDisplay without opening the browser (for `--no-browser` and tests).
    int StartServer();
    bool IsRunning() const;
    // The port the server listens on; 0 while it does not run.
    int Port() const;
    // "http://127.0.0.1:PORT/"; empty while the server does not run.
    std::string Address() const;

    // File save of the phone book menu: under the data lock, CommitWorkingBank when
    // DuplicateCheck is on, so that the browser's edits are saved. Nothing for the call history.
    void CommitBeforeSave();
    // Closing the menu: stop the server (requests still waiting for the data lock give up, no
    // further form is decoded), then for the phone book CommitWorkingBank under the data lock
    // when DuplicateCheck is on. Waits for the request in progress, pumping the UiPort's
    // messages meanwhile, so a validation message of that request can be answered. The server
    // is stopped for good: a closed menu is not opened again.
    void Close();

    CEasyHttpServer& Server();

  private:
    int Start(bool openBrowser, std::string_view page = {});
    // Takes the data lock, handling the UiPort's messages while it waits.
    void LockPumping();

    EditorMenuKind m_kind;
    UiPort& m_ui;
    Clock& m_clock;
    std::mutex& m_dataLock;
    EditorHooks m_hooks;
    std::unique_ptr<CEasyHttpServer> m_server;
    std::atomic<WindowHandle> m_owner{0};  // read by the decoder in the server's workers
    int m_nPort = kEditorDefaultPort;
    std::filesystem::path m_docRoot;
    BrowserLauncher m_launch;
    std::function<std::optional<std::uint64_t>()> m_memory;
    bool m_bClosed = false;
};
