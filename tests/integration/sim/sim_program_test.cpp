// The vornex-mainunit-sim program itself, run as a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "sim_transfer_fixture.h"

// Starts the simulator as a separate process and judges it by its output, exit status and
// behaviour on the loopback port. A wrapper spawns it with both output streams on pipes; the first
// output line tells which port it got, and the error text is collected when it ends. One test
// transfers from it with a link in this process, the others expect it to give up by itself. Use
// Stop for a program that keeps serving, because Wait would block on it.
extern char** environ;

namespace {

// The program with its standard output and error on pipes.
class CSimProcess {
  public:
    // Keeps a failed assertion from leaving the program running; after an earlier Stop or Wait it
    // does nothing.
    ~CSimProcess() { Stop(); }

    bool Start(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        // Close-on-exec keeps the pipes' own descriptors out of the children; the copies made by
        // dup2 as 1 and 2 lose the flag and survive.
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        if (pipe2(err, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> all = {VORNEX_SIM_PROGRAM};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The pointers refer to the strings in all, which must therefore be complete before this
        // loop and live until the spawn.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&m_pid, VORNEX_SIM_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // While this process held a write end, ReadAll would never see the end of the output.
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
        // The pid is unspecified after a failed spawn, and Stop must not signal a stranger.
        if (rc != 0) m_pid = -1;
        return rc == 0;
    }

    // The first line of standard output, waiting at most ten seconds.
    std::string FirstLine() {
        std::string line;
        // Reads single bytes so that nothing behind the line end is consumed. On a timeout, end of
        // output or error the text so far is returned, possibly empty and without a line end.
        while (line.empty() || line.back() != '\n') {
            pollfd entry{m_out, POLLIN, 0};
            if (poll(&entry, 1, 10000) != 1) break;
            char c;
            if (read(m_out, &c, 1) != 1) break;
            line += c;
        }
        return line;
    }

    // Ends the program (when still running) and returns its standard error and exit status.
    std::pair<std::string, int> Stop() {
        // The check is essential: kill with -1 would signal every process this user may signal.
        if (m_pid > 0) kill(m_pid, SIGTERM);
        return Wait();
    }

    // Waits for the program to end by itself.
    std::pair<std::string, int> Wait() {
        if (m_pid <= 0) return {m_stderr, m_status};
        // Reading comes before waitpid, since a child blocked on a full error pipe would never
        // exit. The stored status is the raw one, to be taken apart with WIFEXITED and
        // WEXITSTATUS.
        m_stderr = ReadAll(m_err);
        waitpid(m_pid, &m_status, 0);
        m_pid = -1;
        close(m_out);
        close(m_err);
        return {m_stderr, m_status};
    }

  private:
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_status = 0;
    std::string m_stderr;
};

class SimProgram : public SimTransferTest {};

TEST_F(SimProgram, ServesACallHistoryReadAndLogsWithoutThePassword) {
    CSimProcess program;
    ASSERT_TRUE(program.Start({"--listen", "127.0.0.1:0", "--password", kPassword,
                               "--callback-port", std::to_string(m_toolPort), "--data",
                               (m_simDir / "data").string(), "--wait", "10", "--log"}));
    std::string first = program.FirstLine();
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_TRUE(first.starts_with(prefix)) << first;
    // stoi stops at the line end, so "40123\n" gives 40123.
    int port = std::stoi(first.substr(prefix.size()));

    // The port must be passed, because the fixture has no simulator of its own here and would pick
    // an unrelated free port.
    auto link = MakeLink(nullptr, {}, port);
    ASSERT_EQ(link->ReadCallHistory(), 0);
    EXPECT_TRUE(SameLines(DataLines(m_toolDir / "naityaklog.txt"),
                          DataLines(m_simDir / "data" / "naityaklog.txt")));
    EXPECT_EQ(DataLines(m_toolDir / "naityaklog.txt").size(), 120u);

    // The log is complete only once the program has ended.
    auto [log, status] = program.Stop();
    EXPECT_NE(log.find("[mainunit] < GET /connection.xml HTTP/1.1"), std::string::npos) << log;
    EXPECT_NE(log.find("Authorization: (not shown)"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

TEST_F(SimProgram, RefusesToStartWithoutPassword) {
    CSimProcess program;
    ASSERT_TRUE(program.Start({"--listen", "127.0.0.1:0"}));
    // Stop would send a signal that could end the program before it reports its own exit status.
    auto [text, status] = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(text.find("--password is required"), std::string::npos) << text;
}

TEST_F(SimProgram, ReportsAPortInUse) {
    CSimProcess holder;
    ASSERT_TRUE(holder.Start(
        {"--listen", "127.0.0.1:0", "--password", "1", "--data", (m_simDir / "a").string()}));
    // Having this line means the holder is listening before the second program tries the same
    // port.
    std::string first = holder.FirstLine();
    ASSERT_FALSE(first.empty());
    std::string address = first.substr(std::string("listening on ").size());
    address.pop_back();  // the line end

    CSimProcess second;
    // Separate data folders leave the port as the only thing the two programs compete for.
    ASSERT_TRUE(second.Start(
        {"--listen", address, "--password", "1", "--data", (m_simDir / "b").string()}));
    auto [text, status] = second.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    // Status 1 tells a failed listen from the status 2 of a missing argument.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(text.find("cannot listen on"), std::string::npos) << text;
}

}  // namespace
