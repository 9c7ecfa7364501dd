// The fleet backup: every site of a sites file read at once (up to a number of jobs), each in a
// process of its own, and the backups kept per site in a git repository with a report of what
// changed.
//
//   BackupOptions options;  options.sitesFile = ...;  options.folder = ...;
//   options.siteProgram = {"/usr/bin/vornex-cli", "backup-site", "--channel-fd", "3"};
//   int status = RunBackup(options, std::cout, std::cerr);   // 0 all read, 1 some failed, 2
//   refused
//
// One listener on the listen port serves every transfer: a connection from the address a
// site's transfer waits for is passed to that site's process over its channel (descriptor 3 of
// the process); a connection from any other address is closed at once. A site that fails keeps
// its previous backup files; a site whose tables equal its previous backup's keeps its files as
// they were, so that only real changes reach the repository.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "link/main_unit_link.h"

// The descriptor on which a site's process finds its channel.
constexpr int kSiteChannelFd = 3;
constexpr int kDefaultBackupJobs = 16;
constexpr int kMaxBackupJobs = 64;

struct BackupOptions {
    std::filesystem::path sitesFile;
    std::filesystem::path folder;          // the repository of the backups
    int jobs = kDefaultBackupJobs;         // sites read at once
    std::vector<std::string> only;         // site names; empty: every site
    bool json = false;                     // one JSON line per site instead of the text report
    std::string pushRemote;                // pushed to after the commit when not empty
    std::vector<std::string> siteProgram;  // the argument vector of a site's process
    // The folder of the main units' call-history archives: a site's call history read goes into
    // the archive of its main unit there when that archive exists. Empty: into none.
    std::filesystem::path archiveFolder;
    int listenPort = kDefaultMainUnitPort;
    LinkTimeouts timeouts;
};

// Runs the backup; the report goes to out, faults and notes to err. 0 when every site was read
// (and the history committed and pushed), 1 when something failed, 2 when the command line, the
// sites file or a password refused the whole run (nothing connected, nothing written).
int RunBackup(const BackupOptions& options, std::ostream& out, std::ostream& err);

// Checks the sites file and the password of each site as a run would, printing each fault to
// err. 0 when the file is sound, 2 otherwise.
int CheckSitesFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err);
