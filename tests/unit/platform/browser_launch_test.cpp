/*
 * Checks how the browser command lines are built from two settings and an address, and then how
 * they are started. The first test compares argument lists only. The others run small shell
 * scripts that write what they were called with to a record file, which the test polls because the
 * launch does not wait. Environment variables steer the launches and are put back when their
 * ScopedEnv objects go out of scope.
 */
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
        // The old value must be copied before setenv or unsetenv, which may invalidate the pointer
        // from getenv. m_had keeps a variable that was set but empty apart from one that was not
        // set.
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
    // The first setting is one command and the second a colon-separated list, tried in that order
    // with xdg-open last; a repeated command is listed once. Null and empty settings add nothing,
    // and neither do empty pieces: "firefox:chromium %s --x::" gives two commands. Words split at
    // runs of spaces. The address replaces each %s, or becomes the last argument when there is
    // none.
    const Case cases[] = {
        {nullptr, nullptr, {{"xdg-open", kUrl}}},
        {"", "", {{"xdg-open", kUrl}}},
        {"/opt/b/run", "firefox", {{"/opt/b/run", kUrl}, {"firefox", kUrl}, {"xdg-open", kUrl}}},
        {"chromium --headless  --new-window",
         nullptr,
         {{"chromium", "--headless", "--new-window", kUrl}, {"xdg-open", kUrl}}},
        {nullptr,
         "firefox:chromium %s --x::",
         {{"firefox", kUrl}, {"chromium", kUrl, "--x"}, {"xdg-open", kUrl}}},
        // Inside a word too, every time it appears.
        {"b --app=%s --a=[%s]",
         nullptr,
         {{"b", "--app=" + kUrl, "--a=[" + kUrl + "]"}, {"xdg-open", kUrl}}},
        {nullptr, "xdg-open:b:b", {{"xdg-open", kUrl}, {"b", kUrl}}},
        // Shell syntax is no syntax here: each word is one argument as it stands.
        {"sh -c 'rm$IFS-rf' ;",
         nullptr,
         {{"sh", "-c", "'rm$IFS-rf'", ";", kUrl}, {"xdg-open", kUrl}}},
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
        // The enclosing block closes the stream, so the script is complete on disk before it is
        // started.
        std::ofstream out(script);
        out << "#!/bin/sh\nsleep 1\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ScopedEnv vornex("VORNEX_BROWSER", script.c_str());
    ASSERT_TRUE(OpenUrlInBrowser(kUrl));
    // The browser sleeps a second before it records: the call did not wait for it.
    EXPECT_FALSE(std::filesystem::exists(record));
    // waitpid gives -1 with ECHILD only when this process has no child at all; a running one would
    // give 0 and an ended one its process id. Clearing errno first ensures the value comes from
    // this call.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    std::string text;
    // Waits up to 500 x 10 ms, five seconds. The shell creates the record before printf fills it,
    // so the loop waits for text and not just for the file.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    // The script prints one argument per line, so a single line shows that the address was the
    // only argument.
    EXPECT_EQ(text, kUrl + "\n");
}

TEST(OpenUrlInBrowser, TriesEachProgramUntilOneStarts) {
    TempDir dir;
    // The temporary stream closes at the end of its statement, before the file is made executable
    // and its path returned.
    auto write = [&](const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir / name;
        std::ofstream(file) << text;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file.string();
    };
    const std::string record = (dir / "record.txt").string();
    // Records the script's own name and its arguments, which tells which candidate was started.
    const std::string recorder =
        "#!/bin/sh\nprintf '%s %s\\n' \"$(basename \"$0\")\" \"$*\" > '" + record + "'\n";
    // Found and executable, but the system cannot run it: counts as not started.
    const std::string broken = write("broken", "#!/nonexistent/interpreter\n");
    // Created without execute permission, so this candidate cannot be started either.
    const std::string notExecutable = (dir / "plain").string();
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    write("good", recorder);
    write("xdg-open", recorder);
    struct Case {
        const char* vornexBrowser;
        std::string browser;
        std::string expected;
    };
    // In the first case three candidates fail before "good" is found through PATH; in the other
    // two all configured ones fail and xdg-open takes over.
    const Case cases[] = {
        {"/nonexistent/b", broken + ":" + notExecutable + ":good --app=%s", "good --app=" + kUrl},
        {nullptr, broken, "xdg-open " + kUrl},
        {broken.c_str(), "vornex-no-such-browser", "xdg-open " + kUrl},
    };
    // The test folder comes first so that its xdg-open is found before an installed one; the
    // system folders stay because the scripts call basename.
    ScopedEnv path("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str());
    for (const Case& c : cases) {
        // A record left from the case before would be read at once and taken for this one's
        // result.
        std::filesystem::remove(record);
        ScopedEnv vornex("VORNEX_BROWSER", c.vornexBrowser);
        ScopedEnv browser("BROWSER", c.browser.c_str());
        ASSERT_TRUE(OpenUrlInBrowser(kUrl)) << c.browser;
        std::string text;
        for (int i = 0; i < 500 && text.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(record);
            std::getline(in, text);
        }
        EXPECT_EQ(text, c.expected) << c.browser;
    }
}

TEST(OpenUrlInBrowser, FalseWhenNoBrowserCanBeStarted) {
    // With this PATH the final xdg-open cannot be found either, so no candidate is left.
    ScopedEnv path("PATH", "/nonexistent");
    {
        ScopedEnv vornex("VORNEX_BROWSER", "/nonexistent/browser");
        ScopedEnv browser("BROWSER", nullptr);
        EXPECT_FALSE(OpenUrlInBrowser(kUrl));
    }
    // The inner block has restored both variables by now, so this pair tests the list setting on
    // its own, with both of its entries failing.
    ScopedEnv vornex("VORNEX_BROWSER", nullptr);
    ScopedEnv browser("BROWSER", "vornex-no-such-browser:/nonexistent/other");
    EXPECT_FALSE(OpenUrlInBrowser(kUrl));
}
