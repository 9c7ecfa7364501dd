// The sites file of the fleet backup: what it accepts, and each fault named with its line.
#include "operations/site_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "operations/site_password.h"
#include "support/temp_dir.h"

namespace {

TEST(SiteList, ReadsEverySiteWithItsDefaults) {
    const SiteList list = ParseSiteList(R"([[site]]
name = "head-office"
host = "192.0.2.10"
password_file = "secrets/head.pw"

[[site]]
name = "branch_2"
host = "pbx.example.invalid"
port = 9100
password_env = "BRANCH2_PASSWORD"
read = ["call-history"]
cipher_library = "/usr/lib/vendor/cipher.so"
)",
                                        "/etc/vornex");
    // The streamed faults[0] is evaluated only when the assertion fails, and then the list has at
    // least one element.
    ASSERT_TRUE(list.faults.empty()) << list.faults[0].text;
    ASSERT_EQ(list.sites.size(), 2u);
    const SiteEntry& head = list.sites[0];
    EXPECT_EQ(head.name, "head-office");
    // The first site names no port and no read list, so it gets port 9000 and reads both the phone
    // book and the call history.
    EXPECT_EQ(head.port, 9000);
    // A relative password file is resolved against the folder given as second argument, not
    // against the current directory.
    EXPECT_EQ(head.passwordFile, std::filesystem::path("/etc/vornex/secrets/head.pw"));
    EXPECT_TRUE(head.readPhoneBook && head.readCallHistory);
    EXPECT_EQ(head.line, 1);
    const SiteEntry& branch = list.sites[1];
    EXPECT_EQ(branch.port, 9100);
    EXPECT_EQ(branch.passwordVariable, "BRANCH2_PASSWORD");
    // A read list replaces the default of reading both: what it leaves out is off.
    EXPECT_FALSE(branch.readPhoneBook);
    EXPECT_TRUE(branch.readCallHistory);
    EXPECT_EQ(branch.cipherLibrary, "/usr/lib/vendor/cipher.so");
    EXPECT_EQ(branch.line, 6);
}

struct FaultCase {
    // The TOML text itself, not a path.
    const char* file;
    // Counted from 1; 0 stands for a fault of the whole file, which has no line.
    int line;
    const char* text;  // a part of the fault's text
};

class SiteListFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(SiteListFaults, NamesTheFaultWithItsLine) {
    const FaultCase& c = GetParam();
    const SiteList list = ParseSiteList(c.file, "/base");
    ASSERT_FALSE(list.faults.empty()) << c.file;
    bool found = false;
    for (const SiteFault& fault : list.faults) {
        // Line and text must match in the same fault, but other faults may stand beside it. An
        // empty fragment is found in any text, so the TOML syntax case checks the line alone.
        if (fault.line == c.line && fault.text.find(c.text) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << c.file << "\nfirst fault: " << list.faults[0].line << ": "
                       << list.faults[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SiteListFaults,
    testing::Values(
        FaultCase{"", 0, "no [[site]] table"},
        FaultCase{"[[site]]\nname = \"a\nhost = \"h\"\n", 2, ""},  // TOML syntax
        FaultCase{"site = 3\n", 1, "[[site]] tables"},
        FaultCase{"[[site]]\nhost = \"h\"\npassword_env = \"P\"\n", 1, "no name"},
        FaultCase{"[[site]]\nname = \"a\"\npassword_env = \"P\"\n", 1, "no host"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\n", 1, "exactly one of"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\n"
                  "password_file = \"f\"\n",
                  1, "exactly one of"},
        FaultCase{"[[site]]\nname = \"../etc\"\nhost = \"h\"\npassword_env = \"P\"\n", 2,
                  "must not begin"},
        FaultCase{"[[site]]\nname = \"a/b\"\nhost = \"h\"\npassword_env = \"P\"\n", 2,
                  "only letters"},
        FaultCase{"[[site]]\nname = 7\nhost = \"h\"\npassword_env = \"P\"\n", 2, "text in quotes"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"-oProxy\"\npassword_env = \"P\"\n", 3,
                  "host may hold"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"\"\npassword_env = \"P\"\n", 3,
                  "host is empty"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\nport = 70000\npassword_env = \"P\"\n", 4,
                  "port must be"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\nport = \"9000\"\npassword_env = \"P\"\n",
                  4, "port must be"},
        // A float far beyond any whole number is refused without converting it.
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\nport = 6.9e100\npassword_env = \"P\"\n", 4,
                  "port must be"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"1X\"\n", 4,
                  "environment variable"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\nread = [\"all\"]\n",
                  5, "read takes"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\npasword = 1\n", 5,
                  "unknown key 'pasword'"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\n"
                  "[[site]]\nname = \"a\"\nhost = \"g\"\npassword_env = \"P\"\n",
                  5, "already the site's at line 1"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\n"
                  "[[site]]\nname = \"b\"\nhost = \"h\"\npassword_env = \"P\"\n",
                  5, "already site 'a'"},
        FaultCase{"[[site]]\nname = \"a\"\nhost = \"h\"\npassword_env = \"P\"\n[other]\n", 5,
                  "unknown key 'other'"}));

TEST(SiteList, FormatsFaultsAsFileAndLine) {
    EXPECT_EQ(FormatSiteFaults("s.toml", {{3, "port must be"}, {0, "cannot be read"}}),
              "s.toml:3: port must be\ns.toml: cannot be read\n");
}

TEST(SiteList, AFileThatCannotBeReadIsOneFault) {
    TempDir dir;
    const SiteList list = ReadSiteListFile(dir / "missing.toml");
    ASSERT_EQ(list.faults.size(), 1u);
    EXPECT_EQ(list.faults[0].line, 0);
}

// Only the file is set as password source; the variable stays empty, so the reader has one place
// to look.
SiteEntry FileSite(const std::filesystem::path& path) {
    SiteEntry site;
    site.name = "a";
    site.passwordFile = path;
    return site;
}

TEST(SitePassword, FromAFileOnlyItsOwnerMayRead) {
    TempDir dir;
    WriteFileBytes(dir / "pw", "2468\n");
    // The mode is set explicitly, since the mode of a new file depends on the umask of whoever
    // runs the tests.
    ASSERT_EQ(chmod((dir / "pw").c_str(), 0600), 0);
    const SitePassword read = ReadSitePassword(FileSite(dir / "pw"));
    ASSERT_TRUE(read.password) << read.fault;
    // The line break that an editor puts at the end of the file is not part of the password.
    EXPECT_EQ(*read.password, "2468");
}

TEST(SitePassword, RefusesOpenFilesAndBadContentNamingTheFileNeverThePassword) {
    TempDir dir;
    struct Case {
        const char* content;
        mode_t mode;
        const char* fault;
    };
    // The first three contents are valid, so only the mode can refuse them; 0640 opens the file to
    // the group alone and 0604 to others alone, and each must be enough. The last two have a good
    // mode and fail by their content: five digits, and nothing.
    for (const Case& c : {Case{"1357\n", 0644, "permissions 0644 are too open"},
                          Case{"1357\n", 0640, "permissions 0640 are too open"},
                          Case{"1357\n", 0604, "permissions 0604 are too open"},
                          Case{"13579\n", 0600, "four digits"}, Case{"", 0600, "four digits"}}) {
        const std::filesystem::path path = dir / "pw";
        // Each case starts from a new file, with neither content nor mode left from the case
        // before.
        std::filesystem::remove(path);
        WriteFileBytes(path, c.content);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const SitePassword read = ReadSitePassword(FileSite(path));
        EXPECT_FALSE(read.password);
        EXPECT_TRUE(read.fault.starts_with(path.string() + ": ")) << read.fault;
        EXPECT_NE(read.fault.find(c.fault), std::string::npos) << read.fault;
        // 1357 is also the beginning of 13579, so this one search covers both passwords written
        // above.
        EXPECT_EQ(read.fault.find("1357"), std::string::npos) << read.fault;
    }
    EXPECT_NE(ReadSitePassword(FileSite(dir / "none")).fault.find("No such file"),
              std::string::npos);
    std::filesystem::create_symlink(dir / "pw", dir / "link");
    EXPECT_FALSE(ReadSitePassword(FileSite(dir / "link")).password);
}

TEST(SitePassword, FromTheEnvironment) {
    SiteEntry site;
    site.passwordVariable = "VORNEX_TEST_SITE_PASSWORD";
    // The variable may have been inherited from the shell, which would hide the "not set" answer.
    unsetenv(site.passwordVariable.c_str());
    EXPECT_EQ(ReadSitePassword(site).fault, "VORNEX_TEST_SITE_PASSWORD: not set");
    setenv(site.passwordVariable.c_str(), "8642", 1);
    EXPECT_EQ(ReadSitePassword(site).password, std::optional<std::string>("8642"));
    // A variable that is set still has to hold four digits, as a file does.
    setenv(site.passwordVariable.c_str(), "86", 1);
    EXPECT_FALSE(ReadSitePassword(site).password);
    // The environment belongs to the whole process; a value left here would reach later tests.
    unsetenv(site.passwordVariable.c_str());
}

}  // namespace
