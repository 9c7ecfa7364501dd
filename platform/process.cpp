#include "platform/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace

bool StartHelperProgram(const std::vector<std::string>& arguments) {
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
    // Closed by a successful exec; a failed one writes its error number into it first.
    int execReport[2];
    if (pipe2(execReport, O_CLOEXEC) != 0) {
        close(devNull);
        return false;
    }

    pid_t child = fork();
    if (child < 0) {
        close(devNull);
        close(execReport[0]);
        close(execReport[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child: start the program as a grandchild and leave as soon as its
        // exec has succeeded or failed, so that the grandchild belongs to the system, which
        // reaps it, and the caller learns whether it started.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            close(execReport[0]);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execv(program.c_str(), argv.data());
            int error = errno;
            ssize_t written = write(execReport[1], &error, sizeof error);
            (void)written;
            _exit(127);
        }
        close(execReport[1]);
        if (grandchild < 0) _exit(1);
        int error = 0;
        ssize_t got;
        do {
            got = read(execReport[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        _exit(got == 0 ? 0 : 1);
    }
    close(devNull);
    close(execReport[0]);
    close(execReport[1]);
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
