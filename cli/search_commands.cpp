/*
 * Runs one search from command line to exit status: parse, set up the data image, load the named
 * files into CommittedBank, then query it with Find or Free. The loaded tables are process-wide
 * state, so PrintMatch can fetch a record again from the number in a match alone. Nothing goes to
 * `out` before the loads have succeeded, except the help text.
 */
#include "cli/search_commands.h"

#include <cstdio>

#include "cli/console_ui_port.h"
#include "cli/phone_book_load.h"
#include "cli/search_arguments.h"
#include "cli/terminal_field.h"
#include "interpreter/data_image.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_finder.h"
#include "phonebook/speed_dial.h"
#include "phonebook/speed_dial_use.h"
#include "platform/text_encoding.h"

namespace {

// Scripts tell these apart: 1 means the search ran and came up empty, 2 that its answer cannot be
// relied on.
constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kFailed = 2;

std::string FourDigits(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return digits;
}

// One line of find: NNNN or Ennn, number, name, reading, usage (UTF-8, TAB-separated).
void PrintMatch(std::ostream& out, const PhoneBookMatch& match) {
    ExchangeRecord record;
    std::string key;
    std::string usage;
    if (match.Extension) {
        GetExtension(match.Number, record);
        // Position 101 becomes "E101", which cannot be confused with speed-dial number "0101".
        key = std::string("E").append(std::to_string(match.Number));
    } else {
        GetSpeedDial(CommittedBank, match.Number, record);
        key = FourDigits(match.Number);
        usage = FieldText(record.Usage);
    }
    // TerminalField has to run before the conversion, as it tells control bytes from trail bytes
    // by the CP932 encoding. An extension's usage is empty but its TAB is still written, so both
    // kinds of line have five fields.
    out << key << '\t' << FieldText(record.PhoneNumber) << '\t'
        << Cp932ToUtf8Lossy(TerminalField(FieldText(record.Name))) << '\t'
        << Cp932ToUtf8Lossy(TerminalField(FieldText(record.Reading))) << '\t' << usage << '\n';
}

int Find(const SearchArguments& arguments, std::ostream& out) {
    CPhoneBookFinder finder;
    bool found = false;
    for (const PhoneBookMatch& match : finder.Find(CommittedBank, arguments.Text)) {
        // Without an extension file the directory holds only the start-up numbers.
        if (match.Extension && arguments.ExtensionFile.empty()) continue;
        PrintMatch(out, match);
        found = true;
    }
    return found ? kFound : kNotFound;
}

int Free(const SearchArguments& arguments, std::ostream& out) {
    const std::vector<int> free =
        FreeSpeedDialNumbers(CommittedBank, arguments.First, arguments.Last, arguments.Count);
    for (int number : free) out << FourDigits(number) << '\n';
    return free.empty() ? kNotFound : kFound;
}

}  // namespace

int RunSearchCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    const std::string& command = arguments.at(0);
    const SearchArguments parsed =
        ParseSearchArguments(command, {arguments.begin() + 1, arguments.end()});
    if (parsed.Help) {
        out << SearchHelpText(command);
        return 0;
    }
    if (!parsed.Error.empty()) {
        err << "vornex-cli: " << parsed.Error << "\n"
            << "Run 'vornex-cli " << command << " --help' for help.\n";
        return kFailed;
    }
    // Sets the start-up state first; the loads then put the files' tables over it.
    InitialiseDataImage();
    CConsoleUiPort ui(err);
    if (!LoadNamedPhoneBook(parsed.SpeedDialFile, kLocalFileSpeedDial, ui)) return kFailed;
    if (!parsed.ExtensionFile.empty() &&
        !LoadNamedPhoneBook(parsed.ExtensionFile, kLocalFileExtension, ui)) {
        return kFailed;
    }
    // Checked besides the loads' results: a failure counted by the port also gives 2, before any
    // line is printed.
    if (ui.FailureCount() != 0) return kFailed;
    const int status =
        parsed.Command == SearchCommand::Find ? Find(parsed, out) : Free(parsed, out);
    // A write error may show only when the buffer is flushed, so the flush comes before the test;
    // output cut short gives 2 even if something was found.
    out.flush();
    return out.good() ? status : kFailed;
}
