/*
 * Runs the call-history archive commands from parsing to exit status. RunArchiveCommand turns the
 * words into ArchiveArguments, opens one CCallArchive for the chosen folder and host, and hands
 * that open archive to the helper for the subcommand. The helpers write results to `out` and
 * messages to `err`, and what they return becomes the exit status of the command. List passes
 * records through CP932 CSV text, while Report first settles the day range and then builds its
 * rows from the call facts of that range.
 */
#include "cli/archive_commands.h"

#include <cstdio>

#include "callarchive/call_archive.h"
#include "callhistory/call_history_csv.h"
#include "cli/archive_arguments.h"
#include "cli/command_usage.h"
#include "phonebook/header_record.h"
#include "platform/local_time.h"
#include "platform/text_encoding.h"

namespace {

// Also returned when `out` has gone bad. It differs from the 1 that Add returns when some file was
// refused.
constexpr int kFailed = 2;

// A file that fails does not stop the loop, and `status` keeps its 1 when later files succeed.
// With three files of which the second fails, `out` gets two lines, `err` gets one, and the result
// is 1.
int Add(CCallArchive& archive, const ArchiveArguments& arguments, std::ostream& out,
        std::ostream& err) {
    int status = 0;
    for (const std::string& file : arguments.Files) {
        std::string error;
        const int added = archive.AddFile(file, error);
        // Zero is a success, printed as "0 new"; a negative count alone means failure.
        if (added < 0) {
            err << "vornex-cli: " << error << "\n";
            status = 1;
            continue;
        }
        out << file << "\t" << added << " new\n";
    }
    out.flush();
    return status;
}

int List(CCallArchive& archive, const ArchiveArguments& arguments, std::ostream& out,
         std::ostream& err) {
    CallArchiveFilter filter;
    // Day 0 means "no limit" in the arguments, so the filter keeps its own default for that end
    // instead of being given a 0.
    if (arguments.FromDay != 0) filter.fromDay = arguments.FromDay;
    if (arguments.ToDay != 0) filter.toDay = arguments.ToDay;
    filter.missedOnly = arguments.MissedOnly;
    // The option arrives in UTF-8, but the filter is given CP932 text.
    filter.extension = Utf8ToCp932Lossy(arguments.Extension);
    std::vector<CallHistoryRecord> records;
    std::string error;
    if (!archive.ListRecords(filter, records, error)) {
        err << "vornex-cli: " << error << "\n";
        return kFailed;
    }
    const std::string csv =
        FormatCallHistoryCsv(records, CurrentLocalTime(), HeaderAnnotation::Blank());
    if (arguments.Utf8Csv) {
        // Without the header record, which only the tool reads.
        const std::string body = csv.substr(csv.find("\r\n") + 2);
        // The three bytes are the UTF-8 byte order mark, so they have to go out before the
        // converted body.
        out << "\xEF\xBB\xBF" << Cp932ToUtf8Lossy(body);
    } else {
        out << csv;
    }
    out.flush();
    // The flush comes first so that a failure to write buffered text still shows in the status.
    return out.good() ? 0 : kFailed;
}

// The missed count is derived, not stored: 10 records with 7 answered print 3. A first or last day
// of 0 means there is no such day and leaves the field empty, since DayText would be given no real
// date.
int Stats(CCallArchive& archive, std::ostream& out, std::ostream& err) {
    CallArchiveStats stats;
    std::string error;
    if (!archive.Stats(stats, error)) {
        err << "vornex-cli: " << error << "\n";
        return kFailed;
    }
    out << "records\t" << stats.records << "\n";
    out << "answered\t" << stats.answered << "\n";
    out << "missed\t" << stats.records - stats.answered << "\n";
    out << "first day\t" << (stats.firstDay == 0 ? "" : DayText(stats.firstDay)) << "\n";
    out << "last day\t" << (stats.lastDay == 0 ? "" : DayText(stats.lastDay)) << "\n";
    out << "undated\t" << stats.undated << "\n";
    out << "adds\t" << stats.adds << "\n";
    out << "file bytes\t" << stats.fileBytes << "\n";
    out << "file\t" << archive.File().string() << "\n";
    out.flush();
    return out.good() ? 0 : kFailed;
}

int Report(CCallArchive& archive, const ArchiveArguments& arguments, std::ostream& out,
           std::ostream& err) {
    std::string error;
    int fromDay = arguments.FromDay;
    int toDay = arguments.ToDay;
    if (fromDay == 0 || toDay == 0) {
        CallArchiveStats stats;
        if (!archive.Stats(stats, error)) {
            err << "vornex-cli: " << error << "\n";
            return kFailed;
        }
        // An end that was not given comes from the archive, or from the other end when the archive
        // has no dated call. With --from alone and no dated call, both ends become the --from day.
        // With neither given they both stay 0, and the report is formatted with no rows.
        if (fromDay == 0) fromDay = stats.firstDay != 0 ? stats.firstDay : toDay;
        if (toDay == 0) toDay = stats.lastDay != 0 ? stats.lastDay : fromDay;
    }
    std::vector<CallReportRow> rows;
    if (fromDay != 0 && toDay != 0) {
        if (fromDay > toDay) {
            err << "vornex-cli: --from is after the last call held (" << DayText(toDay) << ")\n";
            return kFailed;
        }
        // The length limit applies to grouping by day alone. Counting both end days, a range of
        // kMaxCallReportDays days has a serial difference one lower and passes; one more day is
        // refused.
        if (arguments.By == CallReportGrouping::Day &&
            DaySerial(toDay) - DaySerial(fromDay) >= kMaxCallReportDays) {
            err << "vornex-cli: the range is longer than a hundred years\n";
            return kFailed;
        }
        std::vector<CallFacts> facts;
        // The parties of the calls are asked for just when the grouping is by called party or by
        // group.
        const bool parties =
            arguments.By == CallReportGrouping::Called || arguments.By == CallReportGrouping::Group;
        if (!archive.CallFactsBetween(fromDay, toDay, parties, facts, error)) {
            err << "vornex-cli: " << error << "\n";
            return kFailed;
        }
        rows = BuildCallReport(facts, arguments.By, fromDay, toDay);
    }
    out << FormatCallReport(rows, arguments.By, arguments.Format);
    out.flush();
    return out.good() ? 0 : kFailed;
}

}  // namespace

// `arguments` must hold at least the command name, as the first element is skipped and read
// without a check.
int RunArchiveCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    const std::vector<std::string> options(arguments.begin() + 1, arguments.end());
    const ArchiveArguments parsed = ParseArchiveArguments(arguments[0], options);
    int status = 0;
    if (!CommandShouldRun(arguments[0], parsed.Help, ArchiveHelpText(arguments[0]), parsed.Error,
                          out, err, status)) {
        // The status set by CommandShouldRun counts for help alone; a wrong command line gives 2
        // here.
        return parsed.Help ? status : kFailed;
    }
    // Only an add creates the archive; the other commands leave the data folder as it is.
    CCallArchive archive;
    std::string error;
    const std::filesystem::path file = CallArchivePathForHost(parsed.Folder, parsed.Host);
    const bool opened = parsed.Command == ArchiveCommand::Add ? archive.Open(file, error)
                                                              : archive.OpenExisting(file, error);
    if (!opened) {
        err << "vornex-cli: " << error << "\n";
        return kFailed;
    }
    switch (parsed.Command) {
        case ArchiveCommand::Add:
            return Add(archive, parsed, out, err);
        case ArchiveCommand::List:
            return List(archive, parsed, out, err);
        case ArchiveCommand::Stats:
            return Stats(archive, out, err);
        case ArchiveCommand::Vacuum:
            if (!archive.Vacuum(error)) {
                err << "vornex-cli: " << error << "\n";
                return kFailed;
            }
            return 0;
        case ArchiveCommand::Report:
            return Report(archive, parsed, out, err);
    }
    return kFailed;
}
