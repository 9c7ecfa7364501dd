/*
 * Picks the handler for a command line by its first word and turns the outcome into the exit
 * status. Each group of commands has its own parser; what no group claims goes to
 * ParseCliArguments. The convert and dump commands first load a file into tables shared by the
 * whole program, then save or format those tables, so InitialiseDataImage has to run before them.
 * Failures reported through CConsoleUiPort are counted, and one of them is enough to make the
 * status non-zero.
 */
#include "cli/cli_commands.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string_view>

#include "callhistory/call_history_csv.h"
#include "cli/archive_arguments.h"
#include "cli/archive_commands.h"
#include "cli/backup_commands.h"
#include "cli/call_history_dump.h"
#include "cli/check_command.h"
#include "cli/cli_arguments.h"
#include "cli/command_usage.h"
#include "cli/console_ui_port.h"
#include "cli/contact_commands.h"
#include "cli/editor_arguments.h"
#include "cli/editor_commands.h"
#include "cli/main_unit_arguments.h"
#include "cli/main_unit_commands.h"
#include "cli/phone_book_dump.h"
#include "cli/phone_book_load.h"
#include "cli/search_arguments.h"
#include "cli/search_commands.h"
#include "cli/snapshot_list.h"
#include "cli/terminal_password.h"
#include "interpreter/data_image.h"
#include "operations/history_overflow.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"

namespace {

// Prints CP932 text as UTF-8, converted in one piece.
void PrintCp932(std::ostream& out, std::string_view text) {
    // CP932 characters can take two bytes, so converting in pieces could cut one in half.
    out << Cp932ToUtf8Lossy(text);
    out.flush();
}

// The loaded table is not passed along: the load fills shared state, and the save or the Format
// call reads it from there. False means the command failed.
bool RunCommand(const CliArguments& arguments, std::ostream& out, CConsoleUiPort& ui) {
    switch (arguments.Command) {
        // The && keeps OUT untouched when IN could not be loaded. SaveLocalFile reports success as
        // exactly 1.
        case CliCommand::Convert:
            return LoadNamedPhoneBook(arguments.Files[0], arguments.FileKind, ui) &&
                   SaveLocalFile(arguments.Files[1], arguments.FileKind, ui) == 1;
        case CliCommand::Dump:
            if (!LoadNamedPhoneBook(arguments.Files[0], arguments.FileKind, ui)) return false;
            PrintCp932(out, arguments.FileKind == kLocalFileSpeedDial ? FormatSpeedDialDump()
                                                                      : FormatExtensionDump());
            return true;
        case CliCommand::HistoryDump:
            if (!CheckChosenFileForLoad(arguments.Files[0], ui)) return false;
            if (!LoadCallHistoryCsv(arguments.Files[0], ui)) return false;
            PrintCp932(out, FormatCallHistoryDump());
            // The note goes to `ui` and not to `out`, so the printed records stay free of
            // messages.
            if (std::string note = CallHistoryLeftOutNote(arguments.Files[0]); !note.empty()) {
                ui.Note(note);
            }
            return true;
        // RunVornexCli deals with these two before it calls this function; they are listed so that
        // the switch names every CliCommand.
        case CliCommand::Check:
        case CliCommand::Help:
            break;
    }
    return false;
}

// The main-unit commands: read-phonebook, write-phonebook, read-history.
int RunMainUnitCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   CCipher* cipher) {
    const std::vector<std::string> options(arguments.begin() + 1, arguments.end());
    const MainUnitArguments parsed = ParseMainUnitArguments(arguments[0], options);
    int status = 0;
    // Help and a wrong command line leave here, before the password is asked for.
    if (!CommandShouldRun(arguments[0], parsed.Help, MainUnitHelpText(arguments[0]), parsed.Error,
                          out, err, status)) {
        return status;
    }
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    // The bar is drawn only for a person watching; a script's log gets the messages alone.
    ui.EnableProgressBar(&err == &std::cerr && isatty(STDERR_FILENO) == 1);
    RealClock clock;
    const int result =
        RunMainUnitCommand(parsed, ReadMaintenancePassword(), ui, clock, out, cipher);
    // A non-zero result is passed on unchanged. A zero still becomes 1 when `ui` has counted a
    // failure along the way.
    if (result != 0) return result;
    return ui.FailureCount() == 0 ? 0 : 1;
}

}  // namespace

// The first group that knows the name wins, so the order matters if two ever share one. Every test
// guards against an empty list, which falls through to ParseCliArguments and comes back as "no
// command given".
int RunVornexCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 CCipher* cipher) {
    if (!arguments.empty() && IsMainUnitCommand(arguments[0])) {
        return RunMainUnitCli(arguments, out, err, cipher);
    }
    if (!arguments.empty() && IsEditorCommand(arguments[0])) {
        return RunEditorCli(arguments, out, err);
    }
    if (!arguments.empty() && IsContactCommand(arguments[0])) {
        return RunContactCommand(arguments[0], {arguments.begin() + 1, arguments.end()}, out, err);
    }
    if (!arguments.empty() && IsSearchCommand(arguments[0])) {
        return RunSearchCommand(arguments, out, err);
    }
    if (!arguments.empty() && IsArchiveCommand(arguments[0])) {
        return RunArchiveCommand(arguments, out, err);
    }
    if (!arguments.empty() && IsBackupCommand(arguments[0])) {
        return RunBackupCommand(arguments, out, err, cipher);
    }
    if (!arguments.empty() && IsSnapshotsCommand(arguments[0])) {
        return RunSnapshotsCommand({arguments.begin() + 1, arguments.end()}, out, err);
    }
    const CliArguments parsed = ParseCliArguments(arguments);
    if (!parsed.Error.empty()) {
        err << "vornex-cli: " << parsed.Error << "\n";
        // The hint names the command just when it is known: a mistake in dump suggests 'vornex-cli
        // dump --help', an unknown word suggests 'vornex-cli --help'.
        const bool known = !arguments.empty() && IsCliCommand(arguments[0]);
        err << "Run 'vornex-cli " << (known ? arguments[0] + " " : "") << "--help' for help.\n";
        return 1;
    }
    if (parsed.Command == CliCommand::Help) {
        out << CliHelpText(parsed.HelpTopic);
        return 0;
    }
    // Handled before the data image is set up, as a check loads nothing into the tables.
    if (parsed.Command == CliCommand::Check) {
        return RunCheckCommand(parsed.Files[0], parsed.FileKind, out, err);
    }
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    const bool done = RunCommand(parsed, out, ui);
    // Looking at `out` as well turns output that could not be written, for example to a full disk,
    // into status 1.
    return done && ui.FailureCount() == 0 && out.good() ? 0 : 1;
}
