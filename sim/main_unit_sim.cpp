/*
 * Accepts connections of the tool one at a time and runs a session on each, either on the caller's
 * thread or on one started here. Start must succeed first: it prepares the data folder and opens
 * the listener that Run accepts from. A finished session leaves its report in a list guarded by
 * m_mutex, and a condition variable wakes callers waiting for a number of them. Stop works through
 * the listener, where the session's sockets are registered too, so it reaches a waiting accept as
 * well as a running session.
 */
#include "sim/main_unit_sim.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/silent_ui_port.h"
#include "sim/sample_data.h"
#include "sim/sim_session.h"

namespace {

constexpr int kListenBacklog = 4;

}  // namespace

CMainUnitSim::CMainUnitSim(SimOptions options, Clock& clock, LogSink log)
    : m_options(std::move(options)),
      m_clock(clock),
      m_log(std::move(log)),
      m_ui(std::make_unique<CSilentUiPort>()),
      m_listener(*m_ui, clock) {}

CMainUnitSim::~CMainUnitSim() { Stop(); }

int CMainUnitSim::Start(std::string* error) {
    auto failed = [error](std::string reason) {
        if (error != nullptr) *error = std::move(reason);
        return 0;
    };
    if (m_listener.IsOpen()) return failed("already started");
    // The folder is filled before the socket opens, so a failure here leaves nothing listening and
    // Start can be called again.
    if (!EnsureSampleData(m_options.dataFolder, m_clock.Now())) {
        return failed("cannot fill the data folder " + m_options.dataFolder.string());
    }
    in_addr address{};
    if (inet_pton(AF_INET, m_options.listenAddress.c_str(), &address) != 1) {
        return failed("--listen needs a dotted IPv4 address, not " + m_options.listenAddress);
    }
    ListenFailure failure;
    if (!m_listener.Open({m_options.listenPort, kListenBacklog, m_options.listenAddress},
                         &failure)) {
        return failed("cannot listen on " + m_options.listenAddress + ":" +
                      std::to_string(m_options.listenPort) + ": " + std::strerror(failure.error));
    }
    Log("listening on " + m_options.listenAddress + ":" + std::to_string(Port()) +
        ", connecting back on port " + std::to_string(m_options.callbackPort));
    return 1;
}

int CMainUnitSim::Port() const { return m_listener.Port(); }

void CMainUnitSim::Run() {
    if (!m_listener.IsOpen()) return;
    for (;;) {
        CTcpSocket connection(*m_ui, m_clock);
        if (!m_listener.Accept(connection)) {
            // Stopped, or the listening socket failed for good: that is said.
            if (!Stopping()) Log("the listening socket failed; no more sessions");
            break;
        }
        Log("session with " + connection.PeerAddress());
        SimSessionReport report = RunSimSession(*this, connection);
        m_listener.ReleaseAndClose(connection);
        // A session cut off by Stop before it had a file list may carry no reason of its own;
        // without this it would be logged as complete.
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
    if (!m_listener.IsOpen() || m_thread.joinable()) return;
    m_thread = std::thread([this] { Run(); });
}

void CMainUnitSim::Stop() {
    m_listener.Stop();
    // A thread cannot join itself, so a Stop called on the sim's own thread, for example from the
    // log sink, returns without waiting.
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
    // This mutex is separate from m_mutex, so a sink may call Reports without deadlock.
    std::lock_guard lock(m_logMutex);
    m_log(line);
}

void CMainUnitSim::RegisterSocket(int handle) { m_listener.Register(handle); }

void CMainUnitSim::UnregisterSocket(int handle) { m_listener.Unregister(handle); }
