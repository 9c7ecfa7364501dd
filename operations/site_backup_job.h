// What the process that backs up one site is told to do, and the names of the files it leaves:
// the job travels over the backup channel as "key=value" lines, the password last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "link/main_unit_link.h"

// The files of a site's backup folder, as the desktop tool saves and loads them.
inline constexpr const char* kBackupSpeedDialDocument = "speed-dial.dat3";
inline constexpr const char* kBackupSpeedDialCsv = "speed-dial.csv";
inline constexpr const char* kBackupExtensionDocument = "extension.dat4";
inline constexpr const char* kBackupExtensionCsv = "extension.csv";
inline constexpr const char* kBackupCallHistoryCsv = "call-history.csv";

struct SiteBackupJob {
    std::string host;
    int port = kDefaultMainUnitPort;
    std::string workFolder;    // the link's work files
    std::string outputFolder;  // where the backup files are saved, before they replace the old
    bool readPhoneBook = true;
    bool readCallHistory = true;
    LinkTimeouts timeouts;
    std::string password;
};

// The job as channel text; empty when a value holds a line break (nothing can be sent then).
std::string EncodeSiteBackupJob(const SiteBackupJob& job);
std::optional<SiteBackupJob> DecodeSiteBackupJob(std::string_view text);

// The result packet: "ok" or "failed\n" and the reason.
std::string EncodeSiteResult(bool ok, std::string_view failure);
