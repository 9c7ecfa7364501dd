#include "platform/browser_launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace {

using Commands = std::vector<std::vector<std::string>>;

const std::string kUrl = "http://127.0.0.1:8080/";

// Sets an environment variable for the life of the object (unset when value is null).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

  private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace

TEST(BrowserCommands, ChoosesTheProgramAndPlacesTheAddress) {
    struct Case {
        const char* vornexBrowser;
        const char* browser;
        Commands expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, {{"xdg-open", kUrl}}},
        {"", "", {{"xdg-open", kUrl}}},
        {"/opt/b/run", "firefox", {{"/opt/b/run", kUrl}}},
        {"chromium --headless  --new-window",
         nullptr,
         {{"chromium", "--headless", "--new-window", kUrl}}},
        {nullptr, "firefox:chromium %s --x::", {{"firefox", kUrl}, {"chromium", kUrl, "--x"}}},
        // Shell syntax is no syntax here: each word is one argument as it stands.
        {"sh -c 'rm$IFS-rf' ;", nullptr, {{"sh", "-c", "'rm$IFS-rf'", ";", kUrl}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserCommands(kUrl, c.vornexBrowser, c.browser), c.expected)
            << (c.vornexBrowser ? c.vornexBrowser : "-") << " / " << (c.browser ? c.browser : "-");
    }
}

TEST(OpenUrlInBrowser, StartsTheChosenProgramWithoutWaitingAndLeavesNoChild) {
    TempDir dir;
    const std::filesystem::path script = dir / "browser.sh";
    const std::filesystem::path record = dir / "record.txt";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nsleep 1\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ScopedEnv vornex("VORNEX_BROWSER", script.c_str());
    ASSERT_TRUE(OpenUrlInBrowser(kUrl));
    // The browser sleeps a second before it records: the call did not wait for it.
    EXPECT_FALSE(std::filesystem::exists(record));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    std::string text;
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    EXPECT_EQ(text, kUrl + "\n");
}

TEST(OpenUrlInBrowser, FalseWhenNoBrowserCanBeStarted) {
    {
        ScopedEnv vornex("VORNEX_BROWSER", "/nonexistent/browser");
        EXPECT_FALSE(OpenUrlInBrowser(kUrl));
    }
    ScopedEnv vornex("VORNEX_BROWSER", nullptr);
    ScopedEnv browser("BROWSER", "vornex-no-such-browser:/nonexistent/other");
    ScopedEnv path("PATH", "/nonexistent");
    EXPECT_FALSE(OpenUrlInBrowser(kUrl));
}
