#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace {

bool WaitForFile(const std::filesystem::path& path) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(StartHelperProgram, PassesEachArgumentAsItIsAndLeavesNoChild) {
    TempDir dir;
    // Shell syntax in an argument stays part of the file name.
    std::filesystem::path target = dir / "a;b $(touch x) `y`";
    ASSERT_TRUE(StartHelperProgram({"touch", target.string()}));
    EXPECT_TRUE(WaitForFile(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    // The started program is not our child: nothing is left to reap.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartHelperProgram, MissingProgramIsReportedWithoutStartingAnything) {
    EXPECT_FALSE(StartHelperProgram({"vornex-no-such-helper-program"}));
    EXPECT_FALSE(StartHelperProgram({"/nonexistent/dir/arp", "-d", "host"}));
    EXPECT_FALSE(StartHelperProgram({}));
    // Found and executable, but the system cannot run it.
    TempDir dir;
    for (const char* text : {"#!/nonexistent/interpreter\n",
                             "\x7f"
                             "ELF not really\n"}) {
        const std::filesystem::path program = dir / "helper";
        std::ofstream(program) << text;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        EXPECT_FALSE(StartHelperProgram({program.string()})) << text;
    }
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

namespace {

// The watch's outcome once it has one (polled as a window's timer does); Watching when none
// came within the time.
CHelperWatch::Outcome OutcomeOf(CHelperWatch& watch) {
    for (int i = 0; i < 1000; ++i) {
        const CHelperWatch::Outcome outcome = watch.Poll();
        if (outcome != CHelperWatch::Outcome::Watching) return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return CHelperWatch::Outcome::Watching;
}

}  // namespace

TEST(StartWatchedHelperProgram, ReportsHowTheProgramEndedOrThatItStillRuns) {
    struct Case {
        std::vector<std::string> command;
        int seconds;
        CHelperWatch::Outcome expected;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 0"}, 5, CHelperWatch::Outcome::Succeeded},
        {{"sh", "-c", "exit 3"}, 5, CHelperWatch::Outcome::Failed},  // an opener with no browser
        {{"sh", "-c", "kill -TERM $$"}, 5, CHelperWatch::Outcome::Failed},
        {{"sleep", "5"}, 1, CHelperWatch::Outcome::Running},  // a browser that stays open
    };
    for (const Case& c : cases) {
        std::unique_ptr<CHelperWatch> watch = StartWatchedHelperProgram(c.command, c.seconds);
        ASSERT_TRUE(watch) << c.command.back();
        EXPECT_EQ(OutcomeOf(*watch), c.expected) << c.command.back();
        EXPECT_EQ(watch->Poll(), c.expected) << "the outcome stays";
    }
    // The watcher was reaped, and the program that still ran belongs to the system.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartWatchedHelperProgram, NothingWhenNotStartedAndNoChildLeftWhenDroppedEarly) {
    EXPECT_FALSE(StartWatchedHelperProgram({"vornex-no-such-helper-program"}, 5));
    EXPECT_FALSE(StartWatchedHelperProgram({}, 5));
    std::unique_ptr<CHelperWatch> watch = StartWatchedHelperProgram({"sleep", "30"}, 30);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->Poll(), CHelperWatch::Outcome::Watching);
    watch.reset();  // a menu closed while its browser is watched
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
