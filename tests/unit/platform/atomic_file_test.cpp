#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "support/temp_dir.h"

namespace {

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
