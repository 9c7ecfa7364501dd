#include "cli/editor_commands.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "callhistory/call_history_csv.h"
#include "cli/command_usage.h"
#include "cli/console_ui_port.h"
#include "cli/editor_arguments.h"
#include "cli/phone_book_load.h"
#include "interpreter/data_image.h"
#include "operations/call_history_archiving.h"
#include "phonebook/local_files.h"
#include "platform/chosen_file_check.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "web/editor_menu.h"

namespace {

// Blocks SIGINT, SIGTERM and SIGHUP (a closed terminal) in this thread (and so in every thread
// started after it, the server's among them) and hands them to a descriptor instead; when it
// goes, takes the ones that came meanwhile (a second SIGTERM during the save changes nothing:
// the command ends as the first one made it) and restores the mask.
class CEndSignals {
  public:
    CEndSignals() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        sigaddset(&m_set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_previous);
        m_handle = signalfd(-1, &m_set, SFD_CLOEXEC);
    }
    ~CEndSignals() {
        const timespec now{0, 0};
        while (sigtimedwait(&m_set, nullptr, &now) > 0) {
        }
        if (m_handle != -1) close(m_handle);
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CEndSignals(const CEndSignals&) = delete;
    CEndSignals& operator=(const CEndSignals&) = delete;

    int Handle() const { return m_handle; }

  private:
    sigset_t m_set{};
    sigset_t m_previous{};
    int m_handle = -1;
};

// Waits until standard input ends (or fails), or SIGINT or SIGTERM comes.
void WaitForTheEnd(const CEndSignals& signals) {
    pollfd entries[2] = {{STDIN_FILENO, POLLIN, 0}, {signals.Handle(), POLLIN, 0}};
    for (;;) {
        int ready = poll(entries, signals.Handle() == -1 ? 1 : 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (entries[1].revents & POLLIN) {
            // Taken here, so that it does not end the process when the mask is restored.
            signalfd_siginfo received{};
            ssize_t n = read(signals.Handle(), &received, sizeof received);
            (void)n;
            return;
        }
        if (entries[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            char buffer[4096];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
        }
    }
}

bool LoadFiles(const EditorArguments& arguments, UiPort& ui) {
    if (arguments.Command == EditorCommand::ViewHistory) {
        if (!CheckChosenFileForLoad(arguments.HistoryFile, ui) ||
            !LoadCallHistoryCsv(arguments.HistoryFile, ui)) {
            return false;
        }
        // The loaded file goes into the default archive of the current folder as well; the
        // viewer still shows the file when the archive cannot take it.
        std::string error;
        const int added =
            ArchiveCallHistoryFile(arguments.ArchiveFolder, "", arguments.HistoryFile, error);
        std::string line = ArchiveResultLine(added, error);
        line.pop_back();
        ui.MessageBox(0, line, added < 0 ? "エラー" : "通話履歴アーカイブ",
                      added < 0 ? MessageStyle::Error : MessageStyle::Information);
        return true;
    }
    if (!arguments.SpeedDialFile.empty() &&
        !LoadPhoneBook(arguments.SpeedDialFile, kLocalFileSpeedDial, ui)) {
        return false;
    }
    return arguments.ExtensionFile.empty() ||
           LoadPhoneBook(arguments.ExtensionFile, kLocalFileExtension, ui);
}

}  // namespace

int RunEditorCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> options(arguments.begin() + 1, arguments.end());
    const EditorArguments parsed = ParseEditorArguments(arguments[0], options);
    int status = 0;
    if (!CommandShouldRun(arguments[0], parsed.Help, EditorHelpText(arguments[0]), parsed.Error,
                          out, err, status)) {
        return status;
    }
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    RealClock clock;
    if (!LoadFiles(parsed, ui)) return 1;

    std::mutex dataLock;
    CEndSignals signals;
    const bool phoneBook = parsed.Command == EditorCommand::Edit;
    CEditorMenu menu(phoneBook ? EditorMenuKind::PhoneBook : EditorMenuKind::CallHistory, ui, clock,
                     dataLock);
    menu.SetPort(parsed.Port);
    if (!phoneBook) {
        const CallReportSource source{parsed.ArchiveFolder, parsed.ArchiveHost};
        menu.SetCallReportSource([source] { return source; });
    }
    if (!menu.StartServer()) return 1;
    out << menu.Address() << std::endl;
    if (!parsed.NoBrowser) {
        if (parsed.Report) {
            menu.OnReport();
        } else {
            menu.OnDisplay();
        }
    }

    WaitForTheEnd(signals);
    menu.Close();

    bool saved = true;
    for (const PhoneBookSave& save : parsed.Saves) {
        saved = SaveLocalFile(save.path, save.kind, ui, clock, FreeDiskBytes) == 1 && saved;
    }
    return saved && out.good() ? 0 : 1;
}
