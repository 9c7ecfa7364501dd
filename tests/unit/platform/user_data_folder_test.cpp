/*
 * Checks how the data folder is chosen from two environment values, and that entering it creates
 * the folder and changes the current directory. Environment and current directory belong to the
 * whole process, so tests that touch them hold guards whose destructors put both back, even when
 * an ASSERT returns early.
 */
#include "platform/user_data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

// Sets (or, with nullopt, removes) an environment setting for one test and restores it after.
class ScopedSetting {
  public:
    ScopedSetting(const char* name, std::optional<std::string> value) : m_name(name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv or
        // unsetenv below.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedSetting() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Keeps the current directory of the process as it was before the test.
class ScopedCurrentFolder {
  public:
    ~ScopedCurrentFolder() { std::filesystem::current_path(m_before); }
    const std::filesystem::path m_before = std::filesystem::current_path();
};

}  // namespace

TEST(UserDataFolder, FollowsTheDataHomeSettingThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // Only an absolute data home counts; an empty or relative one falls back to HOME plus
    // .local/share. Without an absolute HOME either, the result is empty.
    const Case cases[] = {
        {"/srv/data", "/home/u", "/srv/data/vornex"},
        {nullptr, "/home/u", "/home/u/.local/share/vornex"},
        {"", "/home/u", "/home/u/.local/share/vornex"},
        {"relative/data", "/home/u", "/home/u/.local/share/vornex"},
        {nullptr, nullptr, ""},
        {nullptr, "home-relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserDataFolder(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(UserDataFolder, EnteringCreatesAPrivateFolderAndMakesItCurrent) {
    TempDir scratch;
    const std::filesystem::path home = scratch.Path() / "home";
    ScopedSetting xdg("XDG_DATA_HOME", std::nullopt);
    ScopedSetting homeSetting("HOME", home.string());
    // Declared after scratch and so destroyed before it: the process leaves the temporary folder
    // before that object goes away.
    ScopedCurrentFolder keep;

    std::string error;
    ASSERT_TRUE(EnterUserDataFolder(error)) << error;
    const std::filesystem::path folder = home / ".local/share/vornex";
    EXPECT_EQ(std::filesystem::current_path(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: 0700 is access for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second start finds the folder and uses it as it is.
    ASSERT_TRUE(EnterUserDataFolder(error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

TEST(UserDataFolder, AFolderThatCannotBeMadeIsReportedAndNothingChanges) {
    TempDir scratch;
    const std::filesystem::path blocker = scratch.Path() / "file";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A data home below a regular file cannot exist.
    ScopedSetting xdg("XDG_DATA_HOME", (blocker / "data").string());
    ScopedCurrentFolder keep;

    std::string error;
    EXPECT_FALSE(EnterUserDataFolder(error));
    EXPECT_NE(error.find("vornex"), std::string::npos) << error;
    // The failed call must leave the process in the directory that keep captured when it was
    // constructed.
    EXPECT_EQ(std::filesystem::current_path(), keep.m_before);
}
