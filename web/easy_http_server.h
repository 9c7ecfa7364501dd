// CEasyHttpServer: the browser editor's small HTTP/1.0 server. It serves the document root's
// pages, the listed template pages with CR LF line ends, the scripts the page generator makes
// and the forms the decoder takes, one request per connection, one thread per connection.
//
//   CEasyHttpServer server(ui, clock, dataLock, hooks);
//   server.SetPort(0);                       // 0: a port the system chooses (see Port)
//   server.SetDocumentRoot("/opt/vornex/HTMLFiles/");
//   server.SetIndexFile("hoshu.html");
//   for (const std::string& name : EditorPageNames()) server.AddPage(name);
//   if (!server.Start()) server.Stop();      // Start showed why
//   ... the browser works on http://127.0.0.1:server.Port()/ ...
//   server.Stop();                           // returns once no thread of the server runs
//
// Safe on a desktop: it listens on 127.0.0.1 only; it answers 403 to a request whose Host is not
// this server, and to one that another site's page sent (Sec-Fetch-Site), and never decodes a
// POST whose Origin is another; it reads the whole request before it takes the data lock, so an
// idle connection never holds up the others; only generated scripts and forms take the data lock
// (files and page templates are the document root's), and their answer goes out once the lock is
// let go, so a browser that reads slowly holds up nobody; pages and scripts are made in memory,
// so nothing in the document root is ever written. Messages go through the UiPort, owned by the
// owner window.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/stoppable_listener.h"
#include "platform/clock.h"
#include "platform/ui_port.h"
#include "web/editor_hooks.h"

struct HttpServerConfig {
    // Browsers open several connections at once; with a backlog of only 2 the system drops the
    // further ones, and each of them waits a second or more for the browser to try again.
    int nBacklog = 64;
    int nPort = 80;
    int nMaxRequest = 1024000;  // largest request body accepted, in bytes
    std::string szDocRoot = "./";
    std::string szIndexFile = "index.html";
    std::string szServerName = "EasyHttpServer/1.0";

    std::string szBindAddress = kLoopbackAddress;
    // When nPort cannot be bound for want of privileges (a port below 1024), listen on a port
    // the system chooses instead.
    bool bFreePortFallback = false;
    // The whole request (line, headers and body) must have come within this time of the
    // accept, or the connection is closed without an answer.
    std::chrono::milliseconds requestTimeout{10000};
    int nBodyWaitSeconds = 10;  // longest wait for the next piece of a body
    int nMaxConnections = 64;   // connections served at once; further ones wait in the backlog
    // Connections still reading their request; when one more arrives, the one that has been
    // reading longest is closed without an answer, so that slow senders never crowd out the
    // browser.
    int nMaxReading = 32;
};

constexpr int kMaxPages = 300;
constexpr std::size_t kMaxPageName = 259;

class CEasyHttpWorker;

class CEasyHttpServer {
  public:
    CEasyHttpServer(UiPort& ui, Clock& clock, std::mutex& dataLock, EditorHooks hooks = {});
    // Stop.
    ~CEasyHttpServer();
    CEasyHttpServer(const CEasyHttpServer&) = delete;
    CEasyHttpServer& operator=(const CEasyHttpServer&) = delete;

    // Each does nothing while the server runs.
    void SetPort(int port);
    void SetDocumentRoot(std::string folder);  // a '/' is added when it has none at its end
    void SetIndexFile(std::string name);
    void SetOwnerWindow(WindowHandle owner);
    void SetConfig(HttpServerConfig config);
    const HttpServerConfig& Config() const { return m_config; }

    // Appends a page answered through a CR LF copy of its template; the new count. A 301st name
    // or one longer than 259 bytes is not added (the count stays).
    int AddPage(std::string_view name);
    // 1 when the path without its backslashes is a listed page (exact, case-sensitive), else 0.
    int FindPage(std::string_view path) const;

    // 1 when the server listens, else 0 after a message: "\nソケット生成に失敗しました。\n",
    // "\nバインドに失敗しました。\nerr:N", "\nlisten()に失敗しました。\n" or
    // "\nスレッド起動に失敗しました。\n". A server that was started once never starts again.
    int Start();
    // Stops listening, ends every connection and waits until the listener and every worker have
    // ended (pumping the UiPort's messages meanwhile). From the moment it is called no request
    // takes the data lock any more, and no form is decoded. Safe to call again.
    void Stop();
    // 1 while the server listens; 0 before Start, after Stop, and once listening failed for
    // good (the server is then to be replaced by a fresh one).
    int IsRunning() const { return m_bRunning.load(); }
    // The port listened on; 0 before Start.
    int Port() const { return m_nBoundPort.load(); }

    // m_bModified: 1 after a decoded form to a path with "16tansyuku_" or "18tel_"; the script
    // producer reads and clears it. Read under the data lock.
    int Modified() const { return m_bModified; }

  private:
    friend class CEasyHttpWorker;

    void ListenThreadProc();
    // With the workers' mutex held: closes the connection that has been reading its request
    // longest when nMaxReading are reading.
    void MakeRoomForReading();
    // The worker has read its request (or given up): it no longer counts as reading.
    void ReadingEnded(const CEasyHttpWorker& worker);
    // Takes the data lock, unless the server stops first (false then). A waiting request sleeps
    // until the lock is let go or the server stops.
    bool LockData();
    // Lets the data lock go and wakes one request waiting for it.
    void UnlockData();
    // Holds the data lock taken by LockData and lets it go through UnlockData.
    class CDataLockHold {
      public:
        explicit CDataLockHold(CEasyHttpServer& server) : m_server(server) {}
        ~CDataLockHold() { m_server.UnlockData(); }
        CDataLockHold(const CDataLockHold&) = delete;
        CDataLockHold& operator=(const CDataLockHold&) = delete;

      private:
        CEasyHttpServer& m_server;
    };
    void ReapEndedWorkers(bool all);
    bool Stopping() const { return m_listener.Stopping(); }
    void ShowError(std::string_view text);

    struct WorkerSlot;

    UiPort& m_ui;
    Clock& m_clock;
    std::mutex& m_dataLock;
    EditorHooks m_hooks;
    HttpServerConfig m_config;
    WindowHandle m_owner = 0;
    std::vector<std::string> m_pages;
    int m_bModified = 0;  // under the data lock

    CStoppableListener m_listener;
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_nBoundPort{0};
    bool m_bStarted = false;
    std::thread m_listenThread;

    std::mutex m_lockGateMutex;  // before the data lock: only tried while this is held
    std::condition_variable m_lockGate;

    std::mutex m_workersMutex;
    std::condition_variable m_workerEnded;
    std::list<WorkerSlot> m_workers;
    int m_nActiveWorkers = 0;
};
