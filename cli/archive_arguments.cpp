/*
 * Turns the words after history-archive or history-report into one ArchiveArguments value, with
 * Error set at the first problem or Help set at the first request for help. For history-archive
 * the first word selects the action; a report has none and goes straight to its options. The loop
 * accepts an option only where it fits the chosen command, and rules that span several options are
 * checked after it, once all of them are known. Nothing here opens a file or an archive, so a
 * wrong command line is found before any data is touched.
 */
#include "cli/archive_arguments.h"

#include "callarchive/call_facts.h"
#include "cli/option_value.h"

namespace {

// A raw string prints as it stands, so line breaks and leading blanks belong to the output. The
// options and actions named here have to be kept in step with the tests in ParseArchiveArguments.
constexpr std::string_view kArchiveHelp =
    R"(Usage: vornex-cli history-archive add FILE... [--host HOST] [--folder DIR]
       vornex-cli history-archive list [--from DATE] [--to DATE] [--missed] [--extension N]
                                       [--format csv|utf8-csv] [--host HOST] [--folder DIR]
       vornex-cli history-archive stats|vacuum [--host HOST] [--folder DIR]

The call-history archive keeps every call that a read or a call-history file brought, beyond
the main unit's last 1,000. It is one file per main unit in the data folder DIR (default: the
current folder, where the tool keeps its work files): callarchive-HOST.sqlite for --host HOST,
else the default archive callarchive.sqlite. Every read-history adds to the archive of its
host, every call-history CSV file the desktop tool or view-history loads to the default one.

A call is known by its content (date, times, parties, result, types, reason), not by its item
number, which changes between reads. After an add the archive holds a call as many times as the
most any single add held it: two identical records in one file are two calls.

  add FILE...   adds every record line of each FILE (a call-history CSV file or the main unit's
                naityaklog.txt, also one of more than 1,000 lines), one file at a time, each in
                one transaction; prints how many records each brought and how many were new
  list          prints the calls from --from to --to (both included; default all), in the
                order of their calls, as a call-history CSV file (Shift_JIS, item numbers 1...)
                that the tool loads (a range of up to 1,000 calls fits its table), or with
                --format utf8-csv as UTF-8 with a byte-order mark for spreadsheets. --missed: only
                the calls not answered; --extension N: only the calls whose caller, called party
                or answering party is N
  stats         prints the number of records held first, then answered and missed calls, the
                first and last day, the adds and the file's size
  vacuum        checks the archive and rebuilds it compactly

DATE is YYYY-MM-DD or YYYY/MM/DD. Exit status 0 on success (also when nothing was new), 1 when a
FILE of add could not be read (the others were added), 2 when the command line is wrong or the
archive cannot be opened or used (a damaged or foreign file is named and left as it is).
)";

// The words listed for --by and --format have to match what ParseCallReportGrouping and
// ParseCallReportFormat accept.
constexpr std::string_view kReportHelp =
    R"(Usage: vornex-cli history-report [--from DATE] [--to DATE] [--by day|hour|weekday|called|group]
                                  [--format text|csv|json] [--host HOST] [--folder DIR]

Prints the report of the archived calls from --from to --to (both included; default: the first
to the last day held) per day (default), hour of the day, weekday, called party or telephone
group: calls, answered, missed (answered flag not set), missed rate, ring time (call to the end
of ringing: the median and the 90th percentile, nearest rank, in seconds) and the talk time
total in seconds. Days, hours and weekdays are listed whole, also without calls; called parties
and groups with calls only, the most calls first.

--format text (default) is a table; csv has a column line (day, calls, answered, missed,
missed_rate, ring_median_s, ring_p90_s, talk_total_s); json is an array of objects with the same
keys (the first one named after the grouping).

The archive is chosen as for history-archive (--host, --folder). DATE is YYYY-MM-DD or
YYYY/MM/DD. Exit status 0 on success, 2 when the command line is wrong or the archive cannot be
opened or read.
)";

// Works on a copy of what was parsed so far, so the fields set before the problem are still filled
// in. Callers return its result at once, which is why the first error is the one reported.
ArchiveArguments Failure(ArchiveArguments arguments, std::string error) {
    arguments.Error = std::move(error);
    return arguments;
}

}  // namespace

bool IsArchiveCommand(std::string_view name) {
    return name == "history-archive" || name == "history-report";
}

ArchiveArguments ParseArchiveArguments(std::string_view command,
                                       const std::vector<std::string>& arguments) {
    ArchiveArguments result;
    std::size_t i = 0;
    // Any other name is treated as history-archive, so a caller should ask IsArchiveCommand first.
    const bool report = command == "history-report";
    if (report) {
        result.Command = ArchiveCommand::Report;
    } else {
        // Tested before the action, because "--help" in first place would otherwise be reported as
        // an unknown action.
        if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
            result.Help = true;
            return result;
        }
        // A missing first word and an empty one both give an empty action and so get the same
        // message.
        const std::string action = arguments.empty() ? std::string() : arguments[0];
        if (action == "add") {
            result.Command = ArchiveCommand::Add;
        } else if (action == "list") {
            result.Command = ArchiveCommand::List;
        } else if (action == "stats") {
            result.Command = ArchiveCommand::Stats;
        } else if (action == "vacuum") {
            result.Command = ArchiveCommand::Vacuum;
        } else {
            return Failure(result, action.empty()
                                       ? "history-archive needs add, list, stats or vacuum"
                                       : "unknown history-archive action '" + action +
                                             "' (use add, list, stats or vacuum)");
        }
        // Steps over the action word; a report keeps i at 0, since its first word is already an
        // option.
        i = 1;
    }
    const ArchiveCommand c = result.Command;
    // arguments[0] exists here: without a report, an empty list has already ended in the error
    // above. The name serves the messages, for example "history-archive list".
    const std::string name =
        report ? std::string(command) : std::string(command) + " " + arguments[0];
    // Set by a bare "--"; from then on each word is a file name, even one that looks like an
    // option. "add -- --old.csv" adds the file "--old.csv".
    bool onlyFiles = false;
    for (; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        // Help ends the parsing at once, so mistakes further right are not reported, while one
        // further left has already returned its error.
        if (!onlyFiles && (option == "--help" || option == "-h")) {
            result.Help = true;
            return result;
        }
        // A word with a single dash, other than -h, also counts as a file name.
        if (onlyFiles || !option.starts_with("--")) {
            // Add is the one action that takes plain words; elsewhere a stray word is an error
            // rather than being silently ignored.
            if (c != ArchiveCommand::Add) {
                return Failure(result, "unexpected argument '" + option + "' for " + name);
            }
            result.Files.push_back(option);
            continue;
        }
        if (option == "--") {
            onlyFiles = true;
            continue;
        }
        // Has to come before TakeOptionValue, because this option stands alone and has no value to
        // take.
        if (option == "--missed" && c == ArchiveCommand::List) {
            result.MissedOnly = true;
            continue;
        }
        std::string value;
        // From here on an option needs a value, and it is fetched before the name is checked
        // against the command.
        if (!TakeOptionValue(arguments, i, option, value)) {
            return Failure(result, option + " needs a value");
        }
        const bool ranged = c == ArchiveCommand::List || c == ArchiveCommand::Report;
        // A repeated option overwrites its earlier value, so the last --host counts; only file
        // names add up.
        if (option == "--host") {
            if (value.empty()) return Failure(result, "--host needs a host name or address");
            result.Host = value;
        } else if (option == "--folder") {
            if (value.empty()) return Failure(result, "--folder needs a folder");
            result.Folder = value;
        } else if (ranged && (option == "--from" || option == "--to")) {
            // The day is checked while parsing, so the message can quote both the text and the
            // option it came with.
            const auto day = ParseCallDay(value);
            if (!day) {
                return Failure(result, "bad date '" + value + "' for " + option +
                                           " (use YYYY-MM-DD or YYYY/MM/DD)");
            }
            (option == "--from" ? result.FromDay : result.ToDay) = *day;
        } else if (c == ArchiveCommand::List && option == "--extension") {
            if (value.empty()) return Failure(result, "--extension needs an extension number");
            result.Extension = value;
        } else if (c == ArchiveCommand::List && option == "--format") {
            // --format has two meanings: for list it chooses the encoding of the CSV output, for a
            // report the kind of output. The command in each condition keeps the two sets of words
            // apart.
            if (value != "csv" && value != "utf8-csv") {
                return Failure(result, "bad format '" + value + "' (use csv or utf8-csv)");
            }
            result.Utf8Csv = value == "utf8-csv";
        } else if (c == ArchiveCommand::Report && option == "--by") {
            const auto by = ParseCallReportGrouping(value);
            if (!by) {
                return Failure(result, "bad grouping '" + value +
                                           "' (use day, hour, weekday, called or group)");
            }
            result.By = *by;
        } else if (c == ArchiveCommand::Report && option == "--format") {
            const auto format = ParseCallReportFormat(value);
            if (!format) {
                return Failure(result, "bad format '" + value + "' (use text, csv or json)");
            }
            result.Format = *format;
        } else {
            // Options of the other commands end here as well: "history-archive list --by day" is
            // answered with "unknown option --by for history-archive list".
            return Failure(result, "unknown option " + option + " for " + name);
        }
    }
    if (c == ArchiveCommand::Add && result.Files.empty()) {
        return Failure(result, "history-archive add needs at least one FILE");
    }
    // A day of 0 means that the option was not given. An open range has no second end to compare,
    // so its order and length are not checked here.
    if (result.FromDay != 0 && result.ToDay != 0) {
        // Equal days pass, since both ends are included and such a range is one whole day.
        if (result.FromDay > result.ToDay) {
            return Failure(result, "--from is after --to");
        }
        // The difference is one less than the number of days covered, hence >=. If the limit were
        // 3, the 1st to the 3rd would differ by 2 and pass, and the 1st to the 4th would differ by
        // 3 and fail.
        if (DaySerial(result.ToDay) - DaySerial(result.FromDay) >= kMaxCallReportDays) {
            return Failure(result, "the range is longer than a hundred years");
        }
    }
    return result;
}

// The view points at a constant of static lifetime, so the caller may keep it. Every name but
// history-report gets the archive text.
std::string_view ArchiveHelpText(std::string_view command) {
    return command == "history-report" ? kReportHelp : kArchiveHelp;
}
