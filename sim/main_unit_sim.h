// CMainUnitSim: the main unit's side of the maintenance exchange, for tests, demonstrations and
// anyone without a main unit at hand.
//
//   SimOptions options;  options.password = "1234";  options.listenPort = 0;
//   CMainUnitSim sim(options, clock, [](std::string_view line) { ... });   // log optional
//   if (!sim.Start(&error)) ...;       // sample data, listening socket
//   sim.StartThread();                 // or Run() on this thread until Stop()
//   ... the tool connects to 127.0.0.1:sim.Port() ...
//   sim.WaitForSessions(1, 10s);  sim.Reports();  sim.Stop();
//
// One session per connection of the tool, one at a time (sim/sim_session.h says what a session
// does). Stop ends a running session at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/cipher.h"
#include "link/http_message.h"
#include "link/stoppable_listener.h"
#include "link/tcp_socket.h"
#include "platform/clock.h"
#include "sim/sim_options.h"

// What one session did, for tests and the log.
struct SimSessionReport {
    std::string transferType;          // "DOWNLOAD", "UPLOAD", or empty before file_list.xml
    std::vector<std::string> fetched;  // files fetched from the tool, in order
    std::vector<std::string> served;   // files served to the tool with 200, in order
    std::vector<std::string> stored;   // data files changed by uploads
    // Every request of the tool with the status it got: "GET sys-tan.txt 401".
    std::vector<std::string> answers;
    std::string failure;  // why the session ended early; empty when it did not
};

class CMainUnitSim {
  public:
    using LogSink = std::function<void(std::string_view line)>;

    CMainUnitSim(SimOptions options, Clock& clock, LogSink log = {});
    ~CMainUnitSim();
    CMainUnitSim(const CMainUnitSim&) = delete;
    CMainUnitSim& operator=(const CMainUnitSim&) = delete;

    // Fills the data folder with sample data where it is empty and opens the listening socket.
    // 1 when ready, 0 with a reason in *error.
    int Start(std::string* error = nullptr);
    // The listening port (the chosen one after --listen with port 0); 0 before Start.
    int Port() const;
    // Serves sessions until Stop. Needs a successful Start.
    void Run();
    // Run on a thread of its own; Stop joins it.
    void StartThread();
    // Ends Run and any running session; joins the thread of StartThread. Safe from any thread.
    void Stop();

    // Waits until at least count sessions have ended. False when the time ran out.
    bool WaitForSessions(std::size_t count, std::chrono::milliseconds timeout);
    std::vector<SimSessionReport> Reports() const;

  private:
    friend class CSimSession;

    void Log(std::string_view line);
    void RegisterSocket(int handle);
    void UnregisterSocket(int handle);
    bool Stopping() const { return m_listener.Stopping(); }

    SimOptions m_options;
    Clock& m_clock;
    LogSink m_log;
    std::unique_ptr<UiPort> m_ui;
    // Stop wakes its accept and shuts down the session's sockets registered with it.
    CStoppableListener m_listener;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_sessionEnded;
    std::vector<SimSessionReport> m_reports;
    std::mutex m_logMutex;
};
