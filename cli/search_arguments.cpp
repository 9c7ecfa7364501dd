/*
 * Turns the words after `find` or `free` into a SearchArguments without opening the files they
 * name. One loop serves both commands: an argument is a help request, TEXT or an option whose
 * value TakeOptionValue fetches, and the `find` flag decides which of them the command accepts.
 * The first mistake ends the parse through Failure; what the command line as a whole must have is
 * checked after the loop. RunSearchCommand looks at Help first, then at Error.
 */
#include "cli/search_arguments.h"

#include <charconv>

#include "cli/option_value.h"

namespace {

constexpr std::string_view kFindHelp =
    R"(Usage: vornex-cli find --speed-dial FILE [--extension-file FILE] TEXT

Finds the entries of a phone book whose name or reading contains TEXT, or whose phone number
contains TEXT's digits when TEXT has at least three. Width (ＡＢＣ, ABC; ﾀﾞ, ダ), hiragana and
katakana (やまだ, ヤマダ, ﾔﾏﾀﾞ) and letter case do not count; a phone number matches by its
digits, "*" and "#" alone (0312 finds 03-1234-5678).

FILE is the speed-dial table (FILE.dat3 or a .csv file); with --extension-file the extension
directory (FILE.dat4 or a .csv file) is searched too.

One match a line in UTF-8, fields separated by TABs: the speed-dial number (NNNN) or the
extension position (Ennn), the phone or extension number, the name, the reading, the usage
(empty for an extension).

Exit status 0 when something was found, 1 when nothing was, 2 when a file could not be loaded
or the command line is wrong.
)";

constexpr std::string_view kFreeHelp =
    R"(Usage: vornex-cli free --speed-dial FILE [--range FIRST-LAST] [--count N]

Lists the free speed-dial numbers of the table in FILE (FILE.dat3 or a .csv file): the numbers
with no phone number, name or reading, in order, one a line.

  --range FIRST-LAST  only the numbers from FIRST to LAST, four digits each (default 0000-9999)
  --count N           at most N numbers

Exit status 0 when at least one number is free, 1 when none is, 2 when the file could not be
loaded or the command line is wrong.
)";

// A whole decimal number within [low, high].
bool ParseNumber(std::string_view text, long long low, long long high, long long& value) {
    // from_chars stops at the first character that is no digit, so "12x" is refused because `end`
    // falls short of the text's end; a number too large for long long is refused through `error`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           value >= low && value <= high;
}

// "FIRST-LAST": two four-digit numbers, FIRST not above LAST.
bool ParseRange(std::string_view text, int& first, int& last) {
    long long low = 0;
    long long high = 0;
    // Nine characters with the hyphen at index 4: "0100-0499" gives 100 and 499, while "100-499"
    // fails on its length. `first` and `last` are set only once everything holds, so a bad range
    // leaves them unchanged.
    if (text.size() != 9 || text[4] != '-' || !ParseNumber(text.substr(0, 4), 0, 9999, low) ||
        !ParseNumber(text.substr(5), 0, 9999, high) || low > high) {
        return false;
    }
    first = static_cast<int>(low);
    last = static_cast<int>(high);
    return true;
}

SearchArguments Failure(SearchArguments arguments, std::string error) {
    arguments.Error = std::move(error);
    return arguments;
}

}  // namespace

bool IsSearchCommand(std::string_view name) { return name == "find" || name == "free"; }

SearchArguments ParseSearchArguments(std::string_view command,
                                     const std::vector<std::string>& arguments) {
    SearchArguments result;
    const bool find = command == "find";
    result.Command = find ? SearchCommand::Find : SearchCommand::Free;
    const std::string name(command);
    bool haveText = false;
    bool onlyText = false;  // after "--", every argument is TEXT
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        // Help wins over a missing --speed-dial or TEXT, but not over a mistake in an earlier
        // argument, which has already returned.
        if (!onlyText && (option == "--help" || option == "-h")) {
            result.Help = true;
            return result;
        }
        // Two dashes mark an option, so "-5" is TEXT. `haveText`, not an empty Text, records that
        // it was given, so that "" counts as one.
        if (onlyText || !option.starts_with("--")) {
            if (!find || haveText) {
                return Failure(result, "unexpected argument '" + option + "' for " + name);
            }
            result.Text = option;
            haveText = true;
            continue;
        }
        if (option == "--") {
            // Lets find look for a text that starts with dashes: "-- --help" searches for
            // "--help".
            onlyText = true;
            continue;
        }
        std::string value;
        // Comes before the name is checked and cuts `option` down to the name, so the comparisons
        // below hold for "--count=5" too. An unknown option in last place is therefore reported as
        // needing a value.
        if (!TakeOptionValue(arguments, i, option, value)) {
            return Failure(result, option + " needs a value");
        }
        long long count = 0;
        if (option == "--speed-dial") {
            result.SpeedDialFile = value;
        } else if (find && option == "--extension-file") {
            result.ExtensionFile = value;
        } else if (!find && option == "--range") {
            if (!ParseRange(value, result.First, result.Last)) {
                return Failure(result, "bad range '" + value + "' (use FIRST-LAST, as 0100-0499)");
            }
        } else if (!find && option == "--count") {
            if (!ParseNumber(value, 1, 10000, count)) {
                return Failure(result, "bad count '" + value + "' (use 1-10000)");
            }
            result.Count = static_cast<std::size_t>(count);
        } else {
            return Failure(result, "unknown option " + option + " for " + name);
        }
    }
    // "--speed-dial=" leaves the path empty and is reported as missing.
    if (result.SpeedDialFile.empty()) return Failure(result, name + " needs --speed-dial FILE");
    if (find && !haveText) return Failure(result, "find needs the TEXT to look for");
    return result;
}

std::string_view SearchHelpText(std::string_view command) {
    return command == "find" ? kFindHelp : kFreeHelp;
}
