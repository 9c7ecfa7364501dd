// The report page's charts, drawn by the server as SVG (CP932 bytes, no script): calls per day
// (answered and missed stacked), calls by hour of the day and weekday (a heat grid), and the
// busiest called parties or telephone groups. Every mark carries its figures in data attributes
// and a title, and the colours differ in lightness and pattern so that they read in greyscale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "callarchive/call_facts.h"
#include "callarchive/call_report.h"

// Day rows (BuildCallReport by day): one <g class="vx-day"> per day with data-day, data-calls,
// data-answered, data-missed.
std::string DailyCallsSvg(const std::vector<CallReportRow>& days);

// One <rect class="vx-cell"> per weekday and hour (7 x 24) with data-weekday (Mon-Sun),
// data-hour (00-23) and data-calls.
std::string HourWeekdaySvg(const std::vector<CallFacts>& facts, int fromDay, int toDay);

// The first `limit` rows (called party or group, most calls first): one <g class="vx-bar"> each
// with data-key, data-calls, data-answered, data-missed. `id` and `title` (UTF-8) name the chart.
std::string BusiestSvg(const std::vector<CallReportRow>& rows, std::size_t limit,
                       const std::string& id, const std::string& title);

// Text for an XML attribute or element: the five markup characters as entities and control
// bytes as "?"; double-byte CP932 characters are copied whole, a lead byte without its trail
// byte becomes "?" (so that the byte after it is escaped as itself).
void AppendXmlText(std::string& out, std::string_view cp932);
// ` name="text"`, the text as AppendXmlText writes it.
void AppendXmlAttribute(std::string& out, const char* name, std::string_view cp932);
