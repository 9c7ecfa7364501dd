/*
 * Backs up many sites at once, each read by a process of its own, and records the results in a
 * versioned folder. RunBackup checks the inputs first, then CBackupRunner starts the processes,
 * hands each connection from a main unit to the site expecting it and collects the results in the
 * SiteRun list. Once the processes have ended, the sites are handled one after another: archive
 * the call history, compare with the old files, replace them, report. One commit then covers all
 * changed sites. The new files stay in a work folder until that second stage.
 */
#include "operations/backup_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "callarchive/call_archive.h"
#include "link/tcp_socket.h"
#include "operations/backup_channel.h"
#include "operations/backup_report.h"
#include "operations/call_history_archiving.h"
#include "operations/site_backup_job.h"
#include "operations/site_changes.h"
#include "operations/site_history_repository.h"
#include "operations/site_list.h"
#include "operations/site_password.h"
#include "platform/silent_ui_port.h"

extern char** environ;

namespace {

constexpr int kListenBacklog = 64;

// The state of one site, shown by two fields. With channel set, the site is running; with only pid
// set, its result came and its process is still ending; with both -1, it has not started or is
// finished.
struct SiteRun {
    const SiteEntry* site = nullptr;
    std::string password;
    SiteReport report;
    pid_t pid = -1;
    int channel = -1;
    std::string expected;  // the address the site's transfer waits for; empty: none
    // A serial number from m_expectations and not a time; the smaller one has waited longer.
    long expectedSince = 0;
    // Set when the process reported success or failure, so that Finish does not add a failure of
    // its own.
    bool resultCame = false;
};

// Lies inside the backup folder, which lets ReplaceSiteFiles move finished files into place by
// renaming them.
std::filesystem::path WorkRoot(const BackupOptions& options) {
    return options.folder / kBackupWorkFolder;
}
std::filesystem::path SiteWork(const BackupOptions& options, const SiteEntry& site) {
    return WorkRoot(options) / site.name;
}
std::filesystem::path SiteOutput(const BackupOptions& options, const SiteEntry& site) {
    return SiteWork(options, site) / "new";
}

// Compares whole path components after resolving links, so /b/tokyo/key lies inside /b/tokyo but
// /b/tokyo2/key does not. A path equal to the folder counts as inside. The parts need not exist
// yet.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path a = std::filesystem::weakly_canonical(path, error);
    const std::filesystem::path b = std::filesystem::weakly_canonical(folder, error);
    auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// The inputs of the run (sites file, password files, cipher libraries) that lie where the run
// writes: a site's backup folder, the work folder or the repository's own files.
std::string InputInTheWay(const BackupOptions& options,
                          const std::vector<const SiteEntry*>& sites) {
    std::vector<std::filesystem::path> inputs{options.sitesFile};
    for (const SiteEntry* site : sites) {
        if (!site->passwordFile.empty()) inputs.push_back(site->passwordFile);
        // A library name without a slash gives no location that could be compared with the
        // folders.
        if (site->cipherLibrary.find('/') != std::string::npos) {
            inputs.emplace_back(site->cipherLibrary);
        }
    }
    std::vector<std::filesystem::path> written{WorkRoot(options), options.folder / ".git",
                                               options.folder / ".gitignore"};
    for (const SiteEntry* site : sites) written.push_back(options.folder / site->name);
    for (const std::filesystem::path& input : inputs) {
        for (const std::filesystem::path& place : written) {
            if (Inside(input, place)) {
                std::string text = input.string();
                text += ": an input of the backup lies where the backup writes (";
                text += place.string();
                text += ')';
                return text;
            }
        }
    }
    return {};
}

// The environment of a site's process: this one's, with the site's cipher library.
std::vector<std::string> SiteEnvironment(const SiteEntry& site) {
    std::vector<std::string> environment;
    const std::string_view key = "VORNEX_CIPHER_LIBRARY=";
    for (char** variable = environ; *variable != nullptr; ++variable) {
        std::string_view text(*variable);
        // The inherited setting is dropped before the site's own is added, since with two entries
        // of one name the program could pick up the wrong one. A site without a library keeps the
        // inherited setting.
        if (!site.cipherLibrary.empty() && text.starts_with(key)) continue;
        environment.emplace_back(text);
    }
    if (!site.cipherLibrary.empty()) {
        environment.push_back(std::string(key) + site.cipherLibrary);
    }
    return environment;
}

// Starts the site's process with its end of the channel as descriptor 3 and its messages in
// the site's log file. The process id, or -1.
pid_t StartSiteProcess(const BackupOptions& options, const SiteEntry& site, int channelEnd) {
    std::vector<std::string> arguments = options.siteProgram;
    std::vector<std::string> environment = SiteEnvironment(site);
    // The pointers lead into the strings of arguments and environment, so those two vectors must
    // stay unchanged until the process is started.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string log = (SiteWork(options, site) / "log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Start has created the folder by now. Each start empties the log, which therefore covers the
    // latest run of the site only.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open above, because it copies descriptor 1 as it is at that moment; errors
    // then land in the same log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, channelEnd, kSiteChannelFd);
    pid_t pid = -1;
    // Takes argv[0] as a path without searching PATH, so siteProgram must begin with the program's
    // path. The call returns its error number directly, and any value but 0 means that no process
    // exists.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs the site processes from a single thread around one poll loop. It keeps references to the
// options and the runs, so both must outlive it, and the list must not grow or shrink meanwhile
// because the loop holds pointers to its elements. Listen has to succeed before Run.
class CBackupRunner {
  public:
    CBackupRunner(const BackupOptions& options, std::vector<SiteRun>& runs)
        : m_options(options), m_runs(runs), m_listen(m_ui, m_clock) {}
    // Covers a Run that ended early: channels still open are closed and their processes ended.
    // After a complete Run there is nothing left to do here.
    ~CBackupRunner() {
        for (SiteRun& run : m_runs) Finish(run, "the backup ended first");
    }
    CBackupRunner(const CBackupRunner&) = delete;
    CBackupRunner& operator=(const CBackupRunner&) = delete;

    bool Listen(std::string& error) {
        ListenFailure failure;
        if (m_listen.Create(kSocketTypeStream) != 1 ||
            m_listen.BindListenQuiet(
                {static_cast<std::uint16_t>(m_options.listenPort), kListenBacklog, kAnyAddress},
                &failure) != 1) {
            error = "listen port ";
            error += std::to_string(m_options.listenPort);
            error += ": ";
            error += std::strerror(failure.error);
            return false;
        }
        return true;
    }

    void Run() {
        std::size_t next = 0;
        // At least one job is needed: with zero, no site would ever start and the loop below would
        // not end.
        const std::size_t jobs =
            static_cast<std::size_t>(std::clamp(m_options.jobs, 1, kMaxBackupJobs));
        for (;;) {
            while (Running() < jobs && next < m_runs.size()) Start(m_runs[next++]);
            // A site that failed to start leaves no channel behind, so it takes up no slot and the
            // loop above has already moved on to the next one.
            if (Running() == 0 && next >= m_runs.size()) {
                // Only sites whose result came can still have a process here; this waits for it to
                // end and reaps it.
                for (SiteRun& run : m_runs) Finish(run, {});
                return;
            }
            std::vector<pollfd> entries{{m_listen.Handle(), POLLIN, 0}};
            // The first owner is a null placeholder for the listening socket, so that both lists
            // share one index.
            std::vector<SiteRun*> owners{nullptr};
            for (SiteRun& run : m_runs) {
                if (run.channel == -1) continue;
                entries.push_back({run.channel, POLLIN, 0});
                owners.push_back(&run);
            }
            ReapEnded();
            // The one-second limit brings the loop round to ReapEnded even when no site says
            // anything. After an interrupted poll the revents are still zero, so nothing is served
            // and the loop starts over.
            if (poll(entries.data(), entries.size(), 1000) < 0 && errno != EINTR) return;
            // The channels first: a site says which address it waits for before its main unit
            // is asked to connect back, so that expectation is known before the connection.
            for (std::size_t i = 1; i < entries.size(); ++i) {
                if (entries[i].revents != 0) Serve(*owners[i]);
            }
            if (entries[0].revents != 0) Dispatch();
        }
    }

  private:
    // Counts open channels and not processes, so a site frees its slot as soon as its result is
    // in, even while its process is still ending.
    std::size_t Running() const {
        return static_cast<std::size_t>(std::count_if(
            m_runs.begin(), m_runs.end(), [](const SiteRun& run) { return run.channel != -1; }));
    }

    void Start(SiteRun& run) {
        const SiteEntry& site = *run.site;
        std::error_code error;
        // Files left by an earlier run would otherwise be compared and moved into place as if this
        // run had read them.
        std::filesystem::remove_all(SiteOutput(m_options, site), error);
        std::filesystem::create_directories(SiteOutput(m_options, site), error);
        if (error) {
            run.report.failure = SiteOutput(m_options, site).string() + ": " + error.message();
            return;
        }
        SiteBackupJob job;
        job.host = site.host;
        job.port = site.port;
        job.workFolder = SiteWork(m_options, site).string();
        job.outputFolder = SiteOutput(m_options, site).string();
        job.readPhoneBook = site.readPhoneBook;
        job.readCallHistory = site.readCallHistory;
        job.timeouts = m_options.timeouts;
        job.password = run.password;
        std::string packet = EncodeSiteBackupJob(job);
        // The packet now carries the password, so the job's copy is overwritten; the packet
        // follows once it has been sent. The copy in the run stays until RunBackup clears it.
        std::fill(job.password.begin(), job.password.end(), '\0');
        int ends[2];
        if (packet.empty() || !CreateBackupChannel(ends)) {
            run.report.failure = "the site's process could not be prepared";
            return;
        }
        run.pid = StartSiteProcess(m_options, site, ends[1]);
        // The site's process has its own copy. If this one stayed open, the death of that process
        // would not show as a closed channel.
        close(ends[1]);
        run.channel = ends[0];
        const bool sent = run.pid != -1 && SendChannelPacket(run.channel, packet);
        std::fill(packet.begin(), packet.end(), '\0');
        if (!sent) Finish(run, "the site's process could not be started");
    }

    // A connection on the listen port: to the site that waits for its address (the one that
    // waits longest), or closed.
    void Dispatch() {
        CTcpSocket connection(m_ui, m_clock);
        // Accept waits without limit, so Dispatch is called only after poll has reported the
        // listening socket.
        if (m_listen.Accept(connection) != 1) return;
        const std::string peer = connection.PeerAddress();
        SiteRun* target = nullptr;
        for (SiteRun& run : m_runs) {
            if (run.channel == -1 || run.expected.empty() || run.expected != peer) continue;
            // Sites behind one address are served in the order they asked: with expectations 4 and
            // 7 the first connection goes to 4, and the next one to 7, because the first is
            // cleared below.
            if (target == nullptr || run.expectedSince < target->expectedSince) target = &run;
        }
        if (target == nullptr) return;  // a stranger: shut down and closed as the socket goes
        SendChannelPacket(target->channel, "connection", connection.Handle());
        // One expectation is good for one connection; the site must send a new one to be given
        // another.
        target->expected.clear();
        // Only this process's copy is closed: a shutdown would end the site's connection too.
        close(connection.Detach());
    }

    // Handles one packet per call; if more are waiting, the next poll returns at once. An
    // expectation, its withdrawal and a result are acted on, and any other text is ignored.
    void Serve(SiteRun& run) {
        std::string packet;
        const int received = ReceiveChannelPacket(run.channel, packet, nullptr, 0);
        // Poll also reports a closed channel. A process that sent its result does not get here, as
        // its channel was closed on this side when the result came.
        if (received != 1) {
            Finish(run, "the site's process ended without a result");
            return;
        }
        if (packet.starts_with("expect\n")) {
            // The text after the 7 characters of "expect\n" is the address, and it must match the
            // dotted form of PeerAddress exactly. "failed\n" is 7 characters long as well, so its
            // reason is cut out the same way.
            run.expected = packet.substr(7);
            run.expectedSince = ++m_expectations;
        } else if (packet == "gave-up") {
            run.expected.clear();
        } else if (packet == "ok" || packet.starts_with("failed\n")) {
            run.resultCame = true;
            run.report.read = packet == "ok";
            if (!run.report.read) run.report.failure = packet.substr(7);
            // Closed from this side first: the process waits for that before it ends, so that
            // its ending can never cut off the result.
            close(run.channel);
            run.channel = -1;
            run.expected.clear();
        }
    }

    // Reaps the processes that sent their result and ended since.
    void ReapEnded() {
        for (SiteRun& run : m_runs) {
            int status = 0;
            // Any answer but 0 means that the process was reaped or cannot be waited for. The id
            // is forgotten then, since the system may give it to another process that Finish must
            // not kill.
            if (run.channel == -1 && run.pid != -1 && waitpid(run.pid, &status, WNOHANG) != 0) {
                run.pid = -1;
            }
        }
    }

    // Closes the channel and reaps the process (ended when it does not end by itself soon).
    void Finish(SiteRun& run, std::string_view failure) {
        if (run.channel == -1 && run.pid == -1) return;
        // Closed before the wait, because a process that has sent its result waits for this close
        // before it ends.
        if (run.channel != -1) close(run.channel);
        run.channel = -1;
        run.expected.clear();
        if (run.pid != -1) {
            int status = 0;
            pid_t done = waitpid(run.pid, &status, WNOHANG);
            if (done == 0) {
                // A process that closed its channel ends by itself; one still running after
                // its channel is gone is stopped.
                for (int i = 0; i < 250 && done == 0; ++i) {
                    usleep(20000);
                    done = waitpid(run.pid, &status, WNOHANG);
                }
                if (done == 0) {
                    kill(run.pid, SIGKILL);
                    // Waits without limit, which is short after SIGKILL, and keeps the ended
                    // process from staying behind as a zombie.
                    waitpid(run.pid, &status, 0);
                }
            }
            run.pid = -1;
        }
        if (!run.resultCame && run.report.failure.empty()) run.report.failure = failure;
    }

    const BackupOptions& m_options;
    std::vector<SiteRun>& m_runs;
    CSilentUiPort m_ui;
    RealClock m_clock;
    // Declared after m_ui and m_clock because it is built with references to them; members are
    // created in this order and destroyed in reverse.
    CTcpSocket m_listen;
    long m_expectations = 0;
};

// Adds a read site's call history to the archive of its main unit, when the archive folder holds
// one (an archive is made by the commands that read or add a call history, never here). False,
// with the fault on err, when the archive could not take the records.
bool ArchiveSiteCallHistory(const BackupOptions& options, const SiteEntry& site, SiteReport& report,
                            std::ostream& err) {
    // Having no archive to feed counts as success, and the report then keeps its -1.
    if (options.archiveFolder.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(CallArchivePathForHost(options.archiveFolder, site.host), ec)) {
        return true;
    }
    std::string error;
    const int added = ArchiveCallHistoryFile(
        options.archiveFolder, site.host, SiteOutput(options, site) / kBackupCallHistoryCsv, error);
    if (added < 0) {
        err << site.name << ": call history not added to the archive: " << error << '\n';
        return false;
    }
    report.archivedCallRecords = added;
    return true;
}

// Puts the new files of a read site in place of the old ones, each by a rename in the same file
// system (a kill leaves every file old or new, never cut). False with a reason.
bool ReplaceSiteFiles(const BackupOptions& options, const SiteEntry& site, std::string& error) {
    const std::filesystem::path target = options.folder / site.name;
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) {
        error = target.string() + ": " + ec.message();
        return false;
    }
    for (const auto& entry : std::filesystem::directory_iterator(SiteOutput(options, site), ec)) {
        const std::filesystem::path destination = target / entry.path().filename();
        // A link, folder or other special entry under the name of a backup file stops the
        // replacement. The link test comes first because the other two follow a link to its
        // target.
        if (std::filesystem::is_symlink(destination, ec) ||
            (std::filesystem::exists(destination, ec) &&
             !std::filesystem::is_regular_file(destination, ec))) {
            error = destination.string() + ": not a regular file";
            return false;
        }
        std::filesystem::rename(entry.path(), destination, ec);
        if (ec) {
            error = destination.string() + ": " + ec.message();
            return false;
        }
    }
    return !ec;
}

// Builds a subject such as "Backup: osaka, kobe changed", a blank line and the text report of each
// site. The body is text even when the run prints JSON.
std::string CommitMessage(const std::vector<const SiteReport*>& changed) {
    std::string message = "Backup: ";
    const char* separator = "";
    for (const SiteReport* report : changed) {
        message += separator;
        message += report->name;
        separator = ", ";
    }
    message += changed.size() == 1 ? " changed\n\n" : " changed\n\n";
    for (const SiteReport* report : changed) message += FormatSiteReportText(*report);
    return message;
}

// The sites of the run, in the file's order; nullopt after naming an unknown --only name.
std::optional<std::vector<const SiteEntry*>> ChosenSites(const SiteList& list,
                                                         const BackupOptions& options,
                                                         std::ostream& err) {
    std::vector<const SiteEntry*> chosen;
    for (const std::string& name : options.only) {
        if (std::none_of(list.sites.begin(), list.sites.end(),
                         [&](const SiteEntry& site) { return site.name == name; })) {
            err << options.sitesFile.string() << ": no site named '" << name << "'\n";
            return std::nullopt;
        }
    }
    for (const SiteEntry& site : list.sites) {
        if (options.only.empty() ||
            std::find(options.only.begin(), options.only.end(), site.name) != options.only.end()) {
            chosen.push_back(&site);
        }
    }
    return chosen;
}

}  // namespace

// Returns 0 or 2. It goes on after a bad password so that one call names the faults of all sites,
// whereas RunBackup stops at the first.
int CheckSitesFile(const std::filesystem::path& path, std::ostream& out, std::ostream& err) {
    const SiteList list = ReadSiteListFile(path);
    if (!list.faults.empty()) {
        err << FormatSiteFaults(path, list.faults);
        return 2;
    }
    int status = 0;
    for (const SiteEntry& site : list.sites) {
        SitePassword password = ReadSitePassword(site);
        if (!password.password) {
            err << path.string() << ':' << site.line << ": site '" << site.name
                << "': " << password.fault << '\n';
            status = 2;
        }
    }
    if (status == 0) {
        out << path.string() << ": " << list.sites.size()
            << (list.sites.size() == 1 ? " site" : " sites") << ", no fault\n";
    }
    return status;
}

// Returns 2 for faulty input, found before any site is contacted, and 1 when the repository, the
// port, a site, the archive, the commit or the push failed. One failed site does not keep the
// others from being backed up.
int RunBackup(const BackupOptions& options, std::ostream& out, std::ostream& err) {
    const SiteList list = ReadSiteListFile(options.sitesFile);
    if (!list.faults.empty()) {
        err << FormatSiteFaults(options.sitesFile, list.faults);
        return 2;
    }
    const std::optional<std::vector<const SiteEntry*>> chosen = ChosenSites(list, options, err);
    if (!chosen) return 2;
    std::vector<SiteRun> runs;
    for (const SiteEntry* site : *chosen) {
        // All passwords are read before the first process starts, so a bad password file ends the
        // run with no site half done.
        SitePassword password = ReadSitePassword(*site);
        if (!password.password) {
            err << options.sitesFile.string() << ':' << site->line << ": site '" << site->name
                << "': " << password.fault << '\n';
            return 2;
        }
        SiteRun run;
        run.site = site;
        run.password = std::move(*password.password);
        run.report.name = site->name;
        runs.push_back(std::move(run));
    }
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    if (!std::filesystem::is_directory(options.folder, ec)) {
        err << options.folder.string() << ": not a folder that can be written\n";
        return 2;
    }
    // Has to come before the repository and the runner, which write in these places; an input
    // lying there could be deleted or replaced.
    if (const std::string problem = InputInTheWay(options, *chosen); !problem.empty()) {
        err << problem << '\n';
        return 2;
    }
    CSiteHistoryRepository repository;
    std::string error;
    if (!repository.Open(options.folder, error)) {
        err << error << '\n';
        return 1;
    }
    {
        // The block ends the runner before the results are used: after it no site process is
        // running that could still write to the output folders.
        CBackupRunner runner(options, runs);
        if (!runner.Listen(error)) {
            err << error << '\n';
            return 1;
        }
        runner.Run();
    }
    for (SiteRun& run : runs) std::fill(run.password.begin(), run.password.end(), '\0');

    int status = 0;
    std::vector<std::string> changedFolders;
    std::vector<const SiteReport*> changedReports;
    for (SiteRun& run : runs) {
        SiteReport& report = run.report;
        // Must come before the replacement, which moves the call-history file out of the output
        // folder. It runs for unchanged sites too, and a failure here affects the exit status but
        // not the backup.
        if (report.read && run.site->readCallHistory &&
            !ArchiveSiteCallHistory(options, *run.site, report, err)) {
            status = 1;
        }
        if (report.read) {
            // Compared while the old files are still in place; after the replacement there would
            // be nothing to compare with.
            report.changes =
                CompareSiteBackups(options.folder / run.site->name, SiteOutput(options, *run.site),
                                   run.site->readPhoneBook, run.site->readCallHistory);
            std::string problem;
            // An unchanged site keeps its old files and adds nothing to the commit; its new files
            // are removed below.
            if (report.changes.Any() && !ReplaceSiteFiles(options, *run.site, problem)) {
                report.read = false;
                report.failure = problem;
            } else if (report.changes.Any()) {
                changedFolders.push_back(run.site->name);
                changedReports.push_back(&report);
            }
        }
        // Removes only the new files, after failures as well; the site's log lies one level higher
        // and stays.
        std::filesystem::remove_all(SiteOutput(options, *run.site), ec);
        if (!report.read) status = 1;
        out << (options.json ? FormatSiteReportJson(report) + "\n" : FormatSiteReportText(report));
    }
    // A single commit covers the run, and without a changed site none is made.
    if (!changedFolders.empty()) {
        if (repository.Commit(changedFolders, CommitMessage(changedReports), error) < 0) {
            err << options.folder.string() << ": history not committed: " << error << '\n';
            status = 1;
        }
    }
    // Tried whenever a remote is set, even if this run committed nothing.
    if (!options.pushRemote.empty() && !repository.Push(options.pushRemote, error)) {
        err << options.folder.string() << ": not pushed to " << options.pushRemote << ": " << error
            << '\n';
        status = 1;
    }
    out.flush();
    return status;
}
