#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "support/temp_dir.h"

// Every umask call of this test program comes here: the process-wide mask is shared by all
// threads, so the tool must never change it while it runs, not even for a moment.
std::atomic<int> g_umaskCalls{0};
extern "C" mode_t umask(mode_t mask) {
    ++g_umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

size_t FilesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(AtomicFile, CommitReplacesTargetAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteFileBytes(dir / "book.csv", "old");
    CAtomicFile file(dir / "book.csv");
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Write("new "));
    EXPECT_TRUE(file.Write("content"));
    EXPECT_EQ(ReadFileBytes(dir / "book.csv"), "old");  // unchanged until the commit
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(dir / "book.csv"), "new content");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, PermissionsWithoutChangingTheUmask) {
    TempDir dir;
    const mode_t saved = static_cast<mode_t>(syscall(SYS_umask, 027));
    WriteFileBytes(dir / "kept.csv", "old");
    ASSERT_EQ(chmod((dir / "kept.csv").c_str(), 0604), 0);
    g_umaskCalls = 0;
    bool written = true;
    for (const char* name : {"new.csv", "kept.csv"}) {
        CAtomicFile file(dir / name);
        written = file.Open() && file.Write("content") && file.Commit() && written;
    }
    const int calls = g_umaskCalls;
    syscall(SYS_umask, saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ModeOf(dir / "new.csv"), 0640u);   // 0666 less the umask, as a created file
    EXPECT_EQ(ModeOf(dir / "kept.csv"), 0604u);  // the replaced file's own
}

TEST(AtomicFile, DiscardedOrAbandonedWriteKeepsTheOldFile) {
    TempDir dir;
    WriteFileBytes(dir / "book.csv", "old");
    {
        CAtomicFile file(dir / "book.csv");
        ASSERT_TRUE(file.Open());
        file.Write("half");
    }
    EXPECT_EQ(ReadFileBytes(dir / "book.csv"), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(AtomicFile, OpenFailsInAMissingFolder) {
    TempDir dir;
    CAtomicFile file(dir / "missing" / "book.csv");
    EXPECT_FALSE(file.Open());
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
}

// A write that fails part way (here: the file-size limit) must leave the old file as it was.
TEST(AtomicFile, WriteFailingPartWayKeepsTheOldFile) {
    TempDir dir;
    WriteFileBytes(dir / "book.csv", "old");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CAtomicFile file(dir / "book.csv");
    bool opened = file.Open();
    bool written = opened && file.Write(std::string(100000, 'x'));
    bool committed = opened && file.Commit();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(written && committed);
    EXPECT_EQ(ReadFileBytes(dir / "book.csv"), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

}  // namespace
