// The command line's messages name the file, host or setting concerned and the system's reason
// after the tool's own text. Each case runs vornex-cli in a child process of its own (no
// controlling terminal, its own environment, for the read-only folder an unprivileged user), so
// that nothing of one case reaches the next or this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "support/recording_ui_port.h"
#include "support/file_size_limit.h"
#include "support/free_port.h"
#include "support/temp_dir.h"

namespace {

// The default -1 stands for a run that gave no exit status, because the pipe could not be made or
// a signal ended the child. A real exit status lies between 0 and 255, so the two cannot be
// confused.
struct ChildRun {
    int status = -1;
    std::string err;
};

// Runs vornex-cli in a child: without a controlling terminal, VORNEX_PASSWORD as given (unset
// when null), after `prepare`. The child's exit status and standard error.
ChildRun RunInChild(const std::vector<std::string>& arguments, const char* password,
                    const std::function<void()>& prepare = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        // A freshly forked child is not a process group leader, so setsid succeeds and puts it in
        // a new session. The terminal the tests were started from can then not answer a password
        // prompt.
        setsid();
        if (password == nullptr) {
            unsetenv("VORNEX_PASSWORD");
        } else {
            setenv("VORNEX_PASSWORD", password, 1);
        }
        // A port picked for this run keeps the child from depending on a fixed listening port
        // being free on the machine.
        setenv("VORNEX_LISTEN_PORT", std::to_string(FreePort()).c_str(), 1);
        // This comes last before the command, so that a limit or change of user made here holds
        // for the command and ends with the child.
        if (prepare) prepare();
        // The command writes into strings, and its error text goes through the pipe only after it
        // has returned. Its standard output is dropped.
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunVornexCli(arguments, out, err);
        const std::string text = err.str();
        ssize_t written = write(pipeFds[1], text.data(), text.size());
        (void)written;
        // _exit skips the exit handlers and static destructors copied from the test process and
        // does not flush its stdio buffers a second time.
        _exit(status);
    }
    // The parent must give up its own write end, since read below reports the end of the data only
    // when no process holds that end open.
    close(pipeFds[1]);
    ChildRun run;
    char buffer[4096];
    // Reading to the end comes before waitpid: a child whose text fills the pipe would block in
    // write while the parent waited for its exit.
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, got);
    close(pipeFds[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return run;
}

TEST(CliMessages, NameTheFileHostOrSettingAndTheSystemsReason) {
    TempDir dir;
    {
        SetStartUpPhoneBook();
        CRecordingUiPort ui;
        ASSERT_EQ(SaveLocalFile(dir / "book.csv", kLocalFileSpeedDial, ui), 1);
    }
    const std::filesystem::path readOnly = dir / "read-only";
    std::filesystem::create_directory(readOnly);
    // The child of the read-only row runs as user 65534 and falls under the rights for others,
    // which let it enter and list this folder but not create a file there.
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                      std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // That user must also get through the temporary folder to reach book.csv and the read-only
    // folder. Adding the rights keeps those of the owner.
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add);
    const std::string book = (dir / "book.csv").string();
    const std::string port = std::to_string(FreePort());

    struct Case {
        std::string what;
        std::vector<std::string> arguments;
        const char* password;
        std::function<void()> prepare;
        // This is looked for anywhere in the error text, so a row can stop before wording that
        // varies between systems, as the unknown-host row does.
        std::string expected;
    };
    // The limit in the first row is a static object so that it outlives the lambda and still holds
    // while the command runs.
    const std::vector<Case> cases = {
        {"full disk",
         {"convert", "--kind", "speed-dial", book, (dir / "out.dat3").string()},
         "1234",
         [] { static FileSizeLimit limit(1000); },
         "ファイルデータ保存エラー発生: " + (dir / "out.dat3").string() + ": File too large"},
        {"read-only folder",
         {"convert", "--kind", "speed-dial", book, (readOnly / "out.csv").string()},
         "1234",
         [] {
             // The group has to change first, because a process that has given up root may no
             // longer change it. Status 99 fails the row at its status check instead of running
             // the command with rights the row must not have.
             if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
         },
         "ファイルデータ保存エラー発生: " + (readOnly / "out.csv").string() +
             ": Permission denied"},
        {"refused connection",
         {"read-phonebook", "--host", "127.0.0.1", "--port", port, "--folder", dir.Path()},
         "1234",
         {},
         "コネクト失敗: 127.0.0.1:" + port + ": Connection refused"},
        {"unknown host",
         {"read-phonebook", "--host", "no-such-host.invalid", "--folder", dir.Path()},
         "1234",
         {},
         "コネクト失敗: no-such-host.invalid:9000: "},
        {"no password without a terminal",
         {"read-phonebook", "--host", "127.0.0.1", "--folder", dir.Path()},
         nullptr,
         {},
         "パスワードを入力してください。: VORNEX_PASSWORD: not set, and no terminal"},
        {"malformed password",
         {"read-phonebook", "--host", "127.0.0.1", "--folder", dir.Path()},
         "12a45",
         {},
         "パスワードを入力してください。: VORNEX_PASSWORD: must be the four-digit maintenance "
         "password (5 characters given)"},
    };
    for (const Case& c : cases) {
        const ChildRun run = RunInChild(c.arguments, c.password, c.prepare);
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos)
            << c.what << ": expected\n  " << c.expected << "\nin\n"
            << run.err;
    }
    // The save stopped by the size limit must not leave a file under its final name.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.dat3"));
}

}  // namespace
