/*
 * Checks the way from a call-history line to a printed report. The first test turns texts into
 * days, seconds and call facts; the others build facts directly, group them with BuildCallReport
 * and compare the rows or their formatted text. Days are numbers such as 20261214, and -1 marks an
 * unknown time or length.
 */
#include "callarchive/call_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "callarchive/call_facts.h"
#include "callhistory/call_history_line.h"

namespace {

TEST(CallFactsTest, DatesTimesAndDurations) {
    struct DayCase {
        const char* text;
        int day;  // 0: refused
    };
    const DayCase days[] = {{"2026/11/02", 20261102}, {"2026-11-02", 20261102},
                            {"2024/02/29", 20240229}, {"2026/02/29", 0},
                            {"2026/13/01", 0},        {"2026-11/02", 0},
                            {"26/11/02", 0},          {"2026/1/02", 0}};
    for (const DayCase& c : days) {
        // A refused date has no value and becomes 0 here, so one table serves both accepted and
        // refused texts. The refused ones include a leap day in a common year, mixed separators
        // and missing digits.
        EXPECT_EQ(ParseCallDay(c.text).value_or(0), c.day) << c.text;
    }
    EXPECT_EQ(ParseTimeOfDay("23:59:59").value_or(-1), 86399);
    EXPECT_FALSE(ParseTimeOfDay("24:00:00"));
    // 1 * 3600 + 2 * 60 + 3 = 3723; with two parts they are minutes and seconds, 2 * 60 + 3 = 123.
    EXPECT_EQ(ParseDuration("01:02:03").value_or(-1), 3723);
    EXPECT_EQ(ParseDuration("02:03").value_or(-1), 123);
    EXPECT_FALSE(ParseDuration("00:61"));
    EXPECT_FALSE(ParseDuration(""));

    EXPECT_EQ(Weekday(20261214), 0);  // a Monday
    EXPECT_EQ(Weekday(20261220), 6);
    // Adding 1 to a serial must step over month and year ends, here from a leap day to March 1 and
    // then from December 31 to January 1.
    EXPECT_EQ(DayFromSerial(DaySerial(20240229) + 1), 20240301);
    EXPECT_EQ(DayFromSerial(DaySerial(20261231) + 1), 20270101);

    // The ring time runs over midnight; an unreadable time leaves it unknown.
    const CallFacts late = CallFactsOf(ParseCallHistoryRecord(
        "1,2026/11/03,23:59:50,00:00:05,203,Kato,1,301,1,,301,2,00:01:05,00:01:00,07,01"));
    EXPECT_EQ(late.day, 20261103);
    // From 23:59:50 to 00:00:05 is 10 seconds before midnight plus 5 after it; a plain subtraction
    // would be negative.
    EXPECT_EQ(late.ringSeconds, 15);
    EXPECT_EQ(late.talkSeconds, 60);
    EXPECT_EQ(late.group, 7);
    EXPECT_TRUE(late.answered);
    EXPECT_EQ(late.calledParty, "301");
    const CallFacts odd = CallFactsOf(ParseCallHistoryRecord("2,2026/11/03,late,,,,,,0,,,,,,,"));
    EXPECT_EQ(odd.ringSeconds, -1);
    EXPECT_EQ(odd.second, -1);
}

// Builds facts without a history line; the fields not set here keep their defaults, and a test
// sets the called party itself where it needs one.
CallFacts Call(int day, int second, bool answered, int ring, int talk) {
    CallFacts f;
    f.day = day;
    f.second = second;
    f.answered = answered;
    f.ringSeconds = ring;
    f.talkSeconds = talk;
    return f;
}

TEST(CallReportTest, HoursAndWeekdaysAreListedWholeWithNearestRankPercentiles) {
    std::vector<CallFacts> calls;
    // Ten calls at 09:xx on Monday 2026-12-14, rings 1..10 s; one on Sunday at 23:xx.
    for (int i = 1; i <= 10; ++i) calls.push_back(Call(20261214, 9 * 3600 + i, i % 2 == 0, i, i));
    calls.push_back(Call(20261220, 23 * 3600, false, -1, -1));
    // A Monday at 01:00, one day after the range. Were it counted, hour 1 would hold a call and
    // the Monday row would hold 11.
    calls.push_back(Call(20261221, 3600, true, 1, 1));  // outside the range

    const auto hours = BuildCallReport(calls, CallReportGrouping::Hour, 20261214, 20261220);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[9].key, "09");
    EXPECT_EQ(hours[9].calls, 10);
    EXPECT_EQ(hours[9].answered, 5);
    // Nearest rank takes a value that occurred: of rings 1 to 10 the median is the 5th, 5, not
    // 5.5, and the 90th percentile is the 9th, 9.
    EXPECT_EQ(hours[9].ringMedian, 5);
    EXPECT_EQ(hours[9].ringP90, 9);
    EXPECT_EQ(hours[9].talkTotal, 55);
    EXPECT_EQ(hours[23].calls, 1);
    // The only call of this hour has an unknown ring time, so there is no median although the call
    // is counted.
    EXPECT_EQ(hours[23].ringMedian, -1);
    EXPECT_EQ(hours[1].calls, 0);

    const auto weekdays = BuildCallReport(calls, CallReportGrouping::Weekday, 20261214, 20261220);
    ASSERT_EQ(weekdays.size(), 7u);
    EXPECT_EQ(weekdays[0].key, "Mon");
    EXPECT_EQ(weekdays[0].calls, 10);
    EXPECT_EQ(weekdays[6].key, "Sun");
    EXPECT_EQ(weekdays[6].missed, 1);
    EXPECT_EQ(MissedRateText(weekdays[6]), "1.000");

    const std::string text =
        FormatCallReport(weekdays, CallReportGrouping::Weekday, CallReportFormat::Text);
    // The leading line break finds the row at the start of a line, not the same letters elsewhere.
    const std::size_t monday = text.find("\nMon ");
    ASSERT_NE(monday, std::string::npos) << text;
    std::istringstream line(text.substr(monday + 1, text.find('\n', monday + 1) - monday - 1));
    std::vector<std::string> fields;
    // Splitting at white space keeps the check independent of column widths.
    for (std::string field; line >> field;) fields.push_back(field);
    EXPECT_EQ(fields, (std::vector<std::string>{"Mon", "10", "5", "5", "50.0%", "5", "9", "55"}));
}

TEST(CallReportTest, CalledPartiesMostCallsFirstAndQuotedInCsv) {
    std::vector<CallFacts> calls(3, Call(20261214, 0, true, 1, 1));
    calls[0].calledParty = "\x8E\x52\x93\x63";  // 山田 in CP932
    calls[1].calledParty = "a,b";
    calls[2].calledParty = "a,b";
    const auto rows = BuildCallReport(calls, CallReportGrouping::Called, 20261214, 20261214);
    ASSERT_EQ(rows.size(), 2u);
    // Two calls against one put this party first.
    EXPECT_EQ(rows[0].key, "a,b");
    const std::string csv =
        FormatCallReport(rows, CallReportGrouping::Called, CallReportFormat::Csv);
    // The key with a comma is quoted, the CP932 name comes out as UTF-8, and the missed rate is a
    // fraction here where the text report prints a percentage.
    EXPECT_EQ(csv,
              "called,calls,answered,missed,missed_rate,ring_median_s,ring_p90_s,talk_total_s\r\n"
              "\"a,b\",2,2,0,0.000,1,1,2\r\n"
              "山田,1,1,0,0.000,1,1,1\r\n");
    EXPECT_EQ(FormatCallReport({}, CallReportGrouping::Day, CallReportFormat::Json), "[]\n");
}

}  // namespace
