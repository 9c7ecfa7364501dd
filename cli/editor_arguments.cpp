/*
 * Turns the arguments of the edit and view-history commands into one EditorArguments value,
 * without opening a file or starting a server. Arguments are read from left to right, and the
 * first error or help request ends the parse, so the result then holds just what came before it.
 * The two commands share --port, --no-browser and the help options; the others are tied to one
 * command and are refused as unknown or unexpected for the other.
 */
#include "cli/editor_arguments.h"

#include <charconv>

#include "cli/option_value.h"

namespace {

constexpr std::string_view kEditHelp =
    R"(Usage: vornex-cli edit [--speed-dial FILE] [--extension-file FILE] [--port N]
                       [--no-browser] [--save FILE]...

Edits a phone book in the browser without the desktop tool, as its phone book menu's button
詳細設定 does. The files are loaded first (FILE.dat3 or a .csv speed-dial table, FILE.dat4 or a
.csv extension directory); then the editor's server starts on this computer only
(127.0.0.1), the first line of standard output is its address (http://127.0.0.1:PORT/), and the
browser is opened on it unless --no-browser is given.

The editor runs until standard input ends (Ctrl-D, or the end of a pipe), the interrupt key
(Ctrl-C) or SIGTERM. Then the server stops, the edits are committed as closing the menu does,
and each --save FILE is written: FILE.dat3 the speed-dial table, FILE.dat4 the extension
directory, speed-dial:FILE.csv or extension:FILE.csv.

  --port N      the port to listen on (0: one the system chooses); default VORNEX_HTTP_PORT,
                else 80, else (without the privileges for 80) one the system chooses
  --no-browser  only print the address

The editor's messages (a usage or duplicate number refused) go to standard error. Exit status 0
when the server ran and every file was loaded and saved, 1 otherwise.
)";

constexpr std::string_view kViewHistoryHelp =
    R"(Usage: vornex-cli view-history FILE.csv [--port N] [--no-browser] [--report]
                                 [--folder DIR] [--host HOST]

Shows a call-history CSV file in the browser, as the desktop tool's button 内線着信履歴表示
does: the first line of standard output is the viewer's address (http://127.0.0.1:PORT/); the
browser is opened on it unless --no-browser is given. It runs until standard input ends, the
interrupt key or SIGTERM. The file's records are added to the default call-history archive of
the data folder, as every call-history file the tool loads.

The viewer's report page (hoshu_icmhst_report.html) shows the archives of the data folder DIR
(default: the current folder) in charts, the one of --host HOST first (default: the default
archive).

  --port N      as for vornex-cli edit
  --no-browser  only print the address
  --report      open the browser on the report page instead of the viewer
)";

// Accepts decimal digits for 0 to 65535 and leaves port unchanged on failure. The end test refuses
// trailing text such as "80x", from_chars itself refuses a leading blank or plus sign and reports
// a number too large for an int, and "-1" is read but fails the range test.
bool ParsePort(const std::string& text, int& port) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 65535) {
        return false;
    }
    port = value;
    return true;
}

// Works on its own copy and returns it with the message added, so the parser can leave in one
// statement and still hand back the options read so far.
EditorArguments Failure(EditorArguments arguments, std::string error) {
    arguments.Error = std::move(error);
    return arguments;
}

}  // namespace

bool IsEditorCommand(std::string_view name) { return name == "edit" || name == "view-history"; }

EditorArguments ParseEditorArguments(std::string_view command,
                                     const std::vector<std::string>& arguments) {
    EditorArguments result;
    // Any name but "edit" is parsed as view-history, so the name should be checked with
    // IsEditorCommand beforehand.
    const bool edit = command == "edit";
    result.Command = edit ? EditorCommand::Edit : EditorCommand::ViewHistory;
    const std::string name(command);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (option == "--help" || option == "-h") {
            // Returns before the check for a missing history file, so "view-history --help" works
            // without one.
            result.Help = true;
            return result;
        }
        if (option == "--no-browser") {
            result.NoBrowser = true;
            continue;
        }
        if (!edit && option == "--report") {
            result.Report = true;
            continue;
        }
        // Whatever does not start with two dashes is taken as the history file, even with a single
        // dash in front. The edit command takes no such argument, and view-history takes just one.
        if (!option.starts_with("--")) {
            if (edit || !result.HistoryFile.empty()) {
                return Failure(result, "unexpected argument '" + option + "' for " + name);
            }
            result.HistoryFile = option;
            continue;
        }
        std::string value;
        // The value is taken before the option is looked up, so an unknown option without a value
        // is reported as lacking one. A flag of the other command, such as --report for edit, also
        // gets here.
        if (!TakeOptionValue(arguments, i, option, value)) {
            return Failure(result, option + " needs a value");
        }
        if (option == "--port") {
            if (!ParsePort(value, result.Port)) {
                return Failure(result, "bad port '" + value + "' (use 0-65535)");
            }
        } else if (!edit && option == "--folder") {
            if (value.empty()) return Failure(result, "--folder needs a folder");
            result.ArchiveFolder = value;
        } else if (!edit && option == "--host") {
            if (value.empty()) return Failure(result, "--host needs a host name or address");
            result.ArchiveHost = value;
        } else if (edit && option == "--speed-dial") {
            result.SpeedDialFile = value;
        } else if (edit && option == "--extension-file") {
            result.ExtensionFile = value;
        } else if (edit && option == "--save") {
            std::string error;
            // --save may be given several times and each value is passed on to the same list,
            // whereas a repeated --port or --speed-dial keeps its last value. The reason for a
            // refusal comes from AddSaveFile.
            if (!AddSaveFile(value, result.Saves, error)) return Failure(result, error);
        } else {
            return Failure(result, "unknown option " + option + " for " + name);
        }
    }
    // Can be tested only after the loop, because the file name may stand before, between or after
    // the options.
    if (!edit && result.HistoryFile.empty()) {
        return Failure(result, "view-history needs a call-history CSV file");
    }
    return result;
}

// Falls back to the view-history text for any name but "edit", the same choice as in
// ParseEditorArguments.
std::string_view EditorHelpText(std::string_view command) {
    return command == "edit" ? kEditHelp : kViewHistoryHelp;
}
