/*
 * Draws the report's three charts by appending SVG text to a string. Each chart function opens its
 * drawing with SvgStart, finds its largest figure, turns counts into lengths or shades and closes
 * the element itself. The bar charts share ScaleTop, OpenRowMark and Legend, which keeps their
 * scales, data attributes and colours alike. Variable text passes through AppendXmlText, which
 * works on CP932 bytes, so UTF-8 literals are converted by Cp932 first. No state is kept between
 * calls.
 */
#include "web/call_report_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "platform/text_encoding.h"

namespace {

// Both arrays are indexed by the result of Weekday(), with Monday as 0, and must stay in step: the
// English names go into the data attributes, the others are drawn.
constexpr const char* kWeekdayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kWeekdayLabels[] = {"月", "火", "水", "木", "金", "土", "日"};

// Dark for answered, light and hatched for missed: apart in colour, lightness and pattern.
constexpr const char* kDefs =
    "<defs><pattern id=\"vx-hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#f6b26b\"/>"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#7f3f00\" stroke-width=\"2\"/>"
    "</pattern></defs>";
constexpr const char* kAnsweredFill = "#1f4e79";
constexpr const char* kMissedFill = "url(#vx-hatch)";

std::string Cp932(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string Number(double value) {
    char text[32];
    // One decimal is fine enough for a drawing and keeps a document with many marks short.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Appends the pieces in order (strings are built by append, never by adding a literal to a
// temporary).
void Put(std::string& out, std::initializer_list<std::string_view> pieces) {
    // The views may point into temporaries such as the result of Number. Those live until the
    // calling statement ends, so the pieces must be appended here and not kept.
    for (const std::string_view piece : pieces) out += piece;
}

// A round upper end of the scale (1, 2 or 5 times a power of ten), at least 1.
int ScaleTop(int largest) {
    // Tries 1, 2 and 5 in each power of ten. For 40 it passes 2 and 5, moves to 10, rejects 20 and
    // returns 50. For 0 it returns 1, which lets the callers divide by the result.
    int top = 1;
    while (top < largest) {
        if (top * 2 >= largest) return top * 2;
        if (top * 5 >= largest) return top * 5;
        top *= 10;
    }
    return top;
}

void Attribute(std::string& out, const char* name, std::string_view cp932) {
    AppendXmlAttribute(out, name, cp932);
}

void Attribute(std::string& out, const char* name, long long value) {
    // Int figures convert to this overload, while text takes the one above.
    AppendXmlAttribute(out, name, std::to_string(value));
}

// The group of one report row's marks, opened with its figures and its title.
void OpenRowMark(std::string& out, const char* cls, const char* keyName, const CallReportRow& row) {
    // The group is left open for the caller's bars and labels; the caller must append the closing
    // tag. The title comes first so that a browser shows it as the tooltip of the whole group.
    out += "<g";
    Attribute(out, "class", cls);
    Attribute(out, keyName, row.key);
    Attribute(out, "data-calls", row.calls);
    Attribute(out, "data-answered", row.answered);
    Attribute(out, "data-missed", row.missed);
    out += "><title>";
    AppendXmlText(out, row.key + Cp932(": 着信 ") + std::to_string(row.calls) + Cp932("件（応答 ") +
                           std::to_string(row.answered) + Cp932("・不応答 ") +
                           std::to_string(row.missed) + Cp932("）"));
    out += "</title>";
}

std::string SvgStart(const std::string& id, int width, int height, const std::string& title) {
    // The svg element is left open and the caller closes it. Only a viewBox is given, without
    // width or height, so the page decides the size and the drawing scales to it.
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    Attribute(out, "id", id);
    std::string viewBox = "0 0 ";
    Put(viewBox, {std::to_string(width), " ", std::to_string(height)});
    Attribute(out, "viewBox", viewBox);
    out += " role=\"img\" preserveAspectRatio=\"xMinYMin meet\"";
    Attribute(out, "aria-label", Cp932(title));
    out += "><title>";
    AppendXmlText(out, Cp932(title));
    out += "</title>";
    // Each drawing brings the hatch pattern along, as kMissedFill refers to it by its id.
    out += kDefs;
    return out;
}

void Rect(std::string& out, double x, double y, double w, double h, const char* fill,
          const char* cls) {
    out += "<rect";
    Attribute(out, "class", cls);
    // SVG measures y downwards, so x and y are the upper left corner. The fill is written
    // unescaped and must be a plain literal or a computed colour.
    Put(out, {" x=\"", Number(x), "\" y=\"", Number(y), "\" width=\"", Number(w), "\" height=\"",
              Number(h), "\" fill=\"", fill, "\"/>"});
}

void Text(std::string& out, double x, double y, const char* anchor, std::string_view cp932,
          const char* cls = "vx-label") {
    out += "<text";
    Attribute(out, "class", cls);
    // Here y is the baseline of the text, which is why callers add a few units to centre a label.
    Put(out, {" x=\"", Number(x), "\" y=\"", Number(y), "\" text-anchor=\"", anchor, "\">"});
    AppendXmlText(out, cp932);
    out += "</text>";
}

void Legend(std::string& out, double x, double y) {
    // The squares start 10 units above the baseline to sit level with their labels. The second
    // pair is 70 units to the right, clear of the first label.
    Rect(out, x, y - 10, 12, 12, kAnsweredFill, "vx-key");
    Text(out, x + 16, y, "start", Cp932("応答"));
    Rect(out, x + 70, y - 10, 12, 12, kMissedFill, "vx-key");
    Text(out, x + 86, y, "start", Cp932("不応答"));
}

// Horizontal grid lines with their values, from 0 to top.
void Scale(std::string& out, double left, double right, double top, double bottom, int scaleTop) {
    for (int i = 0; i <= 4; ++i) {
        // Five lines at equal distances, the lowest on the axis. Between 280 and 34 they lie 61.5
        // apart, and a top of 20 labels them 0, 5, 10, 15 and 20.
        const double y = bottom - (bottom - top) * i / 4.0;
        Put(out,
            {"<line class=\"vx-grid\" x1=\"", Number(left), "\" x2=\"", Number(right), "\" y1=\"",
             Number(y), "\" y2=\"", Number(y), "\" stroke=\"#c8c8c8\" stroke-width=\"1\"/>"});
        const int value = scaleTop * i / 4;
        Text(out, left - 6, y + 4, "end", std::to_string(value));
    }
}

}  // namespace

void AppendXmlAttribute(std::string& out, const char* name, std::string_view cp932) {
    // The leading space lets calls follow one another directly after the element name.
    out += ' ';
    out += name;
    out += "=\"";
    AppendXmlText(out, cp932);
    out += '"';
}

void AppendXmlText(std::string& out, std::string_view cp932) {
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        // The two lead ranges leave out 0xA1 to 0xDF, the half-width katakana, which are single
        // bytes and pass unchanged.
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        // At the end of the text next is 0, which is no trail byte, so a lone lead byte falls
        // through to the question mark.
        const auto next = i + 1 < cp932.size() ? static_cast<unsigned char>(cp932[i + 1]) : 0;
        const bool trail = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
        if (lead && trail) {
            // Trail bytes start at 0x40, above the codes of the five markup characters. So 0x8E
            // 0x52 is copied as a pair, while 0x8E before "<" gives "?&lt;" and the markup
            // character is still escaped.
            out += cp932.substr(i, 2);
            ++i;
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&apos;";
        } else if (c < 0x20 || c == 0x7F || lead) {
            // XML 1.0 cannot hold most control bytes, even as entities. Tabs and line ends are
            // replaced too.
            out += '?';
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string DailyCallsSvg(const std::vector<CallReportRow>& days) {
    constexpr int kWidth = 960;
    constexpr int kHeight = 320;
    constexpr double kLeft = 48, kRight = 948, kTop = 34, kBottom = 280;
    std::string out = SvgStart("vx-chart-days", kWidth, kHeight, "日ごとの着信数（応答・不応答）");
    Legend(out, kLeft, 20);
    int largest = 0;
    // The scale follows the whole day's calls, as answered and missed are stacked in one bar.
    for (const CallReportRow& day : days) largest = std::max(largest, day.calls);
    const int top = ScaleTop(largest);
    Scale(out, kLeft, kRight, kTop, kBottom, top);
    // The plot is 900 units wide and shared equally: 31 days get about 29 units each, of which the
    // bar takes 80 percent.
    const double step = days.empty() ? 0 : (kRight - kLeft) / static_cast<double>(days.size());
    // A long range would make the bars too thin to see. From about 720 days on they keep a width
    // of 1, and beyond 900 days neighbours overlap.
    const double barWidth = std::max(1.0, step * 0.8);
    // About twelve labels along the axis, whatever the range.
    const std::size_t labelEvery = std::max<std::size_t>(1, (days.size() + 11) / 12);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const CallReportRow& day = days[i];
        // Centres the bar in its share of the axis.
        const double x = kLeft + step * static_cast<double>(i) + (step - barWidth) / 2;
        // The plot is 246 units high. With a top of 50, 30 answered calls make 147.6 units and 10
        // missed ones 49.2, so the bars start at y 132.4 and 83.2.
        const double answeredHeight = (kBottom - kTop) * day.answered / top;
        const double missedHeight = (kBottom - kTop) * day.missed / top;
        OpenRowMark(out, "vx-day", "data-day", day);
        Rect(out, x, kBottom - answeredHeight, barWidth, answeredHeight, kAnsweredFill,
             "vx-answered");
        // Starts higher by the answered bar's height, so the missed calls stand on top of it.
        Rect(out, x, kBottom - answeredHeight - missedHeight, barWidth, missedHeight, kMissedFill,
             "vx-missed");
        out += "</g>";
        // labelEvery is rounded up: 31 days are labelled every 3rd day, 365 days every 31st. The
        // length check keeps the substr calls in range for a key like "2024-03-09", which is drawn
        // as "03/09".
        if (i % labelEvery == 0 && day.key.size() == 10) {
            Text(out, x + barWidth / 2, kBottom + 18, "middle",
                 day.key.substr(5, 2) + "/" + day.key.substr(8, 2));
        }
    }
    // Drawn after the bars so that the axis covers their lower edges.
    Put(out, {"<line x1=\"", Number(kLeft), "\" x2=\"", Number(kRight), "\" y1=\"", Number(kBottom),
              "\" y2=\"", Number(kBottom), "\" stroke=\"#333\"/>"});
    out += "</svg>";
    return out;
}

std::string HourWeekdaySvg(const std::vector<CallFacts>& facts, int fromDay, int toDay) {
    std::array<std::array<int, 24>, 7> counts{};
    int largest = 0;
    for (const CallFacts& call : facts) {
        // A negative second marks a call without a usable time of day, which has no cell in the
        // grid.
        if (call.day < fromDay || call.day > toDay || call.second < 0) continue;
        // Whole hours by integer division: 13:05 is second 47100 and falls into hour 13. The
        // second must stay below 86400, as there are 24 cells a day.
        int& cell = counts[static_cast<std::size_t>(Weekday(call.day))]
                          [static_cast<std::size_t>(call.second / 3600)];
        // Kept up to date while counting, so no second pass is needed for the darkest shade.
        largest = std::max(largest, ++cell);
    }
    constexpr double kLeft = 40, kTop = 24, kCell = 37;
    // The size follows from the cells: 40 + 24 * 37 + 8 = 936 wide and 24 + 7 * 37 + 8 = 291 high.
    // The left and top margins hold the weekday and hour labels.
    const int width = static_cast<int>(kLeft + 24 * kCell + 8);
    const int height = static_cast<int>(kTop + 7 * kCell + 8);
    std::string out = SvgStart("vx-chart-heat", width, height, "曜日と時刻ごとの着信数");
    for (int hour = 0; hour < 24; hour += 1) {
        Text(out, kLeft + hour * kCell + kCell / 2, kTop - 8, "middle", std::to_string(hour));
    }
    for (std::size_t weekday = 0; weekday < 7; ++weekday) {
        const double y = kTop + static_cast<double>(weekday) * kCell;
        Text(out, kLeft - 8, y + kCell / 2 + 5, "end", Cp932(kWeekdayLabels[weekday]));
        for (std::size_t hour = 0; hour < 24; ++hour) {
            const int calls = counts[weekday][hour];
            // From near white to dark blue: the lightness alone tells the count.
            const double share = largest == 0 ? 0.0 : static_cast<double>(calls) / largest;
            char fill[16];
            // Each colour part moves in a straight line between two ends: share 0 gives #f7fbff,
            // share 1 gives #08306b and share 0.5 gives #7f95b5. The shades are relative to this
            // chart's busiest cell, so they cannot be compared between two ranges.
            std::snprintf(fill, sizeof fill, "#%02x%02x%02x",
                          static_cast<int>(247 - share * (247 - 8)),
                          static_cast<int>(251 - share * (251 - 48)),
                          static_cast<int>(255 - share * (255 - 107)));
            const double x = kLeft + static_cast<double>(hour) * kCell;
            char hourText[4];
            std::snprintf(hourText, sizeof hourText, "%02zu", hour);
            out += "<rect class=\"vx-cell\"";
            Attribute(out, "data-weekday", kWeekdayNames[weekday]);
            Attribute(out, "data-hour", hourText);
            Attribute(out, "data-calls", calls);
            Put(out,
                {" x=\"", Number(x + 1), "\" y=\"", Number(y + 1), "\" width=\"", Number(kCell - 2),
                 "\" height=\"", Number(kCell - 2), "\" fill=\"", fill, "\"><title>"});
            AppendXmlText(out, Cp932(kWeekdayLabels[weekday]) + Cp932("曜 ") + hourText +
                                   Cp932("時台: ") + std::to_string(calls) + Cp932("件"));
            out += "</title></rect>";
            // Empty cells stay without a number but keep their data and title. Above half the
            // maximum the second class lets the page's style choose a text colour for the dark
            // ground.
            if (calls > 0) {
                Text(out, x + kCell / 2, y + kCell / 2 + 4, "middle", std::to_string(calls),
                     share > 0.5 ? "vx-count vx-on-dark" : "vx-count");
            }
        }
    }
    out += "</svg>";
    return out;
}

std::string BusiestSvg(const std::vector<CallReportRow>& rows, std::size_t limit,
                       const std::string& id, const std::string& title) {
    const std::size_t shown = std::min(rows.size(), limit);
    constexpr double kLeft = 120, kRight = 600, kTop = 34, kRow = 26;
    // At least one row's height is kept for the message of an empty chart: 70 units with no rows,
    // 304 with ten.
    const int height = static_cast<int>(kTop + std::max<std::size_t>(shown, 1) * kRow + 10);
    std::string out = SvgStart(id, 640, height, title);
    Legend(out, kLeft, 20);
    int largest = 0;
    // Only the rows shown set the scale. They are taken in the order given, so the caller must
    // pass the busiest first.
    for (std::size_t i = 0; i < shown; ++i) largest = std::max(largest, rows[i].calls);
    const int top = ScaleTop(largest);
    for (std::size_t i = 0; i < shown; ++i) {
        const CallReportRow& row = rows[i];
        const double y = kTop + static_cast<double>(i) * kRow;
        // The bars have 480 units. With a top of 50, 30 answered and 10 missed calls are 288 and
        // 96 wide: the missed part starts at x 408 and the total is written at 510.
        const double answeredWidth = (kRight - kLeft) * row.answered / top;
        const double missedWidth = (kRight - kLeft) * row.missed / top;
        OpenRowMark(out, "vx-bar", "data-key", row);
        Text(out, kLeft - 8, y + 17, "end", row.key);
        Rect(out, kLeft, y + 4, answeredWidth, kRow - 8, kAnsweredFill, "vx-answered");
        Rect(out, kLeft + answeredWidth, y + 4, missedWidth, kRow - 8, kMissedFill, "vx-missed");
        Text(out, kLeft + answeredWidth + missedWidth + 6, y + 17, "start",
             std::to_string(row.calls));
        out += "</g>";
    }
    // Says that there were no calls, so an empty chart is not mistaken for a failed one.
    if (shown == 0) Text(out, kLeft, kTop + 17, "start", Cp932("この期間の着信はありません"));
    out += "</svg>";
    return out;
}
