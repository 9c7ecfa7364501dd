#include "cli/cli_commands.h"

#include <filesystem>
#include <string_view>

#include "callhistory/call_history_csv.h"
#include "cli/call_history_dump.h"
#include "cli/cli_arguments.h"
#include "cli/console_ui_port.h"
#include "cli/phone_book_dump.h"
#include "interpreter/data_image.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "platform/text_encoding.h"

namespace {

// Loads a chosen phone book file as the phone book menu's file load does. True when loaded.
bool LoadPhoneBook(const std::filesystem::path& path, int kind, UiPort& ui) {
    if (!CheckChosenFileForLoad(path, ui)) return false;
    if (!LoadLocalFile(path, kind, ui)) return false;
    ResetWorkingBanks();
    return true;
}

// Prints CP932 text as UTF-8, converted in one piece.
void PrintCp932(std::ostream& out, std::string_view text) {
    out << Cp932ToUtf8Lossy(text);
    out.flush();
}

bool RunCommand(const CliArguments& arguments, std::ostream& out, UiPort& ui) {
    switch (arguments.Command) {
        case CliCommand::Convert:
            return LoadPhoneBook(arguments.Files[0], arguments.FileKind, ui) &&
                   SaveLocalFile(arguments.Files[1], arguments.FileKind, ui) == 1;
        case CliCommand::Dump:
            if (!LoadPhoneBook(arguments.Files[0], arguments.FileKind, ui)) return false;
            PrintCp932(out, arguments.FileKind == kLocalFileSpeedDial ? FormatSpeedDialDump()
                                                                      : FormatExtensionDump());
            return true;
        case CliCommand::HistoryDump:
            if (!CheckChosenFileForLoad(arguments.Files[0], ui)) return false;
            if (!LoadCallHistoryCsv(arguments.Files[0], ui)) return false;
            PrintCp932(out, FormatCallHistoryDump());
            return true;
        case CliCommand::Help:
            break;
    }
    return false;
}

}  // namespace

int RunVornexCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const CliArguments parsed = ParseCliArguments(arguments);
    if (!parsed.Error.empty()) {
        err << "vornex-cli: " << parsed.Error << "\n";
        const bool known = !arguments.empty() && IsCliCommand(arguments[0]);
        err << "Run 'vornex-cli " << (known ? arguments[0] + " " : "") << "--help' for help.\n";
        return 1;
    }
    if (parsed.Command == CliCommand::Help) {
        out << CliHelpText(parsed.HelpTopic);
        return 0;
    }
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    const bool done = RunCommand(parsed, out, ui);
    return done && ui.FailureCount() == 0 && out.good() ? 0 : 1;
}
