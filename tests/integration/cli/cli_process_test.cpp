// The executable itself: what reaches standard output and standard error, and the exit status
// a script sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

const std::string kFixtures = VORNEX_FIXTURES_DIR;

// A status of -1 means that the tool could not be started or was ended by a signal, and the texts
// are then no evidence of what it prints.
struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Sends the tool's two output streams to files in a temporary folder and reads them back once it
// has ended. With files instead of pipes, long output cannot stall the tool while the test waits
// for it. The environment is passed on unchanged.
ProcessRun RunCli(const std::vector<std::string>& arguments) {
    TempDir dir;
    const std::string outPath = (dir / "out").string();
    const std::string errPath = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions are carried out in the new process before the tool starts, so descriptors 1
    // and 2 of the test process stay as they are.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> argv{VORNEX_CLI_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // posix_spawn takes an array of mutable pointers ended by a null one. They point into the
    // strings of argv, which must therefore stay unchanged until the call has returned.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    ProcessRun run;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, VORNEX_CLI_PATH, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno. Without a process there is
    // nothing to wait for, hence the early return.
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}

TEST(CliProcess, DumpWritesUtf8ToStandardOutputAndExitsZero) {
    ProcessRun run =
        RunCli({"dump", "--kind", "speed-dial", kFixtures + "/speed_dial_ampersand.dat3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Only the first line is compared. It mixes double-width symbols with half-width kana, so a
    // wrong character conversion shows up here.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "0000\t0312345678\t①㈱～&Co\tｱｲ\t2\t07\t3");
}

// Goes from the fixture to CSV and back, then compares what dump prints for both files, not their
// bytes. The two conversions also cover both ways of writing an option, with a space and with an
// equals sign.
TEST(CliProcess, ConvertRoundTripThroughTheExecutable) {
    TempDir dir;
    const std::string csv = (dir / "h.csv").string();
    const std::string dat3 = (dir / "h.dat3").string();
    const std::string fixture = kFixtures + "/speed_dial_ampersand.dat3";
    EXPECT_EQ(RunCli({"convert", "--kind", "speed-dial", fixture, csv}).status, 0);
    EXPECT_EQ(RunCli({"convert", "--kind=speed-dial", csv, dat3}).status, 0);
    ProcessRun original = RunCli({"dump", "--kind", "speed-dial", fixture});
    ProcessRun converted = RunCli({"dump", "--kind", "speed-dial", dat3});
    EXPECT_EQ(converted.status, 0);
    // Two empty dumps would compare equal, so the first must have printed something.
    EXPECT_FALSE(original.out.empty());
    EXPECT_EQ(converted.out, original.out);
}

TEST(CliProcess, FailuresExitOneWithTheMessageOnStandardError) {
    // The rows are a file that does not exist, a command without its file, and no command at all.
    const std::vector<std::string> cases[] = {
        {"history-dump", "/nonexistent/h.csv"},
        {"dump", "--kind", "extension"},
        {},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        ProcessRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // rfind from position 0 can match only at the very start, so this checks the prefix of the
        // text.
        EXPECT_EQ(run.err.rfind("vornex-cli: ", 0), 0u) << run.err;
    }
}

// A save that runs into the file-size limit (ulimit -f) fails as a full disk does: status 1,
// the tool's message, and no partial file left beside OUT.
TEST(CliProcess, SaveBeyondTheFileSizeLimitFailsAndLeavesNothingBehind) {
    TempDir dir;
    const std::string in = (dir / "in.dat3").string();
    WriteFileBytes(in, ReadFileBytes(kFixtures + "/speed_dial_ampersand.dat3"));
    for (const char* out : {"out.dat3", "out.csv"}) {
        SCOPED_TRACE(out);
        // The shell binds the first word after its script to $0 and the rest to $@, so exec
        // replaces it with the tool and its arguments; the limit and the exit status are then the
        // tool's own. Twenty blocks are 10,240 bytes in the 512-byte blocks of POSIX.
        CChildProcess cli({"/bin/sh", "-c", "ulimit -f 20 && exec \"$0\" \"$@\"", VORNEX_CLI_PATH,
                           "convert", "--kind", "speed-dial", in, (dir / out).string()});
        EXPECT_EQ(cli.Wait(), 1);
        EXPECT_NE(cli.Err().find("ファイルデータ保存エラー発生"), std::string::npos) << cli.Err();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // Comparing the whole folder catches a leftover under any name, such as a temporary file,
        // and shows that the input survived for the next round.
        EXPECT_EQ(names, std::vector<std::string>{"in.dat3"});
    }
}

TEST(CliProcess, HelpExitsZero) {
    ProcessRun run = RunCli({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: vornex-cli COMMAND", 0), 0u);
    EXPECT_EQ(run.err, "");
}

}  // namespace

// The same dump succeeds in the first test above, so status 1 comes from the library setting
// alone. The empty standard output shows that the tool stopped before it printed a line.
TEST(CliProcess, ACipherLibraryThatCannotBeUsedStopsItAtStartUp) {
    CChildProcess cli({VORNEX_CLI_PATH, "dump", "--kind", "speed-dial",
                       kFixtures + "/speed_dial_ampersand.dat3"},
                      {"VORNEX_CIPHER_LIBRARY=/nonexistent/libcipher.so"});
    EXPECT_EQ(cli.Wait(), 1);
    EXPECT_EQ(cli.Out(), "");
    EXPECT_NE(cli.Err().find("暗号ライブラリを使用できません。"), std::string::npos) << cli.Err();
    EXPECT_NE(cli.Err().find("/nonexistent/libcipher.so cannot be loaded"), std::string::npos)
        << cli.Err();
}
