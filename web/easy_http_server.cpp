#include "web/easy_http_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "web/easy_http_worker.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
// A request waiting for the data lock wakes at once when another request of this server lets it
// go, or when the server stops; the GUI and the link let it go without a signal, so a waiting
// request also looks again this often.
constexpr auto kOutsideReleaseCheck = std::chrono::milliseconds(2);
constexpr auto kStopPumpInterval = std::chrono::milliseconds(20);

}  // namespace

struct CEasyHttpServer::WorkerSlot {
    std::unique_ptr<CEasyHttpWorker> worker;
    std::thread thread;
    int handle = -1;       // the connection, open while reading is true
    bool reading = true;   // under m_workersMutex
    bool evicted = false;  // under m_workersMutex: shut down to make room
    bool ended = false;    // under m_workersMutex
};

CEasyHttpServer::CEasyHttpServer(UiPort& ui, Clock& clock, std::mutex& dataLock, EditorHooks hooks)
    : m_ui(ui),
      m_clock(clock),
      m_dataLock(dataLock),
      m_hooks(std::move(hooks)),
      m_listener(ui, clock) {}

CEasyHttpServer::~CEasyHttpServer() { Stop(); }

void CEasyHttpServer::SetPort(int port) {
    if (!IsRunning()) m_config.nPort = port;
}

void CEasyHttpServer::SetDocumentRoot(std::string folder) {
    if (IsRunning()) return;
    if (folder.empty() || folder.back() != '/') folder += '/';
    m_config.szDocRoot = std::move(folder);
}

void CEasyHttpServer::SetIndexFile(std::string name) {
    if (!IsRunning()) m_config.szIndexFile = std::move(name);
}

void CEasyHttpServer::SetOwnerWindow(WindowHandle owner) {
    if (!IsRunning()) m_owner = owner;
}

void CEasyHttpServer::SetConfig(HttpServerConfig config) {
    if (IsRunning()) return;
    m_config = std::move(config);
    if (m_config.szDocRoot.empty() || m_config.szDocRoot.back() != '/') m_config.szDocRoot += '/';
}

int CEasyHttpServer::AddPage(std::string_view name) {
    if (!IsRunning() && m_pages.size() < static_cast<std::size_t>(kMaxPages) &&
        name.size() <= kMaxPageName) {
        m_pages.emplace_back(name);
    }
    return static_cast<int>(m_pages.size());
}

int CEasyHttpServer::FindPage(std::string_view path) const {
    std::string bare;
    for (char c : path) {
        if (c != '\\') bare += c;
    }
    for (const std::string& page : m_pages) {
        if (page == bare) return 1;
    }
    return 0;
}

void CEasyHttpServer::ShowError(std::string_view text) {
    m_ui.MessageBox(m_owner, text, kErrorCaption, MessageStyle::Error);
}

int CEasyHttpServer::Start() {
    if (IsRunning() || m_bStarted) return 0;
    ListenParams params{static_cast<std::uint16_t>(m_config.nPort), m_config.nBacklog,
                        m_config.szBindAddress};
    ListenFailure failure;
    int opened =
        m_config.nPort >= 0 && m_config.nPort <= 65535 ? m_listener.Open(params, &failure) : 0;
    if (m_config.nPort < 0 || m_config.nPort > 65535) failure = {ListenFailure::Bind, EINVAL};
    // A port below 1024 needs privileges an ordinary user does not have.
    if (!opened && m_config.bFreePortFallback && failure.step == ListenFailure::Bind &&
        (failure.error == EACCES || failure.error == EPERM)) {
        params.port = 0;
        opened = m_listener.Open(params, &failure);
    }
    if (!opened) {
        switch (failure.step) {
            case ListenFailure::Create:
            case ListenFailure::None:
                ShowError("\nソケット生成に失敗しました。\n");
                break;
            case ListenFailure::Bind:
                ShowError("\nバインドに失敗しました。\nerr:" + std::to_string(failure.error));
                break;
            case ListenFailure::Listen:
                ShowError("\nlisten()に失敗しました。\n");
                break;
        }
        return 0;
    }
    m_bStarted = true;
    m_nBoundPort = m_listener.Port();
    m_bRunning = 1;
    try {
        m_listenThread = std::thread([this] { ListenThreadProc(); });
    } catch (const std::system_error&) {
        m_bRunning = 0;
        m_listener.Stop();
        m_listener.Close();
        ShowError("\nスレッド起動に失敗しました。\n");
        return 0;
    }
    return 1;
}

void CEasyHttpServer::ListenThreadProc() {
    for (;;) {
        ReapEndedWorkers(false);
        {
            std::unique_lock lock(m_workersMutex);
            m_workerEnded.wait(
                lock, [this] { return m_nActiveWorkers < m_config.nMaxConnections || Stopping(); });
        }
        if (Stopping()) break;
        auto client = std::make_unique<CTcpSocket>(m_ui, m_clock);
        if (!m_listener.Accept(*client)) {
            // Listening failed for good: the server says so, so that it is started afresh.
            if (!Stopping()) m_bRunning = 0;
            break;
        }
        const int handle = client->Handle();
        auto worker = std::make_unique<CEasyHttpWorker>(*this, std::move(client));
        std::lock_guard lock(m_workersMutex);
        MakeRoomForReading();
        WorkerSlot& slot = m_workers.emplace_back();
        slot.worker = std::move(worker);
        slot.handle = handle;
        try {
            slot.thread = std::thread([this, &slot] {
                slot.worker->Run();
                std::lock_guard ended(m_workersMutex);
                slot.ended = true;
                --m_nActiveWorkers;
                m_workerEnded.notify_all();
            });
            ++m_nActiveWorkers;
        } catch (const std::system_error&) {
            m_workers.pop_back();  // the connection closes without an answer
        }
    }
}

void CEasyHttpServer::MakeRoomForReading() {
    int reading = 0;
    WorkerSlot* oldest = nullptr;
    for (WorkerSlot& slot : m_workers) {
        if (!slot.reading || slot.evicted || slot.ended) continue;
        ++reading;
        if (oldest == nullptr) oldest = &slot;  // the list is in the order of the accepts
    }
    if (oldest != nullptr && reading >= std::max(1, m_config.nMaxReading)) {
        // Its worker leaves its read at once and closes the connection without an answer; the
        // handle is still its own, as it closes only after ReadingEnded.
        shutdown(oldest->handle, SHUT_RDWR);
        oldest->evicted = true;
    }
}

void CEasyHttpServer::ReadingEnded(const CEasyHttpWorker& worker) {
    std::lock_guard lock(m_workersMutex);
    for (WorkerSlot& slot : m_workers) {
        if (slot.worker.get() == &worker) slot.reading = false;
    }
}

void CEasyHttpServer::ReapEndedWorkers(bool all) {
    std::list<WorkerSlot> ended;
    {
        std::lock_guard lock(m_workersMutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            auto next = std::next(it);
            if (all || it->ended) ended.splice(ended.end(), m_workers, it);
            it = next;
        }
    }
    for (WorkerSlot& slot : ended) {
        if (slot.thread.joinable()) slot.thread.join();
    }
}

bool CEasyHttpServer::LockData() {
    // The data lock is only ever tried here, never waited on while the gate is held: the gate
    // is what the waiting requests sleep on.
    std::unique_lock gate(m_lockGateMutex);
    for (;;) {
        if (Stopping()) return false;
        if (m_dataLock.try_lock()) break;
        m_lockGate.wait_for(gate, kOutsideReleaseCheck);
    }
    if (Stopping()) {
        gate.unlock();
        UnlockData();
        return false;
    }
    return true;
}

void CEasyHttpServer::UnlockData() {
    m_dataLock.unlock();
    // Taking the gate once orders this wake-up after a waiter's failed try and its wait.
    { std::lock_guard gate(m_lockGateMutex); }
    m_lockGate.notify_one();
}

void CEasyHttpServer::Stop() {
    // Stopping first: from here on no request takes the lock or decodes a form.
    m_listener.Stop();
    m_bRunning = 0;
    {
        std::lock_guard lock(m_workersMutex);
        m_workerEnded.notify_all();
    }
    {
        std::lock_guard gate(m_lockGateMutex);
        m_lockGate.notify_all();  // requests waiting for the data lock give up
    }
    if (m_listenThread.joinable()) m_listenThread.join();
    // A request that waits for the user (a validation message) needs this thread's messages.
    for (;;) {
        {
            std::unique_lock lock(m_workersMutex);
            if (m_nActiveWorkers == 0) break;
            m_workerEnded.wait_for(lock, kStopPumpInterval);
            if (m_nActiveWorkers == 0) break;
        }
        m_ui.PumpMessages(10);
    }
    ReapEndedWorkers(true);
    m_listener.Close();
}
