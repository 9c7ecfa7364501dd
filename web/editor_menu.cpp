#include "web/editor_menu.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "phonebook/edit_check.h"
#include "phonebook/phone_book_bank.h"
#include "platform/browser_launch.h"
#include "platform/system_info.h"
#include "web/easy_http_server.h"
#include "web/editor_hooks_factory.h"
#include "web/editor_port.h"
#include "web/page_list.h"
#include "web/script_file.h"

namespace {

constexpr std::uint64_t kMinimumMemory = 12288000;
constexpr std::string_view kErrorCaption = "エラー";
constexpr auto kLockRetry = std::chrono::milliseconds(5);

// The scripts each menu's pages ask for: the call history's records (group 24) for the
// call-history menu; everything else (the phone book's values and searches, the data-setting
// pages) for the phone book menu. A page of one menu cannot read the other's data.
bool MenuServesScript(EditorMenuKind kind, const std::string& path) {
    const bool history = ScriptPageName(path).starts_with("24");
    return kind == EditorMenuKind::CallHistory ? history : !history;
}

EditorHooks OwnScriptsOnly(EditorMenuKind kind, EditorHooks hooks) {
    if (hooks.ProduceScript) {
        hooks.ProduceScript = [kind, produce = std::move(hooks.ProduceScript)](
                                  const std::string& path, const std::string& query, int& modified,
                                  std::string& script) {
            return MenuServesScript(kind, path) && produce(path, query, modified, script);
        };
    }
    return hooks;
}

}  // namespace

CEditorMenu::CEditorMenu(EditorMenuKind kind, UiPort& ui, Clock& clock, std::mutex& dataLock)
    : CEditorMenu(kind, ui, clock, dataLock,
                  MakeEditorHooks(ui, [this] { return m_owner.load(); })) {}

CEditorMenu::CEditorMenu(EditorMenuKind kind, UiPort& ui, Clock& clock, std::mutex& dataLock,
                         EditorHooks hooks)
    : m_kind(kind),
      m_ui(ui),
      m_clock(clock),
      m_dataLock(dataLock),
      m_hooks(OwnScriptsOnly(kind, std::move(hooks))),
      m_server(std::make_unique<CEasyHttpServer>(ui, clock, dataLock, m_hooks)),
      m_launch([](const std::string& url) { return OpenUrlInBrowser(url); }),
      m_memory(AvailableMemoryBytes) {}

CEditorMenu::~CEditorMenu() { Close(); }

void CEditorMenu::SetOwnerWindow(WindowHandle owner) { m_owner = owner; }
void CEditorMenu::SetPort(int port) { m_nPort = port; }
void CEditorMenu::SetDocumentRoot(std::filesystem::path folder) { m_docRoot = std::move(folder); }
void CEditorMenu::SetBrowserLauncher(BrowserLauncher launcher) { m_launch = std::move(launcher); }
void CEditorMenu::SetMemoryQuery(std::function<std::optional<std::uint64_t>()> query) {
    m_memory = std::move(query);
}

bool CEditorMenu::IsRunning() const { return m_server->IsRunning() != 0; }

int CEditorMenu::Port() const { return IsRunning() ? m_server->Port() : 0; }

std::string CEditorMenu::Address() const {
    if (!IsRunning()) return {};
    return "http://127.0.0.1:" + std::to_string(m_server->Port()) + "/";
}

CEasyHttpServer& CEditorMenu::Server() { return *m_server; }

void CEditorMenu::SetCallReportSource(std::function<CallReportSource()> source) {
    m_hooks = WithCallReports(std::move(m_hooks), std::move(source));
}

int CEditorMenu::OnDisplay() { return Start(true); }

int CEditorMenu::OnReport() { return Start(true, kCallReportPage); }

int CEditorMenu::StartServer() { return Start(false); }

int CEditorMenu::Start(bool openBrowser, std::string_view page) {
    if (m_bClosed) return 0;
    if (!IsRunning()) {
        std::optional<std::uint64_t> available = m_memory ? m_memory() : std::nullopt;
        if (available && *available < kMinimumMemory) {
            m_ui.MessageBox(m_owner.load(),
                            "\nメモリ不足のため、\nサーバが起動できませんでした。\n", kErrorCaption,
                            MessageStyle::Error);
            return 0;
        }
        // A server that failed to start once is replaced: each start gets a fresh one.
        m_server = std::make_unique<CEasyHttpServer>(m_ui, m_clock, m_dataLock, m_hooks);
        HttpServerConfig config;
        EditorPortChoice port = ChooseEditorPort(m_nPort, std::getenv("VORNEX_HTTP_PORT"));
        config.nPort = port.port;
        config.bFreePortFallback = port.freePortFallback;
        config.szDocRoot = (m_docRoot.empty() ? DefaultDocumentRoot() : m_docRoot).string();
        config.szIndexFile =
            m_kind == EditorMenuKind::PhoneBook ? "hoshu.html" : "hoshu_icmhst.html";
        m_server->SetConfig(config);
        m_server->SetOwnerWindow(m_owner.load());
        for (const std::string& name : EditorPageNames()) m_server->AddPage(name);
        if (!m_server->Start()) {
            m_server->Stop();
            m_ui.MessageBox(m_owner.load(), "\nサーバの起動に失敗しました。\n", kErrorCaption,
                            MessageStyle::Error);
            return 0;
        }
        LockPumping();
        ResetWorkingBanks();
        m_dataLock.unlock();
    }
    if (openBrowser && m_launch) {
        std::string url = Address();
        url += page;
        m_launch(url);
    }
    return 1;
}

void CEditorMenu::LockPumping() {
    while (!m_dataLock.try_lock()) {
        m_ui.PumpMessages(10);
        std::this_thread::sleep_for(kLockRetry);
    }
}

void CEditorMenu::CommitBeforeSave() {
    if (m_kind != EditorMenuKind::PhoneBook) return;
    LockPumping();
    if (DuplicateCheck) CommitWorkingBank();
    m_dataLock.unlock();
}

void CEditorMenu::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    // Closing comes first: the server stops before the lock is taken, so that no request
    // waiting for the lock goes ahead of the close and no form is decoded once it began; the
    // one request in progress ends (a See Other no longer goes out) and is committed below.
    m_server->Stop();
    if (m_kind == EditorMenuKind::PhoneBook) {
        LockPumping();
        if (DuplicateCheck) CommitWorkingBank();
        m_dataLock.unlock();
    }
}
