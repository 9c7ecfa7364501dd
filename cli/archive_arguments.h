// The command lines of vornex-cli's call-history archive commands:
//
//   history-archive add FILE... | list [--from D] [--to D] [--missed] [--extension N]
//                   [--format csv|utf8-csv] | stats | vacuum      [--host HOST] [--folder DIR]
//   history-report [--from D] [--to D] [--by day|hour|weekday|called|group]
//                  [--format text|csv|json] [--host HOST] [--folder DIR]
//
// Dates are YYYY-MM-DD or YYYY/MM/DD; options take "--name VALUE" or "--name=VALUE".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "callarchive/call_report.h"

enum class ArchiveCommand { Add, List, Stats, Vacuum, Report };

struct ArchiveArguments {
    ArchiveCommand Command = ArchiveCommand::Stats;
    std::string Host;                // empty: the default archive
    std::string Folder = ".";        // the data folder
    std::vector<std::string> Files;  // add
    int FromDay = 0;                 // 0: from the first call held
    int ToDay = 0;                   // 0: to the last call held
    bool MissedOnly = false;         // list
    std::string Extension;           // list, UTF-8
    bool Utf8Csv = false;            // list --format utf8-csv
    CallReportGrouping By = CallReportGrouping::Day;
    CallReportFormat Format = CallReportFormat::Text;
    bool Help = false;
    std::string Error;  // empty when the command line can be run
};

// True for "history-archive" and "history-report".
bool IsArchiveCommand(std::string_view name);

// Parses the arguments after the command name.
ArchiveArguments ParseArchiveArguments(std::string_view command,
                                       const std::vector<std::string>& arguments);

std::string_view ArchiveHelpText(std::string_view command);
