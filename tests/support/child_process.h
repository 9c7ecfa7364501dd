// A program run as a child process for the process tests: its standard output and error go to
// files in a folder of its own, extra environment variables are added to this process's ones,
// and the child is ended and reaped when the object goes.
//
//   CChildProcess cli({VORNEX_CLI_PATH, "dump", ...}, {"VORNEX_PASSWORD=1234"});
//   int status = cli.Wait();  cli.Out();  cli.Err();
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

class CChildProcess {
  public:
    CChildProcess(std::vector<std::string> arguments,
                  const std::vector<std::string>& environment = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, OutPath().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(environment);
        for (char** variable = environ; *variable != nullptr; ++variable)
            env.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : env) envp.push_back(variable.data());
        envp.push_back(nullptr);
        // The terminal is never the child's: it must not prompt on it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CChildProcess() { Stop(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_pid > 0 || m_status != -1; }

    // Waits for the end; the exit status, or -1 when it did not exit normally.
    int Wait() {
        if (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status)) {
                m_status = WEXITSTATUS(status);
            }
            m_pid = -1;
        }
        return m_status;
    }

    // Sends the signal to the child while it runs (SIGKILL: a crash at that moment).
    void Signal(int signal) {
        if (m_pid > 0) kill(m_pid, signal);
    }

    // Ends the child (SIGTERM) when it still runs, and reaps it.
    void Stop() {
        if (m_pid > 0) kill(m_pid, SIGTERM);
        Wait();
    }

    // The first line of standard output once it is there (empty after ten seconds).
    std::string FirstLine() const {
        for (int i = 0; i < 1000; ++i) {
            const std::string out = Out();
            const std::size_t end = out.find('\n');
            if (end != std::string::npos) return out.substr(0, end);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    std::string Out() const { return ReadFileBytes(OutPath()); }
    std::string Err() const { return ReadFileBytes(ErrPath()); }

  private:
    std::string OutPath() const { return (m_dir / "out").string(); }
    std::string ErrPath() const { return (m_dir / "err").string(); }

    TempDir m_dir;
    pid_t m_pid = -1;
    int m_status = -1;
};

// A program run to its end: its exit status and what it wrote.
struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (the program's own path first) and waits for its end.
inline ProgramRun RunToEnd(std::vector<std::string> arguments) {
    CChildProcess child(std::move(arguments));
    const int status = child.Wait();
    return {status, child.Out(), child.Err()};
}
