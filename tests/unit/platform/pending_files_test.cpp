#include "platform/pending_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace {

// A save cut short by a signal: the handler removes the partial file, the process still ends
// by that signal, and the earlier file is left as it was.
TEST(PendingFilesDeathTest, ASaveCutShortBySignalLeavesOnlyTheEarlierFile) {
    // The child is a fork of this process, so that it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempDir dir;
        WriteFileBytes(dir / "book.csv", "old");
        EXPECT_EXIT(
            {
                RemovePendingFilesOnSignals();
                CAtomicFile file(dir / "book.csv");
                if (!file.Open() || !file.Write("half of the new") ||
                    DirectoryNames(dir.Path()).size() != 2) {
                    std::_Exit(3);  // the partial file must be there before the signal
                }
                std::raise(signalNumber);
                std::_Exit(4);
            },
            ::testing::KilledBySignal(signalNumber), "");
        EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"book.csv"});
        EXPECT_EQ(ReadFileBytes(dir / "book.csv"), "old");
    }
}

TEST(PendingFilesDeathTest, AnIgnoredSignalStaysIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            RemovePendingFilesOnSignals();
            std::raise(SIGHUP);
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(5), "");
}

TEST(PendingFiles, OnlyWatchedFilesAreRemoved) {
    TempDir dir;
    WriteFileBytes(dir / "watched.part", "x");
    WriteFileBytes(dir / "released.part", "x");
    WriteFileBytes(dir / "never.part", "x");
    {
        CPendingFile watched(dir / "watched.part");
        CPendingFile released(dir / "released.part");
        released.Release();
        RemovePendingFiles();
    }
    EXPECT_EQ(DirectoryNames(dir.Path()),
              (std::vector<std::string>{"never.part", "released.part"}));
    // Destroyed watchers watch nothing any more.
    WriteFileBytes(dir / "watched.part", "x");
    RemovePendingFiles();
    EXPECT_TRUE(std::filesystem::exists(dir / "watched.part"));
}

}  // namespace
