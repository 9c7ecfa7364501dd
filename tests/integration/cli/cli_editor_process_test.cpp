// vornex-cli edit and view-history as processes: the address on the first line, the document
// root beside the executable, the end of input, SIGTERM, a hangup and the interrupt key, the saves.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// vornex-cli with its standard input and output on pipes of this test.
class CEditorProcess {
  public:
    explicit CEditorProcess(std::vector<std::string> arguments) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, (m_dir / "err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        arguments.insert(arguments.begin(), VORNEX_CLI_PATH);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"VORNEX_BROWSER=/bin/false"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            env.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : env) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        m_output = output[0];
    }
    ~CEditorProcess() {
        CloseInput();
        if (m_output != -1) close(m_output);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The first line of standard output; empty when none came within the wait.
    std::string FirstLine() {
        std::string line;
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            pollfd entry{m_output, POLLIN, 0};
            if (poll(&entry, 1, 200) <= 0) continue;
            char c;
            if (read(m_output, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    void CloseInput() {
        if (m_input != -1) close(m_input);
        m_input = -1;
    }
    void Signal(int number) { kill(m_pid, number); }

    // The exit status, or -1 when it did not exit by itself within the wait.
    int Wait(std::chrono::seconds wait = 30s) {
        auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    std::string Err() const { return ReadFileBytes(m_dir / "err.txt"); }

  private:
    TempDir m_dir;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};

int PortOf(const std::string& address) {
    const std::string prefix = "http://127.0.0.1:";
    if (!address.starts_with(prefix) || !address.ends_with("/")) return 0;
    return std::stoi(address.substr(prefix.size()));
}

std::string Fixture(const std::string& name) {
    return std::string(VORNEX_FIXTURES_DIR) + "/" + name;
}

std::string ServedDocument(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(VORNEX_CLI_PATH).parent_path() / "HTMLFiles" / name);
}

std::string Dump(const std::string& file) {
    CChildProcess dump({VORNEX_CLI_PATH, "dump", "--kind", "speed-dial", file});
    EXPECT_EQ(dump.Wait(), 0) << dump.Err();
    return dump.Out();
}

}  // namespace

TEST(CliEditorProcess, EditServesTheStartPageAndSavesAtTheEndOfInput) {
    TempDir dir;
    std::string saved = (dir / "saved.dat3").string();
    std::string savedCsv = (dir / "saved.csv").string();
    CEditorProcess editor({"edit", "--speed-dial", Fixture("speed_dial_ampersand.dat3"), "--port",
                           "0", "--no-browser", "--save", saved, "--save",
                           "speed-dial:" + savedCsv});
    std::string address = editor.FirstLine();
    int port = PortOf(address);
    ASSERT_GT(port, 0) << address << editor.Err();

    std::string start = HttpExchange(
        port, "GET / HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    EXPECT_EQ(start.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_FALSE(ServedDocument("hoshu.html").empty());
    EXPECT_EQ(AnswerBody(start), ServedDocument("hoshu.html"));
    // The page generator answers the scripts with the loaded values.
    std::string script = HttpExchange(port, "GET /16tansyuku_01m.js?1 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(script.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_NE(AnswerBody(script).find("arVals"), std::string::npos);

    editor.CloseInput();
    EXPECT_EQ(editor.Wait(), 0) << editor.Err();
    EXPECT_EQ(ConnectLoopback(port), -1);
    ASSERT_TRUE(std::filesystem::exists(saved));
    ASSERT_TRUE(std::filesystem::exists(savedCsv));
    EXPECT_EQ(Dump(saved), Dump(Fixture("speed_dial_ampersand.dat3")));
}

TEST(CliEditorProcess, SigtermAHangupAndTheInterruptKeyEndTheEditorCleanly) {
    TempDir dir;
    for (int end : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(end);
        std::string saved = (dir / ("after-" + std::to_string(end) + ".dat4")).string();
        CEditorProcess editor({"edit", "--port=0", "--no-browser", "--save", saved});
        ASSERT_GT(PortOf(editor.FirstLine()), 0) << editor.Err();
        editor.Signal(end);
        EXPECT_EQ(editor.Wait(), 0) << editor.Err();
        EXPECT_TRUE(std::filesystem::exists(saved));
    }

    CEditorProcess viewer({"view-history", Fixture("call_history.csv"), "--port", "0",
                           "--no-browser", "--folder", dir.Path().string()});
    int port = PortOf(viewer.FirstLine());
    ASSERT_GT(port, 0) << viewer.Err();
    EXPECT_EQ(AnswerBody(HttpExchange(port, "GET / HTTP/1.0\r\n\r\n")),
              ServedDocument("hoshu_icmhst.html"));
    std::string records = HttpExchange(port, "GET /24history_01m.js?1 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(records.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_NE(AnswerBody(records).find("arVals"), std::string::npos);
    // The loaded file went into the folder's default archive, which the report page shows.
    EXPECT_TRUE(std::filesystem::exists(dir / "callarchive.sqlite"));
    const std::string report = AnswerBody(HttpExchange(port, "GET /vx_report.js HTTP/1.0\r\n\r\n"));
    EXPECT_NE(report.find("held=\"3\""), std::string::npos) << report.substr(0, 300);
    viewer.Signal(SIGINT);
    EXPECT_EQ(viewer.Wait(), 0) << viewer.Err();
}

TEST(CliEditorProcess, ClosingWhileSixtyClientsPostAndASecondSignalDuringTheSave) {
    TempDir dir;
    std::string saved = (dir / "saved.dat3").string();
    CEditorProcess editor({"edit", "--speed-dial", Fixture("speed_dial_ampersand.dat3"), "--port",
                           "0", "--no-browser", "--save", saved});
    const int port = PortOf(editor.FirstLine());
    ASSERT_GT(port, 0) << editor.Err();
    const std::string body =
        "m070_0001n1=0312345678&m070_0001n2=&m070_0001n3=&m070_0001n4=1&m070_0001n5=01&"
        "m070_0001n6=0";
    const std::string post =
        "POST /16tansyuku_01m.html HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 60; ++i) {
        clients.emplace_back([&] {
            while (!done) {
                if (HttpExchange(port, post, 5s).starts_with("HTTP/1.0 303")) ++answered;
            }
        });
    }
    for (int i = 0; i < 1000 && answered == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GT(answered.load(), 0);
    // Two different signals, so that the second is still pending while the first is handled.
    editor.Signal(SIGTERM);
    editor.Signal(SIGINT);
    // Generous: the sanitizer builds add their own work at the exit of a process that ran many
    // threads; what matters is that it ends, and ends as the first signal made it.
    const int status = editor.Wait(120s);
    done = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(status, 0) << editor.Err();
    EXPECT_TRUE(std::filesystem::exists(saved));
}

// A submitted sub-page is answered 303 See Other back to the page at once (the old design paused
// a second before reading the body and two after answering); the following GET shows what was
// stored. With a validation message the 303 comes after the user's answer (the console answers
// it as soon as it is written).
TEST(CliEditorProcess, AFormIsAnsweredSeeOtherAndTheNextGetShowsTheStoredValue) {
    CEditorProcess editor({"edit", "--speed-dial", Fixture("speed_dial_ampersand.dat3"), "--port",
                           "0", "--no-browser"});
    const int port = PortOf(editor.FirstLine());
    ASSERT_GT(port, 0) << editor.Err();
    // Entry NNNN of the first sub-page with its six items.
    auto post = [port](const std::string& entry, const std::vector<std::string>& items,
                       std::chrono::milliseconds* took) {
        std::string body;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) body += '&';
            body += "m070_" + entry + "n" + std::to_string(i + 1) + "=" + items[i];
        }
        int handle = ConnectLoopback(port);
        if (handle < 0) return std::string();
        SendAllBytes(handle, "POST /16tansyuku_01m.html?1 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                 std::to_string(port) +
                                 "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                 "Content-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
        auto lastByte = std::chrono::steady_clock::now();
        std::string answer = ReceiveUntilClosed(handle, 20s);
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - lastByte);
        close(handle);
        return answer;
    };
    const std::string location = "\r\nLocation: /16tansyuku_01m.html?1\r\n";
    std::chrono::milliseconds took{};
    std::string answer = post("0001", {"0398765432", "SEEOTHER", "", "1", "01", "0"}, &took);
    EXPECT_TRUE(answer.starts_with("HTTP/1.0 303 See Other\r\n")) << answer;
    EXPECT_NE(answer.find(location), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_EQ(AnswerBody(answer), "");
    // A generous bound for a loaded machine and the sanitizer builds; the goal itself (50 ms) is
    // measured by bench/web_server_bench. It still fails on any designed pause of a second.
    EXPECT_LT(took, 900ms) << "303 after " << took.count() << " ms";
    std::cout << "[ measured ] 303 " << took.count() << " ms after the body's last byte\n";
    EXPECT_EQ(editor.Err().find("用途"), std::string::npos) << editor.Err();
    std::string script =
        AnswerBody(HttpExchange(port, "GET /16tansyuku_01m.js?1 HTTP/1.0\r\n\r\n"));
    EXPECT_NE(script.find("\"0398765432\",\"SEEOTHER\""), std::string::npos) << script;

    // A phone number without a usage: the message is written first, then the 303 goes out.
    answer = post("0002", {"0311112222", "NOUSAGE", "", "0", "01", "0"}, &took);
    EXPECT_TRUE(answer.starts_with("HTTP/1.0 303 See Other\r\n")) << answer;
    EXPECT_NE(answer.find(location), std::string::npos);
    EXPECT_NE(editor.Err().find("短縮番号 0002 の用途"), std::string::npos) << editor.Err();
    // The page drawn after it shows the values as sent, so that the user can mend them.
    script = AnswerBody(HttpExchange(port, "GET /16tansyuku_01m.js?1 HTTP/1.0\r\n\r\n"));
    EXPECT_NE(script.find("\"0311112222\",\"NOUSAGE\""), std::string::npos) << script;
    editor.CloseInput();
    EXPECT_EQ(editor.Wait(), 0) << editor.Err();
}

TEST(CliEditorProcess, RefusedCommandLinesAndFiles) {
    CChildProcess noFile({VORNEX_CLI_PATH, "view-history", "--no-browser"});
    EXPECT_EQ(noFile.Wait(), 1);
    EXPECT_NE(noFile.Err().find("view-history needs a call-history CSV file"), std::string::npos);
    CChildProcess badSave({VORNEX_CLI_PATH, "edit", "--save", "x.csv"});
    EXPECT_EQ(badSave.Wait(), 1);
    EXPECT_NE(badSave.Err().find("x.csv"), std::string::npos) << badSave.Err();
    CChildProcess missing({VORNEX_CLI_PATH, "edit", "--speed-dial", "/nonexistent/x.dat3",
                           "--no-browser", "--port", "0"});
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_TRUE(missing.Out().empty());  // no address: nothing was served
    CChildProcess help({VORNEX_CLI_PATH, "edit", "--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_NE(help.Out().find("--no-browser"), std::string::npos);
}
