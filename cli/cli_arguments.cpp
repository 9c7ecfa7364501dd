/*
 * Turns the words of a command line into a CliArguments for the commands that work on local files,
 * and holds their help texts. ParseCliArguments finds the command's row in kCommands, and that row
 * decides whether --kind is taken and how many file names must follow. The result is a command to
 * run, a request for help, or a text in Error; nothing is printed here. IsCliCommand knows more
 * names than the table: "import" can be a help topic, yet ParseCliArguments refuses it as unknown.
 */
#include "cli/cli_arguments.h"

#include <cstddef>

#include "cli/editor_arguments.h"
#include "cli/main_unit_arguments.h"
#include "cli/search_arguments.h"
#include "phonebook/local_files.h"

namespace {

// Also the fallback of CliHelpText, so a known command without a text of its own, such as
// "import", ends up here. The list is written by hand and not built from kCommands, so a new
// command has to be added to it as well.
constexpr std::string_view kOverallHelp =
    R"(Usage: vornex-cli COMMAND [OPTIONS] FILE...

Works on the local files of the phone book and of the extension call history, the way the
desktop tool loads and saves them, and reads and writes them on a main unit.

Commands:
  convert --kind KIND IN OUT   load the phone book file IN and save it as OUT
  dump --kind KIND FILE        print the table a phone book file holds
  history-dump FILE            print the records of a call-history CSV file
  check --kind KIND FILE       list what a load of FILE would refuse or change
  find --speed-dial FILE [--extension-file FILE] TEXT
                               find entries by name, reading or phone number
  free --speed-dial FILE [--range FIRST-LAST] [--count N]
                               list the free speed-dial numbers
  import --from FILE --into A-B --out OUT [--speed-dial IN] [--dry-run] [--rejects FILE]
                               put the contacts of a vCard or CSV address book into free
                               speed-dial numbers
  export --speed-dial IN --format vcard|csv --out FILE [--range A-B]
                               write the speed-dial table as an address book

Commands against a main unit (the password comes from VORNEX_PASSWORD or the terminal):
  read-phonebook --host HOST [--folder DIR] [--save FILE]...
                               read the phone book, optionally save it as local files
  write-phonebook --host HOST --blocks LIST --speed-dial FILE [--extensions
                  --extension-file FILE]
                               write speed-dial blocks (and the extension directory)
  read-history --host HOST [--folder DIR] [--csv FILE]
                               read the extension incoming-call history
  diff --host HOST --speed-dial FILE [--extension-file FILE] [--blocks LIST]
                               what a write of the files would change on the main unit
  restore --host HOST --snapshot DIR --blocks LIST [--extensions]
                               write a read snapshot back to the main unit
  snapshots [--folder DIR]     list the read snapshots (every read keeps one)

The call-history archive (every call a read or a history file brought, one file per main unit):
  history-archive add FILE... | list | stats | vacuum [--host HOST] [--folder DIR]
                               add history files, list calls as a history CSV file, count
  history-report [--from DATE] [--to DATE] [--by day|hour|weekday|called|group]
                 [--format text|csv|json] [--host HOST] [--folder DIR]
                               calls, answered, missed, ring and talk times per group

Looking after many main units (see 'vornex-cli backup --help'):
  sites check FILE             check a sites file and its password files
  backup --sites FILE --to DIR [--jobs N] [--only NAME...] [--json] [--push REMOTE]
                               back up every site at once into a git repository and
                               report what changed

Commands that serve the browser editor on this computer until standard input ends:
  edit [--speed-dial FILE] [--extension-file FILE] [--port N] [--no-browser] [--save FILE]...
                               edit a phone book in the browser, then save it
  view-history FILE.csv [--port N] [--no-browser]
                               show a call-history CSV file in the browser

KIND is speed-dial (the speed-dial table: .dat3 or .csv files) or extension (the extension
directory: .dat4 or .csv files).

Output is UTF-8, one line per entry, fields separated by TABs. Messages go to standard error.
The exit status is 0 on success and 1 after any error (find and free: see their help).

Run 'vornex-cli COMMAND --help' for the details of a command.
)";

constexpr std::string_view kConvertHelp =
    R"(Usage: vornex-cli convert --kind speed-dial|extension IN OUT

Loads the phone book file IN as the desktop tool's file load does, then saves the table as its
file save does. A name ending in .csv is read or written as a CSV record file, any other name as
a document (.dat3 for the speed-dial table, .dat4 for the extension directory). The annotation
of IN's header goes into OUT.

OUT is replaced only once it has been written whole; an existing OUT is overwritten without a
question. The exit status is 1 when IN cannot be loaded or OUT cannot be saved.

Example: vornex-cli convert --kind speed-dial book.dat3 book.csv
)";

// The column lists describe what FormatSpeedDialDump and FormatExtensionDump print, and have to
// follow any change made there.
constexpr std::string_view kDumpHelp =
    R"(Usage: vornex-cli dump --kind speed-dial|extension FILE

Loads the phone book file FILE (.dat3, .dat4 or .csv) as the desktop tool's file load does and
prints the table in UTF-8, fields separated by TABs:

  speed-dial  one line per number 0000-9999 whose phone number, name or reading is set:
              number, phone number, name, reading, usage, group, trunk group
  extension   one line per position 101-120, 301-312, 601-604:
              position, extension number, name, reading

Use it to check a file before it is written to a main unit.
)";

// The dump has no heading row, so this list is where a user learns what each column holds. Its
// order must stay that of JoinCallHistoryColumns.
constexpr std::string_view kHistoryDumpHelp =
    R"(Usage: vornex-cli history-dump FILE

Loads the call-history CSV file FILE as the desktop tool's call-history load does and prints
every record in UTF-8, one line each, as the 16 columns the CSV save writes, separated by TABs:

  item number, call date, call time, ring end time, caller extension, caller name, caller type,
  called party, answered (1/0), call-back caller, answering party, answerer type, end time,
  talk time, telephone group number, reason code
)";

// The three exit statuses are those of kCheckClean, kCheckFindings and kCheckUnreadable, repeated
// here as plain numbers.
constexpr std::string_view kCheckHelp =
    R"(Usage: vornex-cli check --kind speed-dial|extension FILE

Reads the phone book file FILE (.dat3, .dat4 or .csv) as the desktop tool's file load would,
without loading it anywhere, and lists line by line everything the load would refuse or change:
phone numbers with characters other than the digits and * # P - M (the old number is kept),
invalid usages (usage error), a 31st member of a usage list (refused), texts cut at their byte
limits, refused readings, characters that CP932 cannot hold (a file saved as UTF-8, say),
duplicates under the duplicate rule, and lines that are not read at all.

One finding a line, in UTF-8, fields separated by TABs: the file's line number ("-" for the
file as a whole), the speed-dial number or position ("-" when the line has none), and what
happens to it.

Exit status: 0 when the load takes the file as it is, 1 with findings, 2 when FILE cannot be
read.
)";

// One row of the command table. `needsKind` both allows --kind and makes it compulsory; `files` is
// the exact number of file names, not a minimum.
struct CommandName {
    std::string_view name;
    CliCommand command;
    bool needsKind;
    std::size_t files;
};

// With false for history-dump, a --kind given to it is reported as an unknown option. A new row
// also needs a CliCommand value, handling in RunCommand or RunVornexCli, and a branch in
// CliHelpText.
constexpr CommandName kCommands[] = {
    {"convert", CliCommand::Convert, true, 2},
    {"dump", CliCommand::Dump, true, 1},
    {"history-dump", CliCommand::HistoryDump, false, 1},
    {"check", CliCommand::Check, true, 1},
};

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it. Names must match exactly, including case.
const CommandName* FindCommand(std::string_view name) {
    for (const CommandName& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// Command keeps its default, Help, in a failed result. Callers therefore have to look at Error
// before Command, or a mistake would be treated as a request for help.
CliArguments Failure(std::string error) {
    CliArguments result;
    result.Error = std::move(error);
    return result;
}

// Relies on Help being the default of Command and on Error staying empty. An empty topic stands
// for the overall help.
CliArguments Help(std::string topic) {
    CliArguments result;
    result.HelpTopic = std::move(topic);
    return result;
}

}  // namespace

// ParseCliArguments takes 0 as "no such kind", so neither kind constant may ever be 0.
int ParseFileKind(std::string_view text) {
    if (text == "speed-dial") return kLocalFileSpeedDial;
    if (text == "extension") return kLocalFileExtension;
    return 0;
}

// Stops at the first problem it meets. The checks for a missing --kind and for the number of files
// come after the loop, so "convert --help" gives help although no files are named, while "dump
// --bogus --help" reports the unknown option.
CliArguments ParseCliArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return Failure("no command given");
    const std::string& first = arguments[0];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help dump" gives the help of dump. A second word that is no command gives the overall
        // help, not an error.
        return Help(arguments.size() > 1 && IsCliCommand(arguments[1]) ? arguments[1] : "");
    }
    const CommandName* command = FindCommand(first);
    if (command == nullptr) return Failure("unknown command '" + first + "'");

    CliArguments result;
    result.Command = command->command;
    bool kindGiven = false;
    bool onlyFiles = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as a file name. This test comes first so that after "--" even "--help"
        // or "-book.csv" is taken as a file.
        if (onlyFiles || argument == "-" || !argument.starts_with('-')) {
            result.Files.push_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            return Help(first);
        } else if (command->needsKind &&
                   (argument == "--kind" || argument.starts_with("--kind="))) {
            std::string value;
            if (argument == "--kind") {
                if (i + 1 >= arguments.size()) return Failure("--kind needs a value");
                // Moving `i` on keeps the value from being read again as a file name. The next
                // word is taken whatever it looks like, so "--kind --help" fails with the unknown
                // kind '--help'.
                value = arguments[++i];
            } else {
                // 7 is the length of "--kind=", so "--kind=extension" leaves "extension". Nothing
                // after the equals sign leaves an empty value, which is refused as an unknown
                // kind.
                value = argument.substr(7);
            }
            // A repeated --kind replaces the earlier one: the last value counts.
            result.FileKind = ParseFileKind(value);
            if (result.FileKind == 0) {
                return Failure("unknown kind '" + value + "' (use speed-dial or extension)");
            }
            kindGiven = true;
        } else {
            return Failure("unknown option '" + argument + "' for " + first);
        }
    }
    if (command->needsKind && !kindGiven) {
        return Failure(first + " needs --kind speed-dial or --kind extension");
    }
    // Both too few and too many names are refused: "convert book.dat3" gives "convert takes two
    // files (IN OUT), 1 given".
    if (result.Files.size() != command->files) {
        // The wording knows counts of one and two; a table row with another count would need its
        // own.
        return Failure(first + " takes " +
                       (command->files == 2 ? "two files (IN OUT)" : "one file") + ", " +
                       std::to_string(result.Files.size()) + " given");
    }
    return result;
}

// A true result says that the name may be a help topic or stand in a help hint. It does not say
// that ParseCliArguments can run the command, as the names outside kCommands are refused there.
bool IsCliCommand(std::string_view name) {
    return FindCommand(name) != nullptr || IsMainUnitCommand(name) || IsEditorCommand(name) ||
           IsSearchCommand(name) || name == "snapshots" || name == "sites" || name == "backup" ||
           name == "import" || name == "export";
}

// Never fails: a name that matches neither the four texts here nor one of the three groups gets
// the overall help. The view returned for the texts of this file refers to constants, so it can be
// kept.
std::string_view CliHelpText(std::string_view command) {
    if (command == "convert") return kConvertHelp;
    if (command == "dump") return kDumpHelp;
    if (command == "history-dump") return kHistoryDumpHelp;
    if (command == "check") return kCheckHelp;
    if (IsMainUnitCommand(command)) return MainUnitHelpText(command);
    if (IsEditorCommand(command)) return EditorHelpText(command);
    if (IsSearchCommand(command)) return SearchHelpText(command);
    return kOverallHelp;
}
