#include "sim/main_unit_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/silent_ui_port.h"
#include "sim/sample_data.h"
#include "sim/sim_session.h"

CMainUnitSim::CMainUnitSim(SimOptions options, Clock& clock, LogSink log)
    : m_options(std::move(options)),
      m_clock(clock),
      m_log(std::move(log)),
      m_ui(std::make_unique<CSilentUiPort>()) {}

CMainUnitSim::~CMainUnitSim() {
    Stop();
    if (m_stopPipe[0] != -1) close(m_stopPipe[0]);
    if (m_stopPipe[1] != -1) close(m_stopPipe[1]);
}

int CMainUnitSim::Start(std::string* error) {
    auto failed = [error](std::string reason) {
        if (error != nullptr) *error = std::move(reason);
        return 0;
    };
    if (m_listen) return failed("already started");
    if (!EnsureSampleData(m_options.dataFolder, m_clock.Now())) {
        return failed("cannot fill the data folder " + m_options.dataFolder.string());
    }
    if (m_stopPipe[0] == -1 && pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        return failed(std::string("pipe: ") + std::strerror(errno));
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.listenPort);
    if (inet_pton(AF_INET, m_options.listenAddress.c_str(), &address.sin_addr) != 1) {
        return failed("--listen needs a dotted IPv4 address, not " + m_options.listenAddress);
    }
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return failed(std::string("socket: ") + std::strerror(errno));
    int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(handle, 4) != 0) {
        std::string reason = std::strerror(errno);
        close(handle);
        return failed("cannot listen on " + m_options.listenAddress + ":" +
                      std::to_string(m_options.listenPort) + ": " + reason);
    }
    m_listen = std::make_unique<CTcpSocket>(*m_ui, m_clock);
    m_listen->Attach(handle);
    Log("listening on " + m_options.listenAddress + ":" + std::to_string(Port()) +
        ", connecting back on port " + std::to_string(m_options.callbackPort));
    return 1;
}

int CMainUnitSim::Port() const { return m_listen ? m_listen->LocalPort() : 0; }

void CMainUnitSim::Run() {
    if (!m_listen) return;
    while (!Stopping()) {
        pollfd entries[2] = {{m_listen->Handle(), POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        int ready = poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            Log(std::string("poll: ") + std::strerror(errno));
            break;
        }
        if (Stopping() || (entries[1].revents & POLLIN)) break;
        if (!(entries[0].revents & POLLIN)) continue;

        CTcpSocket connection(*m_ui, m_clock);
        if (!m_listen->Accept(connection)) continue;
        Log("session with " + connection.PeerAddress());
        RegisterSocket(connection.Handle());
        SimSessionReport report = RunSimSession(*this, connection);
        UnregisterSocket(connection.Handle());
        connection.Close();
        if (Stopping() && report.failure.empty() && report.transferType.empty()) {
            report.failure = "stopped";
        }
        Log(report.failure.empty() ? "session complete" : "session failed: " + report.failure);
        {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(std::move(report));
        }
        m_sessionEnded.notify_all();
    }
}

void CMainUnitSim::StartThread() {
    if (!m_listen || m_thread.joinable()) return;
    m_thread = std::thread([this] { Run(); });
}

void CMainUnitSim::Stop() {
    m_stopping = true;
    if (m_stopPipe[1] != -1) {
        char byte = 1;
        ssize_t written = write(m_stopPipe[1], &byte, 1);
        (void)written;
    }
    {
        std::lock_guard lock(m_mutex);
        for (int handle : m_activeSockets) shutdown(handle, SHUT_RDWR);
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool CMainUnitSim::WaitForSessions(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_sessionEnded.wait_for(lock, timeout, [&] { return m_reports.size() >= count; });
}

std::vector<SimSessionReport> CMainUnitSim::Reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
}

void CMainUnitSim::Log(std::string_view line) {
    if (!m_log) return;
    std::lock_guard lock(m_logMutex);
    m_log(line);
}

void CMainUnitSim::RegisterSocket(int handle) {
    std::lock_guard lock(m_mutex);
    m_activeSockets.insert(handle);
    // A Stop that came before the registration still ends this socket's waits.
    if (Stopping()) shutdown(handle, SHUT_RDWR);
}

void CMainUnitSim::UnregisterSocket(int handle) {
    std::lock_guard lock(m_mutex);
    m_activeSockets.erase(handle);
}
