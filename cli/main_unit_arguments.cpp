/*
 * Turns the arguments of the main-unit commands into a MainUnitArguments and supplies the help
 * texts. ParseMainUnitArguments sets the command, walks the options once with the help of
 * ParseBlockList and AddSaveFile, then checks what the command still lacks. Problems are neither
 * thrown nor printed: the reason goes into Error, so Help and Error have to be looked at before
 * anything is run. The speed-dial blocks and the extension directory share one selection array,
 * whose last entry stands for the directory, so the checks before a write look at both parts.
 */
#include "cli/main_unit_arguments.h"

#include <charconv>
#include <cstddef>

#include "cli/option_value.h"
#include "phonebook/local_files.h"

namespace {

constexpr std::string_view kReadPhoneBookHelp =
    R"(Usage: vornex-cli read-phonebook --host HOST [--folder DIR] [--save FILE]...

Reads the phone book (speed-dial table and extension directory) from the main unit at HOST, as
the desktop tool's button 電話帳データの読込 does: sys-tan.txt, naisen.txt and data-set.txt are
written into DIR (default: the current folder). Each --save FILE then saves a table as a local
file: FILE.dat3 the speed-dial table, FILE.dat4 the extension directory; for a .csv file say
which table, as speed-dial:FILE.csv or extension:FILE.csv.

The password is taken from the environment variable VORNEX_PASSWORD, or asked for on the
terminal without echo. It never goes on the command line.

  --port PORT   the main unit's port (default 9000)

The tool waits for the main unit's connection back on port 9000, or on VORNEX_LISTEN_PORT.
Progress is drawn on standard error when it is a terminal. Exit status 0 on success, 1 on any
failure.

Example: VORNEX_PASSWORD=1234 vornex-cli read-phonebook --host 192.168.1.10 --save backup.dat3
)";

constexpr std::string_view kWritePhoneBookHelp =
    R"(Usage: vornex-cli write-phonebook --host HOST --blocks LIST --speed-dial FILE
                                  [--extensions --extension-file FILE] [--folder DIR]

Loads the local files, then writes to the main unit at HOST, as the desktop tool's button
電話帳データの書込 does:
  --blocks LIST          the blocks of 500 speed-dial numbers to write, by number 0-19
                         (block 3 is 1500-1999): "0,3,19", "0-19" or "0-4,10"
  --speed-dial FILE      the speed-dial table to write (.dat3, or .csv)
  --extensions           also write the extension directory
  --extension-file FILE  the extension directory to write (.dat4, or .csv)
  --folder DIR           where the files for the main unit are created (default: the current
                         folder)
  --port PORT            the main unit's port (default 9000)
  --verify               read the main unit back after the write and compare the written
                         blocks (and the extension directory) with what was sent; any
                         difference is printed and the exit status is 1

Blocks are refused without --speed-dial, and --extensions without --extension-file: a write of
tables that were not loaded would wipe the main unit's data. Read the main unit first
(read-phonebook --save) and change the saved files.

The password comes from VORNEX_PASSWORD or the terminal, as with read-phonebook. Exit status 0
on success, 1 on any failure.

Example: vornex-cli write-phonebook --host 192.168.1.10 --blocks 0-19 --speed-dial backup.dat3
)";

constexpr std::string_view kReadHistoryHelp =
    R"(Usage: vornex-cli read-history --host HOST [--folder DIR] [--csv FILE]

Reads the extension incoming-call history from the main unit at HOST, as the desktop tool's
button 内線着信履歴の読込 does: naityaklog.txt is written into DIR (default: the current folder).
With --csv the records are saved as a call-history CSV file.

  --port PORT   the main unit's port (default 9000)

The password comes from VORNEX_PASSWORD or the terminal, as with read-phonebook. Exit status 0
on success, 1 on any failure.
)";

constexpr std::string_view kRestoreHelp =
    R"(Usage: vornex-cli restore --host HOST --snapshot DIR [--blocks LIST] [--extensions]
                          [--verify] [--folder DIR]

Writes a read snapshot (see 'vornex-cli snapshots') back to the main unit at HOST, as
write-phonebook writes local files:
  --snapshot DIR   the snapshot's folder, or its name under FOLDER/snapshots
  --blocks LIST    the blocks of 500 speed-dial numbers to write: "0,3,19", "0-19" or "0-4,10"
  --extensions     also write the extension directory
  --verify         read the main unit back afterwards and compare what was written
  --folder DIR     where the files for the main unit are created and the snapshots are looked
                   for (default: the current folder)
  --port PORT      the main unit's port (default 9000)

The password comes from VORNEX_PASSWORD or the terminal, as with read-phonebook. Exit status 0
on success, 1 on any failure (with --verify also when the main unit holds something else).

Example: vornex-cli restore --host 192.168.1.10 --snapshot 20261214-093000-192.168.1.10 --blocks 0-19
)";

// DiffCommand and RunMainUnitCommand produce these statuses; 2 is separate from 1 so that a script
// can tell a failure from a difference.
constexpr std::string_view kDiffHelp =
    R"(Usage: vornex-cli diff --host HOST --speed-dial FILE [--extension-file FILE] [--blocks LIST]

Reads the phone book of the main unit at HOST into a scratch folder (the work files of DIR are
left alone) and prints what a write of the local files would change, entry by entry, grouped by
block of 500 numbers with a count per block:
  NUMBER  追加  fields          the file has an entry where the main unit has none
  NUMBER  削除  fields          the main unit has an entry where the file has none
  NUMBER  変更  FIELD OLD NEW   a field differs (OLD: the main unit, NEW: the file)
Fields are separated by TABs, in UTF-8.
  --speed-dial FILE      the speed-dial table to compare (.dat3, or .csv)
  --extension-file FILE  also compare the extension directory (.dat4, or .csv)
  --blocks LIST          only these blocks (default: all twenty)
  --folder DIR           where the scratch folder and the read snapshot go (default: the
                         current folder)
  --port PORT            the main unit's port (default 9000)

Exit status 0 when equal, 1 when different, 2 on failure.
)";

// Valid block numbers are 0 to 19. The selection array has one entry more, so this limit also
// keeps a block number off the extension directory's entry.
constexpr int kBlockCount = 20;

// A whole decimal number; false for anything else.
bool ParseNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    // from_chars takes a leading minus but no plus sign or blanks, and reports a number too large
    // for int as an error. The end check refuses trailing text: "12x" stops at the x and leaves 12
    // in value, but the result is false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Ignores the case of ASCII letters in text only, so suffix must be given in lower case:
// "BACKUP.DAT3" ends in ".dat3", while a suffix ".DAT3" would never match.
bool IsSuffix(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

MainUnitArguments Failure(MainUnitArguments arguments, std::string error) {
    arguments.Error = std::move(error);
    return arguments;
}

}  // namespace

// Must agree with the names ParseMainUnitArguments tests: a name added here but not there would be
// parsed as read-phonebook, the default command.
bool IsMainUnitCommand(std::string_view name) {
    return name == "read-phonebook" || name == "write-phonebook" || name == "read-history" ||
           name == "restore" || name == "diff";
}

// Cuts the list at its commas and sets the entries of the blocks named. Entries are set to 1 and
// never cleared, so a block may be named twice, and a repeated --blocks adds to the earlier one:
// "0-1" and then "4" select 0, 1 and 4. On failure the items before the bad one can already be
// set.
bool ParseBlockList(std::string_view text, std::array<int, kWriteSelCount>& selection) {
    if (text.empty()) return false;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Without this test the loop would end on the empty rest and accept "3,". An empty item
        // elsewhere, as in "1,,2", fails in ParseNumber.
        if (comma != std::string_view::npos && text.empty()) return false;
        // The first dash divides the range, so "-3" has an empty start and "1-2-3" has the end
        // "2-3"; ParseNumber refuses both.
        const std::size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            if (!ParseNumber(item, first)) return false;
            last = first;
        } else if (!ParseNumber(item.substr(0, dash), first) ||
                   !ParseNumber(item.substr(dash + 1), last)) {
            return false;
        }
        // With first not above last, testing the two outer ends covers the whole range. For
        // "18-20" last is 20, which is refused before it can set the extension directory's entry.
        if (first < 0 || last >= kBlockCount || first > last) return false;
        for (int block = first; block <= last; ++block) {
            selection[static_cast<std::size_t>(block)] = 1;
        }
    }
    return true;
}

// A prefix decides before the suffix is looked at, so "extension:a.dat3" is the extension
// directory saved to a.dat3. The prefix is matched in lower case only, the suffix in either case.
PhoneBookSave ParseSaveFile(std::string_view text) {
    PhoneBookSave save;
    if (text.starts_with("speed-dial:")) {
        save.kind = kLocalFileSpeedDial;
        text.remove_prefix(11);
    } else if (text.starts_with("extension:")) {
        save.kind = kLocalFileExtension;
        text.remove_prefix(10);
    } else if (IsSuffix(text, ".dat3")) {
        save.kind = kLocalFileSpeedDial;
    } else if (IsSuffix(text, ".dat4")) {
        save.kind = kLocalFileExtension;
    }
    save.path = std::string(text);
    // A bare "speed-dial:" names a table but no path; kind 0 makes AddSaveFile refuse it.
    if (save.path.empty()) save.kind = 0;
    return save;
}

bool AddSaveFile(std::string_view text, std::vector<PhoneBookSave>& saves, std::string& error) {
    const PhoneBookSave save = ParseSaveFile(text);
    if (save.kind == 0) {
        error = "cannot tell the table of '" + std::string(text) +
                "': use .dat3, .dat4, or speed-dial:FILE.csv or extension:FILE.csv";
        return false;
    }
    saves.push_back(save);
    return true;
}

MainUnitArguments ParseMainUnitArguments(std::string_view command,
                                         const std::vector<std::string>& arguments) {
    MainUnitArguments result;
    const std::string name(command);
    if (command == "write-phonebook") {
        result.Command = MainUnitCommand::WritePhoneBook;
    } else if (command == "read-history") {
        result.Command = MainUnitCommand::ReadHistory;
    } else if (command == "restore") {
        result.Command = MainUnitCommand::Restore;
    } else if (command == "diff") {
        result.Command = MainUnitCommand::Diff;
    }
    const bool restore = result.Command == MainUnitCommand::Restore;
    const bool diff = result.Command == MainUnitCommand::Diff;
    // For its options a restore counts as a write, so it takes --blocks, --extensions and
    // --verify; the !restore tests below keep the table files away from it.
    const bool write = result.Command == MainUnitCommand::WritePhoneBook || restore;
    bool hostGiven = false;
    bool blocksGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (option == "--help" || option == "-h") {
            // Ends the parsing at once, so help needs none of the required options and later
            // arguments go unchecked. A mistake before --help is still reported instead.
            result.Help = true;
            return result;
        }
        if (write && option == "--extensions") {
            // The last entry, index 20, is the extension directory. A flag without a value must be
            // handled before the code below asks for one.
            result.Selection[kWriteSelCount - 1] = 1;
            continue;
        }
        if (write && option == "--verify") {
            result.Verify = true;
            continue;
        }
        // Every other option takes a value, after "=" or as the next argument.
        if (!option.starts_with("--")) {
            return Failure(result, "unexpected argument '" + option + "' for " + name);
        }
        std::string value;
        // The index is handed over because a value in the next argument has to be skipped by the
        // loop. The tests below compare option with the bare name, also for the "--name=VALUE"
        // form.
        if (!TakeOptionValue(arguments, i, option, value)) {
            return Failure(result, option + " needs a value");
        }
        if (option == "--host") {
            result.Host = value;
            hostGiven = true;
        } else if (option == "--port") {
            // ParseNumber accepts a minus sign, so the range is tested separately: "-1", "0" and
            // "65536" parse but are refused.
            if (!ParseNumber(value, result.Port) || result.Port <= 0 || result.Port > 65535) {
                return Failure(result, "bad port '" + value + "' (use 1-65535)");
            }
        } else if (option == "--folder") {
            result.Folder = value;
        } else if (result.Command == MainUnitCommand::ReadPhoneBook && option == "--save") {
            std::string error;
            if (!AddSaveFile(value, result.Saves, error)) return Failure(result, error);
        } else if (result.Command == MainUnitCommand::ReadHistory && option == "--csv") {
            result.CsvFile = value;
        } else if ((write || diff) && option == "--blocks") {
            if (!ParseBlockList(value, result.Selection)) {
                return Failure(result,
                               "bad block list '" + value + "' (blocks 0-19, as 0,3,19 or 0-19)");
            }
            blocksGiven = true;
        } else if (restore && option == "--snapshot") {
            result.Snapshot = value;
        } else if ((write || diff) && !restore && option == "--speed-dial") {
            result.SpeedDialFile = value;
        } else if ((write || diff) && !restore && option == "--extension-file") {
            result.ExtensionFile = value;
        } else {
            // Also reached by an option of another command, such as --csv with diff. The value is
            // taken first, so an unknown option at the end of the line is reported as needing a
            // value.
            return Failure(result, "unknown option '" + option + "' for " + name);
        }
    }
    if (!hostGiven) return Failure(result, name + " needs --host HOST");
    if (diff) {
        if (result.SpeedDialFile.empty()) return Failure(result, "diff needs --speed-dial FILE");
        // Without --blocks the whole speed-dial table is compared. The result can be ignored
        // because the constant list is valid.
        if (!blocksGiven) ParseBlockList("0-19", result.Selection);
        // Diff has no --extensions flag: naming the file selects the directory, and this entry is
        // what makes LoadCommandTables load it.
        if (!result.ExtensionFile.empty()) result.Selection[kWriteSelCount - 1] = 1;
        return result;
    }
    if (restore) {
        if (result.Snapshot.empty()) return Failure(result, "restore needs --snapshot DIR");
        // No table file is asked for here, since LoadCommandTables takes the tables from the
        // snapshot.
        if (!blocksGiven && result.Selection[kWriteSelCount - 1] == 0) {
            return Failure(result, "nothing to write: give --blocks LIST and/or --extensions");
        }
        return result;
    }
    // Of the writing commands only write-phonebook gets here. A file is demanded just for a
    // selected part: --extensions with both files but no --blocks passes, and LoadCommandTables
    // then does not read the speed-dial file.
    if (write) {
        if (!blocksGiven && result.Selection[kWriteSelCount - 1] == 0) {
            return Failure(result, "nothing to write: give --blocks LIST and/or --extensions");
        }
        if (blocksGiven && result.SpeedDialFile.empty()) {
            return Failure(result,
                           "--blocks needs --speed-dial FILE: writing blocks of a table that was "
                           "not loaded would wipe the main unit's speed-dial numbers");
        }
        if (result.Selection[kWriteSelCount - 1] != 0 && result.ExtensionFile.empty()) {
            return Failure(result,
                           "--extensions needs --extension-file FILE: writing an extension "
                           "directory that was not loaded would wipe the main unit's extensions");
        }
    }
    return result;
}

// A name not tested here gets the read-phonebook text, matching the parser's default command.
std::string_view MainUnitHelpText(std::string_view command) {
    if (command == "write-phonebook") return kWritePhoneBookHelp;
    if (command == "read-history") return kReadHistoryHelp;
    if (command == "restore") return kRestoreHelp;
    if (command == "diff") return kDiffHelp;
    return kReadPhoneBookHelp;
}
