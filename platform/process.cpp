#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The full path of the program, or empty when it cannot be found. The lookup happens before
// forking, so that the forked processes only call functions that are safe there.
std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* env = std::getenv("PATH");
    std::string search = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
    search += ":/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = search.find(':', start);
        if (end == std::string::npos) end = search.size();
        std::string folder = search.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Time on the monotonic clock in milliseconds (safe to call in a forked child).
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// In the intermediate child: waits for the program up to the time, or until the reading end of
// the report is closed, and writes one letter of the outcome: 's' ended well, 'f' failed, 'r'
// still running.
[[noreturn]] void WatchGrandchild(pid_t grandchild, int report, int seconds) {
    const long long deadline = NowMs() + seconds * 1000LL;
    char outcome = 'r';
    while (NowMs() < deadline) {
        int status = 0;
        if (waitpid(grandchild, &status, WNOHANG) == grandchild) {
            outcome = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 's' : 'f';
            break;
        }
        pollfd reader{report, 0, 0};
        if (poll(&reader, 1, 50) > 0 && (reader.revents & (POLLERR | POLLHUP)) != 0) _exit(0);
    }
    ssize_t written = write(report, &outcome, 1);
    (void)written;
    _exit(0);
}

// Starts the program as a grandchild. Without a watch (watchSeconds 0) the intermediate child
// leaves at once and is reaped here; with one it stays to watch the program, and *watch gets it.
bool StartHelper(const std::vector<std::string>& arguments, int watchSeconds,
                 std::unique_ptr<CHelperWatch>* watch) {
    if (arguments.empty()) return false;
    std::string program = FindProgram(arguments[0]);
    if (program.empty()) return false;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) return false;
    // Closed by a successful exec; a failed exec or fork writes its error number into it first.
    int execReport[2];
    // The watch's outcome letter.
    int outcomeReport[2] = {-1, -1};
    if (pipe2(execReport, O_CLOEXEC) != 0) {
        close(devNull);
        return false;
    }
    if (watchSeconds > 0 && pipe2(outcomeReport, O_CLOEXEC) != 0) {
        close(devNull);
        close(execReport[0]);
        close(execReport[1]);
        return false;
    }
    auto closeAll = [&] {
        for (int fd : {devNull, execReport[0], execReport[1], outcomeReport[0], outcomeReport[1]}) {
            if (fd >= 0) close(fd);
        }
    };

    pid_t child = fork();
    if (child < 0) {
        closeAll();
        return false;
    }
    if (child == 0) {
        // The intermediate child: starts the program as a grandchild, so that the grandchild
        // belongs to the system, which reaps it; then leaves, or watches it for a while.
        close(execReport[0]);
        if (outcomeReport[0] >= 0) close(outcomeReport[0]);
        pid_t grandchild = fork();
        if (grandchild == 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execv(program.c_str(), argv.data());
        }
        if (grandchild <= 0) {
            int error = errno;
            ssize_t written = write(execReport[1], &error, sizeof error);
            (void)written;
            _exit(grandchild == 0 ? 127 : 1);
        }
        close(execReport[1]);
        if (watchSeconds > 0) WatchGrandchild(grandchild, outcomeReport[1], watchSeconds);
        _exit(0);
    }
    close(devNull);
    close(execReport[1]);
    if (outcomeReport[1] >= 0) close(outcomeReport[1]);
    // End of file without an error number: the program's exec succeeded.
    int error = 0;
    ssize_t got;
    do {
        got = read(execReport[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(execReport[0]);
    const bool started = got == 0;
    if (watchSeconds > 0 && started) {
        *watch = std::make_unique<CHelperWatch>(child, outcomeReport[0]);
        return true;
    }
    if (outcomeReport[0] >= 0) close(outcomeReport[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return started && waited == child;
}

}  // namespace

bool StartHelperProgram(const std::vector<std::string>& arguments) {
    return StartHelper(arguments, 0, nullptr);
}

std::unique_ptr<CHelperWatch> StartWatchedHelperProgram(const std::vector<std::string>& arguments,
                                                        int seconds) {
    std::unique_ptr<CHelperWatch> watch;
    StartHelper(arguments, seconds > 0 ? seconds : 1, &watch);
    return watch;
}

CHelperWatch::CHelperWatch(pid_t watcher, int outcomeFd)
    : m_watcher(watcher), m_nOutcomeFd(outcomeFd) {}

CHelperWatch::~CHelperWatch() { Reap(); }

CHelperWatch::Outcome CHelperWatch::Poll() {
    if (m_nOutcomeFd < 0) return m_outcome;
    pollfd reader{m_nOutcomeFd, POLLIN, 0};
    if (poll(&reader, 1, 0) <= 0) return m_outcome;
    char letter = 0;
    ssize_t got;
    do {
        got = read(m_nOutcomeFd, &letter, 1);
    } while (got < 0 && errno == EINTR);
    switch (letter) {
        case 's':
            m_outcome = Outcome::Succeeded;
            break;
        case 'f':
            m_outcome = Outcome::Failed;
            break;
        default:  // 'r', or the watcher gone without a word
            m_outcome = Outcome::Running;
            break;
    }
    Reap();
    return m_outcome;
}

void CHelperWatch::Reap() {
    if (m_nOutcomeFd < 0) return;
    // A watcher still watching sees the reading end closed and leaves within its poll interval.
    close(m_nOutcomeFd);
    m_nOutcomeFd = -1;
    pid_t waited;
    do {
        waited = waitpid(m_watcher, nullptr, 0);
    } while (waited < 0 && errno == EINTR);
}
