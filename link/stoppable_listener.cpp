#include "link/stoppable_listener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Pause after an accept that failed for want of resources (too many open files, say), so that
// the loop does not spin while they are short.
constexpr int kAcceptRetryMilliseconds = 100;

}  // namespace

CStoppableListener::CStoppableListener(UiPort& ui, Clock& clock) : m_listen(ui, clock) {}

CStoppableListener::~CStoppableListener() {
    Stop();
    Close();
    if (m_stopPipe[0] != -1) close(m_stopPipe[0]);
    if (m_stopPipe[1] != -1) close(m_stopPipe[1]);
}

int CStoppableListener::Open(const ListenParams& params, ListenFailure* failure) {
    auto fail = [failure](ListenFailure::Step step, int code) {
        if (failure != nullptr) *failure = {step, code};
        return 0;
    };
    if (m_listen.IsOpen()) return fail(ListenFailure::Create, EISCONN);
    if (m_stopPipe[0] == -1 && pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return fail(ListenFailure::Create, errno);
    }
    if (m_listen.Create(kSocketTypeStream) != 1) return fail(ListenFailure::Create, errno);
    ListenFailure bindFailure;
    if (m_listen.BindListenQuiet(params, &bindFailure) != 1) {
        m_listen.Close();
        if (failure != nullptr) *failure = bindFailure;
        return 0;
    }
    // Non-blocking, so that a connection reset between the wake-up and the accept cannot leave
    // Accept blocked where Stop no longer reaches it.
    int flags = fcntl(m_listen.Handle(), F_GETFL, 0);
    if (flags < 0 || fcntl(m_listen.Handle(), F_SETFL, flags | O_NONBLOCK) != 0) {
        int code = errno;
        m_listen.Close();
        return fail(ListenFailure::Listen, code);
    }
    return 1;
}

int CStoppableListener::Port() const { return m_listen.LocalPort(); }

bool CStoppableListener::WaitForStop(int milliseconds) {
    pollfd entry{m_stopPipe[0], POLLIN, 0};
    while (!Stopping()) {
        int ready = poll(&entry, 1, milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        return Stopping();
    }
    return true;
}

int CStoppableListener::Accept(CTcpSocket& out) {
    if (!m_listen.IsOpen() || out.IsOpen()) return 0;
    while (!Stopping()) {
        pollfd entries[2] = {{m_listen.Handle(), POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        int ready = poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (Stopping() || (entries[1].revents & POLLIN)) break;
        if (entries[0].revents & (POLLERR | POLLNVAL)) return 0;
        // A listening socket that was shut down reports a hang-up only: the accept below tells.
        if (!(entries[0].revents & (POLLIN | POLLHUP))) continue;
        if (m_listen.Accept(out) != 1) {
            const int error = errno;
            // The listening socket itself is no longer usable: no later accept can succeed.
            if (error == EBADF || error == EINVAL || error == ENOTSOCK || error == EOPNOTSUPP ||
                error == EFAULT) {
                return 0;
            }
            // Gone before it was taken (EAGAIN, ECONNABORTED): wait for the next one. Short of
            // descriptors or memory: pause a little, still ready for Stop.
            if (error != EAGAIN && error != EWOULDBLOCK && error != ECONNABORTED &&
                error != EINTR && WaitForStop(kAcceptRetryMilliseconds)) {
                break;
            }
            continue;
        }
        // The accepted socket inherits nothing of the listener's non-blocking mode (accept4
        // without SOCK_NONBLOCK), so its users wait as usual.
        Register(out.Handle());
        return 1;
    }
    return 0;
}

void CStoppableListener::Register(int handle) {
    if (handle < 0) return;
    std::lock_guard lock(m_mutex);
    m_registered.insert(handle);
    // A Stop that came before the registration still ends this socket's waits.
    if (Stopping()) shutdown(handle, SHUT_RDWR);
}

void CStoppableListener::Unregister(int handle) {
    std::lock_guard lock(m_mutex);
    m_registered.erase(handle);
}

void CStoppableListener::ReleaseAndClose(CTcpSocket& socket) {
    Unregister(socket.Handle());
    socket.Close();
}

void CStoppableListener::Stop() {
    m_stopping = true;
    if (m_stopPipe[1] != -1) {
        char byte = 1;
        ssize_t written = write(m_stopPipe[1], &byte, 1);
        (void)written;  // a full pipe already holds a wake-up
    }
    std::lock_guard lock(m_mutex);
    for (int handle : m_registered) shutdown(handle, SHUT_RDWR);
}

void CStoppableListener::Close() { m_listen.Close(); }
