/*
 * Runs the fleet commands: `sites` checks a sites file, `backup` collects its options into
 * BackupOptions and starts the run, and `backup-site` is the child's side of that run. The parent
 * gives the run a command line that starts this same executable again, with the channel's
 * descriptor number as its last word. SiteProgram writes that command line and RunBackupSite
 * checks it, so the two must change together. The cipher is handed to the child side alone.
 */
#include "cli/backup_commands.h"

#include <charconv>
#include <filesystem>

#include "cli/option_value.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "operations/backup_run.h"
#include "operations/site_backup_child.h"
#include "platform/clock.h"

namespace {

constexpr const char* kSitesHelp =
    R"(Usage: vornex-cli sites check FILE

Checks a sites file as 'vornex-cli backup' reads it: the TOML syntax, every site's keys and
values, and each site's password (a password file must be readable by its owner only). Each
fault is printed with its line ("FILE:LINE: ..."), never with a password.

The exit status is 0 when the file is sound and 2 when it has a fault.
)";

// The default of 16 jobs and the port 9000 are plain text here, not taken from BackupOptions or
// DefaultListenPort, so a change of either has to be repeated in this text.
constexpr const char* kBackupHelp =
    R"(Usage: vornex-cli backup --sites FILE --to DIR [--jobs N] [--only NAME...] [--json]
                          [--push REMOTE] [--archive-folder DIR]

Reads the phone book (speed dial and extension directory) and the call history of every site
of the sites FILE at once (at most N at a time, default 16) and keeps them in DIR/NAME/ as the
desktop tool's files: speed-dial.dat3 and .csv, extension.dat4 and .csv, call-history.csv.
DIR is a git repository (made on the first run): each run that changed a site's tables makes
one commit of the changed sites; a run that changed nothing makes none. A site whose read
fails keeps its previous files.

Every main unit connects back to the listen port (9000, or VORNEX_LISTEN_PORT): one listener
hands each connection to the transfer waiting for that main unit's address; a connection from
any other address is closed at once.

After the run, one report per site on standard output: the entries added, removed and changed
since the previous backup (by speed-dial number or extension position, with the old and new
name and number) and the new call-history records, or why the site failed. With --json, one
JSON object per line and site.

  --only NAME    back up only the named sites (repeatable)
  --push REMOTE  push the repository's branch to the named git remote after the run
  --archive-folder DIR
                 the folder of the call-history archives (default: the current folder, as
                 for history-archive): a site's call history goes into the archive of its
                 main unit there (callarchive-HOST.sqlite) when that archive exists; make one
                 with 'vornex-cli history-archive add --host HOST FILE' to start keeping it

The exit status is 0 when every site was read, 1 when some failed (the report says which), 2
for a wrong command line, sites file or password file (nothing is read then).
)";

// Takes the text only when all of it is a number. "8x" fails because parsing stops before the end,
// though `value` already holds 8 by then; an empty text or a number too large for int fails and
// leaves `value` alone. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Returns the exit status for a wrong command line, so a caller can print the problem and leave in
// one statement.
int Usage(std::ostream& err, const std::string& command, const std::string& problem) {
    err << "vornex-cli: " << problem << "\nRun 'vornex-cli " << command << " --help' for help.\n";
    return 2;
}

int RunSites(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() >= 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
        out << kSitesHelp;
        return 0;
    }
    // Three words are expected: "sites", "check" and the file. Help was tested before this, as
    // "sites --help" has just two.
    if (arguments.size() != 3 || arguments[1] != "check") {
        return Usage(err, "sites", "sites takes 'check FILE'");
    }
    return CheckSitesFile(arguments[2], out, err);
}

// The program of each site's process: this executable.
std::vector<std::string> SiteProgram() {
    // On Linux this link leads to the running executable, so the children use the same program
    // whatever the search path or the current folder is.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the program path this leaves three words for the child, which is the count
    // RunBackupSite insists on.
    return {self.string(), "backup-site", "--channel-fd", std::to_string(kSiteChannelFd)};
}

int RunBackup(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    BackupOptions options;
    options.listenPort = DefaultListenPort();
    options.archiveFolder = ".";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        // Help ends the parsing at once, so mistakes after it go unreported, while a mistake
        // before it is reported instead of the help.
        if (option == "--help" || option == "-h") {
            out << kBackupHelp;
            return 0;
        }
        if (option == "--json") {
            options.json = true;
            continue;
        }
        if (!option.starts_with("--")) {
            // Names after --only, until the next option.
            if (i > 1 && !options.only.empty()) {
                options.only.push_back(option);
                continue;
            }
            return Usage(err, "backup", "unexpected argument '" + option + "'");
        }
        // Cuts "--jobs=4" down to "--jobs"; without an equals sign, find returns npos and the
        // whole word is kept. Checking the name before a value is taken makes an unknown option
        // fail as unknown rather than as lacking a value.
        const std::string name = option.substr(0, option.find('='));
        if (name != "--sites" && name != "--to" && name != "--jobs" && name != "--only" &&
            name != "--push" && name != "--archive-folder") {
            return Usage(err, "backup", "unknown option '" + name + "'");
        }
        // The comparisons below test for the bare name, so `option` must no longer carry an
        // "=VALUE" part after this call. An empty value, as in "--to=", is refused as well.
        if (!TakeOptionValue(arguments, i, option, value) || value.empty()) {
            return Usage(err, "backup", option + " needs a value");
        }
        if (option == "--sites") {
            options.sitesFile = value;
        } else if (option == "--to") {
            options.folder = value;
        } else if (option == "--jobs") {
            // The lower bound is needed because ParseInt lets 0 and negative numbers through.
            if (!ParseInt(value, options.jobs) || options.jobs < 1 ||
                options.jobs > kMaxBackupJobs) {
                return Usage(err, "backup",
                             std::string("--jobs takes a number from 1 to ") +
                                 std::to_string(kMaxBackupJobs));
            }
        } else if (option == "--only") {
            options.only.push_back(value);
        } else if (option == "--archive-folder") {
            options.archiveFolder = value;
        } else {
            // Just --push can arrive here, as the name check above let no other option pass. A new
            // option needs both a name there and a branch here.
            options.pushRemote = value;
        }
    }
    // Tested after the loop, so the two required options may stand anywhere on the line.
    if (options.sitesFile.empty() || options.folder.empty()) {
        return Usage(err, "backup", "backup needs --sites FILE and --to DIR");
    }
    options.siteProgram = SiteProgram();
    // This is the overload that takes BackupOptions, not a call of this function to itself.
    return RunBackup(options, out, err);
}

// There is no stream for messages here, so a wrong command line shows in the exit status 2 alone.
int RunBackupSite(const std::vector<std::string>& arguments, CCipher* cipher) {
    int fd = -1;
    if (arguments.size() != 3 || arguments[1] != "--channel-fd" || !ParseInt(arguments[2], fd) ||
        fd < 0) {
        return 2;
    }
    // Set up in the site's own process, before the child's work starts; processes do not share
    // this memory, so sites read at the same time keep separate tables.
    InitialiseDataImage();
    RealClock clock;
    return RunSiteBackupChild(fd, clock, cipher);
}

}  // namespace

bool IsBackupCommand(const std::string& name) {
    return name == "sites" || name == "backup" || name == "backup-site";
}

// Any name other than "sites" and "backup" is taken as "backup-site", so callers test
// IsBackupCommand first and never pass an empty list.
int RunBackupCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, CCipher* cipher) {
    if (arguments[0] == "sites") return RunSites(arguments, out, err);
    if (arguments[0] == "backup") return RunBackup(arguments, out, err);
    return RunBackupSite(arguments, cipher);
}
