/*
 * Runs one parsed main-unit command and turns its outcome into an exit status. RunMainUnitCommand
 * checks host, password and work folder and loads the local tables or the snapshot before it
 * builds the link, so bad input ends the command without an exchange; then it hands the link to
 * the command's function. Loaded tables travel through the committed phone book bank and the write
 * selection through the global g_bWriteSel, so the order of loading, capturing and sending
 * matters. Messages go to the UI port, lists of differences to the output stream.
 */
#include "cli/main_unit_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "callhistory/call_history_csv.h"
#include "cli/console_ui_port.h"
#include "link/file_list.h"
#include "link/main_unit_link.h"
#include "operations/call_history_archiving.h"
#include "operations/history_overflow.h"
#include "operations/main_unit_input.h"
#include "operations/main_unit_operations.h"
#include "operations/phone_book_diff.h"
#include "operations/read_snapshots.h"
#include "operations/snapshot_restore.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/chosen_file_check.h"
#include "platform/clock.h"
#include "platform/failure_reason.h"
#include "platform/system_info.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kCommunicationError = "\n通信エラーが発生しました。\n";

// Returns false so that the bool functions can report and leave in one statement; those with an
// int status add their own return.
bool Refuse(UiPort& ui, std::string_view text) {
    ui.MessageBox(0, text, kErrorCaption, MessageStyle::Error);
    return false;
}

// The work folder as an absolute path text; nullopt after a message when it is no folder.
std::optional<std::string> WorkFolderOf(const std::string& folder, UiPort& ui) {
    std::error_code error;
    std::filesystem::path path = folder.empty() ? std::filesystem::current_path(error)
                                                : std::filesystem::absolute(folder, error);
    // The error code is tested before is_directory reuses it. The path returned below is
    // normalised by its text alone: "/a/b/../c" becomes "/a/c" without the disk being consulted.
    if (error || !std::filesystem::is_directory(path, error)) {
        Refuse(ui, "\nフォルダがありません。\n" + (folder.empty() ? std::string(".") : folder));
        return std::nullopt;
    }
    return path.lexically_normal().string();
}

// Loads a local phone book file into CommittedBank, as the phone book menu's load does.
bool LoadTable(const std::string& path, int kind, CConsoleUiPort& ui) {
    if (CheckChosenFileForLoad(path, ui) && LoadLocalFile(path, kind, ui) == 1) return true;
    ui.Note("nothing written: " + path + " could not be loaded");
    return false;
}

void PostProgress(UiPort& ui, long percent) {
    PostToWindowByCaption(ui, kCommProgressCaption, WM_PRG_UPDATE, percent);
}

bool ReadPhoneBookCommand(const MainUnitArguments& arguments, const std::string& folder,
                          const std::string& password, CMainUnitLink& link, UiPort& ui,
                          Clock& clock) {
    PostProgress(ui, 0);
    if (ReadPhoneBookFromMainUnit(link, folder, password, clock) != 0) {
        return Refuse(ui, kCommunicationError);
    }
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n電話帳データの読込が正常に終了しました。\n", "電話帳データの読込の終了",
                  MessageStyle::Information);
    bool saved = true;
    for (const PhoneBookSave& save : arguments.Saves) {
        // The save stands left of &&, so the files after a failed one are still tried; one failure
        // keeps saved false to the end, and the exit status becomes 1.
        saved = SaveLocalFile(save.path, save.kind, ui, clock, FreeDiskBytes) == 1 && saved;
    }
    return saved;
}

// The write; with --verify the main unit is read back and the written blocks compared with what
// was sent. 0 written (and verified), 1 failed or different.
int WritePhoneBookCommand(const MainUnitArguments& arguments, const std::string& folder,
                          const std::string& password, CMainUnitLink& link, CConsoleUiPort& ui,
                          Clock& clock, std::ostream& out) {
    // The functions that make and send the upload take no selection argument, so the choice must
    // be in this global before they run. The comparison for --verify uses it too.
    std::copy(arguments.Selection.begin(), arguments.Selection.end(), g_bWriteSel);
    if (CreatePhoneBookUploadFiles(link, folder, password, clock) != 0) {
        Refuse(ui, kUploadFilesError);
        return 1;
    }
    // Captured before the send and the read-back, so that sent stands for what the upload was made
    // from.
    const PhoneBookTables sent = CaptureCommittedTables();
    if (SendPhoneBookToMainUnit(link) != 0) {
        Refuse(ui, kCommunicationError);
        return 1;
    }
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n電話帳データの書込が正常に終了しました。\n", "電話帳データの書込の終了",
                  MessageStyle::Information);
    if (!arguments.Verify) return 0;
    PhoneBookTables readBack;
    // A failed read-back gives status 1 although the write has gone through and its success
    // message is already out.
    if (ReadMainUnitTables(link, folder, password, clock, "verify", readBack) != 0) {
        Refuse(ui, kCommunicationError);
        ui.Note("verify: the main unit could not be read back");
        return 1;
    }
    // The same order as in DiffCommand: the main unit first, then the local tables, which the
    // listing shows as OLD and NEW.
    const auto blocks = ComparePhoneBooks(readBack, sent, g_bWriteSel);
    if (CountDifferences(blocks) == 0) {
        ui.Note("verify: the main unit holds what was written");
        return 0;
    }
    out << FormatPhoneBookDifferences(blocks);
    out.flush();
    ui.Note("verify: the main unit holds something else than was written (" +
            std::to_string(CountDifferences(blocks)) + " entries, listed on standard output)");
    return 1;
}

// diff: 0 equal, 1 different, 2 failed.
int DiffCommand(const std::string& folder, const std::string& password, CMainUnitLink& link,
                CConsoleUiPort& ui, Clock& clock, const MainUnitArguments& arguments,
                std::ostream& out) {
    const PhoneBookTables file = CaptureCommittedTables();
    PhoneBookTables unit;
    PostProgress(ui, 0);
    if (ReadMainUnitTables(link, folder, password, clock, "diff", unit) != 0) {
        Refuse(ui, kCommunicationError);
        return 2;
    }
    PostProgress(ui, 100);
    int selection[kWriteSelCount] = {};
    std::copy(arguments.Selection.begin(), arguments.Selection.end(), selection);
    const auto blocks = ComparePhoneBooks(unit, file, selection);
    out << FormatPhoneBookDifferences(blocks);
    out.flush();
    // Differences are a regular result with status 1; a failed read has returned 2 above, without
    // a listing.
    return CountDifferences(blocks) == 0 ? 0 : 1;
}

// Says how many records of a call-history file the table had no room for.
void NoteRecordsLeftOut(const std::filesystem::path& path, CConsoleUiPort& ui) {
    if (std::string note = CallHistoryLeftOutNote(path); !note.empty()) ui.Note(note);
}

bool ReadHistoryCommand(const MainUnitArguments& arguments, const std::string& folder,
                        const std::string& password, CMainUnitLink& link, CConsoleUiPort& ui,
                        Clock& clock) {
    PostProgress(ui, 0);
    const int result = ReadCallHistoryFromMainUnit(link, folder, password, clock);
    // Two failures are told apart: -1 is a communication error, kCallHistoryFileMissing a missing
    // file. Other values count as success.
    if (result == -1) return Refuse(ui, kCommunicationError);
    if (result == kCallHistoryFileMissing) return Refuse(ui, "\nファイルがありません。\n");
    PostProgress(ui, 100);
    ui.MessageBox(0, "\n内線着信履歴データの読込が正常に終了しました。\n",
                  "内線着信履歴データの読込の終了", MessageStyle::Information);
    NoteRecordsLeftOut(std::filesystem::path(folder) / "naityaklog.txt", ui);
    std::string archiveError;
    // Archives the file just read under the link's host. A negative count means failure, which
    // does not stop the CSV save but makes the command fail at the end; zero added records is a
    // success.
    const int added = ArchiveCallHistoryFile(
        folder, link.Host(), std::filesystem::path(folder) / "naityaklog.txt", archiveError);
    std::string archiveLine = ArchiveResultLine(added, archiveError);
    // Drops the line's last character before it goes to Note; pop_back requires that
    // ArchiveResultLine returned a non-empty text.
    archiveLine.pop_back();
    ui.Note(archiveLine);
    if (!arguments.CsvFile.empty() && SaveCallHistoryCsv(arguments.CsvFile, ui, clock) != 1) {
        return false;
    }
    return added >= 0;
}

// Says which setting kept the password from being used: VORNEX_PASSWORD missing without a
// terminal to ask on, or not four digits.
void NotePasswordProblem(bool given) {
    // The environment is asked again to learn where the password came from, as the caller passes
    // only whether there was one. The length is printed and not the text: "12345" is reported as 5
    // characters, counted in bytes.
    const char* variable = std::getenv("VORNEX_PASSWORD");
    if (!given) {
        NoteFailureText("VORNEX_PASSWORD",
                        "not set, and no terminal to ask for the password on; "
                        "set VORNEX_PASSWORD to the four-digit password");
    } else if (variable != nullptr) {
        NoteFailureText("VORNEX_PASSWORD", "must be the four-digit maintenance password (" +
                                               std::to_string(std::strlen(variable)) +
                                               " characters given)");
    } else {
        NoteFailureText("password", "must be four digits");
    }
}

// The range stops one short of the end, so entries 0 to 19 are looked at and the extension
// directory's entry 20 is left out.
bool SpeedDialBlocksChosen(const MainUnitArguments& arguments) {
    return std::any_of(arguments.Selection.begin(),
                       arguments.Selection.begin() + kWriteSelCount - 1,
                       [](int entry) { return entry != 0; });
}

// Loads what the command writes or compares before any connection: a file that cannot be loaded
// ends the command with the main unit untouched.
bool LoadCommandTables(const MainUnitArguments& arguments, const std::string& folder,
                       CConsoleUiPort& ui) {
    const bool blocks = SpeedDialBlocksChosen(arguments);
    const bool extension = arguments.Selection[kWriteSelCount - 1] != 0;
    switch (arguments.Command) {
        case MainUnitCommand::WritePhoneBook:
        case MainUnitCommand::Diff:
            // A table is loaded only when the selection names it; for these two commands the
            // parser has made sure that a selected table has a file name.
            if (blocks && !LoadTable(arguments.SpeedDialFile, kLocalFileSpeedDial, ui)) {
                return false;
            }
            if (extension && !LoadTable(arguments.ExtensionFile, kLocalFileExtension, ui)) {
                return false;
            }
            ResetWorkingBanks();
            return true;
        case MainUnitCommand::Restore: {
            const ReadSnapshot snapshot = FindReadSnapshot(folder, arguments.Snapshot);
            if (snapshot.folder.empty()) {
                ui.Note("nothing written: no snapshot " + arguments.Snapshot + " in " + folder +
                        "/snapshots (see 'vornex-cli snapshots')");
                return false;
            }
            // The result is a text: empty means loaded, anything else is the reason, and the
            // command then ends before the link exists.
            const std::string problem = LoadSnapshotPhoneBook(snapshot, blocks, extension);
            if (!problem.empty()) ui.Note("nothing written: " + problem);
            return problem.empty();
        }
        case MainUnitCommand::ReadPhoneBook:
        case MainUnitCommand::ReadHistory:
            break;
    }
    return true;
}

}  // namespace

int RunMainUnitCommand(const MainUnitArguments& arguments,
                       const std::optional<std::string>& password, CConsoleUiPort& ui, Clock& clock,
                       std::ostream& out, CCipher* cipher) {
    // Diff uses 1 for differences, so its failures need 2, those of the checks below included.
    const int failed = arguments.Command == MainUnitCommand::Diff ? 2 : 1;
    std::string host;
    const HostCheck check = CheckHostText(arguments.Host, host);
    if (check != HostCheck::Ok) {
        Refuse(ui, HostCheckMessage(check));
        return failed;
    }
    // An absent password is refused like an invalid one; has_value lets the note say which of the
    // two it was.
    if (!password || !IsValidPassword(*password)) {
        NotePasswordProblem(password.has_value());
        Refuse(ui, kPasswordMessage);
        return failed;
    }
    const std::optional<std::string> folder = WorkFolderOf(arguments.Folder, ui);
    if (!folder) return failed;
    if (!LoadCommandTables(arguments, *folder, ui)) return failed;

    // Used when the caller passes no cipher. It is declared before link so that it is destroyed
    // after it.
    CPassThroughCipher passThrough;
    CMainUnitLink link(ui, clock, cipher != nullptr ? *cipher : passThrough);
    link.SetHost(host, arguments.Port);
    bool done = false;
    // Write, restore and diff return a status of their own; the two reading commands give a bool,
    // which the last line turns into 0 or failed.
    switch (arguments.Command) {
        case MainUnitCommand::ReadPhoneBook:
            done = ReadPhoneBookCommand(arguments, *folder, *password, link, ui, clock);
            break;
        case MainUnitCommand::WritePhoneBook:
        case MainUnitCommand::Restore:
            return WritePhoneBookCommand(arguments, *folder, *password, link, ui, clock, out);
        case MainUnitCommand::ReadHistory:
            done = ReadHistoryCommand(arguments, *folder, *password, link, ui, clock);
            break;
        case MainUnitCommand::Diff:
            return DiffCommand(*folder, *password, link, ui, clock, arguments, out);
    }
    return done ? 0 : failed;
}
