// CStoppableListener: a listening socket whose accept loop any thread can stop, shared by every
// server of the tool (the simulated main unit, the browser editor's server).
//
//   CStoppableListener listener(ui, clock);
//   if (!listener.Open({0, 4, kLoopbackAddress}, &failure)) ...;  // port 0: system's choice
//   CTcpSocket connection(ui, clock);
//   while (listener.Accept(connection)) {             // 0 once Stop was called
//       ... serve connection (another thread may do it) ...
//       listener.ReleaseAndClose(connection);
//   }
//   // from any thread: listener.Stop();
//
// Stop wakes a pending Accept, makes every later one return 0, and shuts down (both ways) every
// connection the listener handed out and every socket registered with Register, so that the
// threads serving them leave their waits at once. A connection must be released (Unregister or
// ReleaseAndClose) before its handle is closed, so that Stop never touches a reused handle.
#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include "link/tcp_socket.h"

class CStoppableListener {
  public:
    CStoppableListener(UiPort& ui, Clock& clock);
    ~CStoppableListener();
    CStoppableListener(const CStoppableListener&) = delete;
    CStoppableListener& operator=(const CStoppableListener&) = delete;

    // Creates the socket, binds it to params.address and params.port and listens. 1, or 0 with
    // the failing step and the system's error number in *failure; shows no message.
    int Open(const ListenParams& params, ListenFailure* failure = nullptr);
    // The port listened on (the chosen one after port 0); 0 when not open.
    int Port() const;
    bool IsOpen() const { return m_listen.IsOpen(); }

    // Waits for the next connection and hands it to the idle object out, registered. 1, or 0
    // when stopped (or the listening socket failed for good).
    int Accept(CTcpSocket& out);
    // Shuts down the socket with the others at Stop; at once when Stop already came.
    void Register(int handle);
    void Unregister(int handle);
    void ReleaseAndClose(CTcpSocket& socket);

    // Wakes a pending Accept and shuts down the registered sockets. Safe from any thread, at any
    // time, any number of times.
    void Stop();
    bool Stopping() const { return m_stopping.load(); }
    // Closes the listening socket; only once no thread is inside Accept.
    void Close();

  private:
    // Waits up to the given milliseconds (-1: no limit) for the stop signal. True when stopped.
    bool WaitForStop(int milliseconds);

    CTcpSocket m_listen;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::set<int> m_registered;
};
