/*
 * Checks the conversion of backslashed path text to forward slashes, and the form of folder text
 * that a file name can be appended to.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

TEST(PathText, BackslashesBecomeSeparators) {
    EXPECT_EQ(PathFromWindowsText("HTMLFiles\\hoshu.html"), "HTMLFiles/hoshu.html");
    EXPECT_EQ(PathFromWindowsText("a\\b\\"), "a/b/");
    EXPECT_EQ(PathFromWindowsText("/already/posix"), "/already/posix");
}

TEST(PathText, FolderTextEndsInOneSeparator) {
    EXPECT_EQ(FolderText("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(FolderText("/tmp/x//"), "/tmp/x/");
    // The root keeps its only slash.
    EXPECT_EQ(FolderText("/"), "/");
    EXPECT_EQ(FolderText(""), "");
}
