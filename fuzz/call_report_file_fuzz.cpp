// A call-history file as the archive takes it (every record line), the identity of its records,
// the facts the reports read from them, and the reports and charts made of those facts.
#include <algorithm>
#include <cstdlib>

#include "callarchive/call_facts.h"
#include "callarchive/call_history_file_records.h"
#include "callarchive/call_identity.h"
#include "callarchive/call_report.h"
#include "fuzz/fuzz_input.h"
#include "web/call_report_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<CallHistoryRecord> records = CallHistoryRecordsOfText(FuzzText(data, size));
    std::vector<CallFacts> facts;
    int first = 99991231;
    int last = 0;
    for (const CallHistoryRecord& record : records) {
        // The content key gives back the same call, whatever the item number.
        const std::string key = CallContentKey(record);
        if (CallContentKey(CallRecordFromContent(key, 7)) != key) std::abort();
        facts.push_back(CallFactsOf(record));
        if (facts.back().day != 0) {
            first = std::min(first, facts.back().day);
            last = std::max(last, facts.back().day);
        }
    }
    if (last == 0) return 0;
    // At most a year of rows.
    last = std::min(last, DayFromSerial(DaySerial(first) + 366));
    for (const CallReportGrouping by :
         {CallReportGrouping::Day, CallReportGrouping::Hour, CallReportGrouping::Weekday,
          CallReportGrouping::Called, CallReportGrouping::Group}) {
        const std::vector<CallReportRow> rows = BuildCallReport(facts, by, first, last);
        for (const CallReportFormat format :
             {CallReportFormat::Text, CallReportFormat::Csv, CallReportFormat::Json}) {
            (void)FormatCallReport(rows, by, format);
        }
        // A value from the file never opens markup of its own in a chart.
        const std::string svg = by == CallReportGrouping::Day
                                    ? DailyCallsSvg(rows)
                                    : BusiestSvg(rows, 10, "vx-chart", "chart");
        if (std::count(svg.begin(), svg.end(), '<') != std::count(svg.begin(), svg.end(), '>')) {
            std::abort();
        }
    }
    (void)HourWeekdaySvg(facts, first, last);
    return 0;
}
