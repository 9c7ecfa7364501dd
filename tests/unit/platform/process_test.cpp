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
