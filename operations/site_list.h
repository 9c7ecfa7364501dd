// The sites file of the fleet backup: one TOML table per main unit ([[site]]), read and checked
// whole, each fault named with its line, before anything connects.
//
//   SiteList list = ReadSiteListFile("/etc/vornex/sites.toml");
//   if (!list.faults.empty()) -> print FormatSiteFaults(path, list.faults), exit 2
//
// A site: name (letters, digits, '.', '_', '-'; the folder of its backup), host, optional port
// (9000), the password from password_file (a file only its owner may read) or password_env (an
// environment variable), optional read = ["phone-book", "call-history"] (both by default) and an
// optional cipher_library. The password itself is read later (site_password.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SiteEntry {
    std::string name;
    std::string host;
    int port = 9000;
    std::filesystem::path
        passwordFile;  // absolute (relative ones are taken from the file's folder)
    std::string passwordVariable;
    bool readPhoneBook = true;
    bool readCallHistory = true;
    std::string cipherLibrary;  // empty: none
    int line = 0;               // the line of the site's [[site]] header
};

struct SiteFault {
    int line = 0;  // 0: the file as a whole
    std::string text;
};

struct SiteList {
    std::vector<SiteEntry> sites;
    std::vector<SiteFault> faults;
};

// Longest site name: it names a folder and a line of every report.
constexpr std::size_t kMaxSiteName = 64;

// Parses and checks the bytes of a sites file; relative paths are taken from baseFolder.
SiteList ParseSiteList(std::string_view bytes, const std::filesystem::path& baseFolder);
// Reads the file and parses it; a file that cannot be read is one fault at line 0.
SiteList ReadSiteListFile(const std::filesystem::path& path);
// "FILE:LINE: text" lines, one per fault ("FILE: text" for line 0).
std::string FormatSiteFaults(const std::filesystem::path& path,
                             const std::vector<SiteFault>& faults);
