/*
 * Answers the report page's data request with one XML document built from a call archive.
 * WithCallReports wraps the existing script producer and diverts the report path to
 * MakeCallReportDocument. That function picks an archive from those found on disk, settles the
 * range of days, reads the calls and writes totals, charts and missed calls in turn. Failures on
 * the way become a document with an error attribute, so the request counts as answered either way.
 */
#include "web/call_report_document.h"

#include <algorithm>

#include "callarchive/call_archive.h"
#include "callarchive/call_report.h"
#include "phonebook/fixed_field.h"
#include "platform/text_encoding.h"
#include "web/call_report_svg.h"

namespace {

constexpr std::string_view kReportPath = "\\vx_report.js";
// CallArchiveHosts takes these off a file name to get the host, and CallArchivePathForHost turns
// the host back into a path. The two must agree, or a listed archive will not open.
constexpr std::string_view kArchivePrefix = "callarchive";
constexpr std::string_view kArchiveSuffix = ".sqlite";
constexpr int kDefaultDays = 31;
constexpr std::size_t kMissedShown = 500;
constexpr std::size_t kBusiestShown = 10;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape is decoded if two hex digits follow; otherwise the percent sign stays as it
        // is. "%41+b%" becomes "A b%".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i] == '+' ? ' ' : text[i]);
        }
    }
    return out;
}

// The decoded value of name=value in the query; empty when absent.
std::string QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        // Names are compared undecoded and the first match wins. A pair without an equals sign is
        // skipped.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return PercentDecoded(pair.substr(equals + 1));
        }
    }
    return {};
}

void Attribute(std::string& out, const char* name, std::string_view cp932) {
    AppendXmlAttribute(out, name, cp932);
}

std::string ErrorDocument(std::string_view utf8) {
    std::string out = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<report";
    // The message comes in as UTF-8 but the document is declared Shift_JIS, so it is converted
    // before it is escaped.
    Attribute(out, "error", Utf8ToCp932Lossy(utf8));
    out += "/>";
    return out;
}

void AppendMissedCalls(std::string& out, const std::vector<CallHistoryRecord>& missed) {
    out += "<missed";
    Attribute(out, "count", std::to_string(missed.size()));
    Attribute(out, "shown", std::to_string(std::min(missed.size(), kMissedShown)));
    out += '>';
    // The latest first.
    const std::size_t shown = std::min(missed.size(), kMissedShown);
    for (std::size_t i = 0; i < shown; ++i) {
        // Walks back from the end, which relies on ListRecords giving the oldest call first. With
        // 1200 missed calls, count is 1200, shown is 500, and the indexes run from 1199 down to
        // 700.
        const CallHistoryRecord& r = missed[missed.size() - 1 - i];
        out += "<call";
        Attribute(out, "day", FieldText(r.CallDate));
        Attribute(out, "time", FieldText(r.CallTime));
        Attribute(out, "caller", FieldText(r.CallerExtension));
        Attribute(out, "name", FieldText(r.CallerName));
        Attribute(out, "called", FieldText(r.CalledParty));
        const CallFacts facts = CallFactsOf(r);
        // A negative ringSeconds means no figure, and the attribute is left empty to keep it apart
        // from a ring of 0 seconds.
        Attribute(out, "ring", facts.ringSeconds < 0 ? "" : std::to_string(facts.ringSeconds));
        out += "/>";
    }
    out += "</missed>";
}

}  // namespace

bool IsCallReportPath(std::string_view path) { return path == kReportPath; }

std::vector<std::string> CallArchiveHosts(const std::filesystem::path& dataFolder) {
    std::vector<std::string> hosts;
    // With the error code a missing or unreadable folder ends the loop instead of throwing, and
    // the hosts found so far are returned.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The suffix test also drops SQLite's side files such as "callarchive.sqlite-wal". The
        // prefix has no dot, so prefix and suffix cannot overlap and both can be removed below.
        if (!name.starts_with(kArchivePrefix) || !name.ends_with(kArchiveSuffix)) continue;
        std::string_view middle(name);
        middle.remove_prefix(kArchivePrefix.size());
        middle.remove_suffix(kArchiveSuffix.size());
        // "callarchive.sqlite" gives the empty host and "callarchive-pbx1.sqlite" gives "pbx1".
        // Names such as "callarchive-.sqlite" or "callarchives.sqlite" are passed over.
        if (middle.empty()) {
            hosts.emplace_back();
        } else if (middle.front() == '-' && middle.size() > 1) {
            hosts.emplace_back(middle.substr(1));
        }
    }
    // Directory order is unspecified. Sorting also puts the empty host first, so hosts.front() is
    // the default archive when there is one.
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

std::string MakeCallReportDocument(const CallReportSource& source, std::string_view query) {
    const std::vector<std::string> hosts = CallArchiveHosts(source.dataFolder);
    std::string host = source.host;
    // The presence of the parameter is tested, not its value, because "archive=" with nothing
    // after it asks for the default archive.
    if (query.find("archive=") != std::string_view::npos) host = QueryValue(query, "archive");
    // Only an archive that is there is opened: the page cannot make one appear.
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) {
        if (hosts.empty())
            return ErrorDocument(
                "通話履歴アーカイブがまだありません（着信履歴を読み込むと作られます）");
        // An unknown host is not an error: the configured host is tried next, then the first in
        // the list. The document's archive attribute tells the page which one was used.
        host = std::find(hosts.begin(), hosts.end(), source.host) != hosts.end() ? source.host
                                                                                 : hosts.front();
    }
    CCallArchive archive;
    std::string error;
    CallArchiveStats stats;
    if (!archive.OpenExisting(CallArchivePathForHost(source.dataFolder, host), error) ||
        !archive.Stats(stats, error)) {
        return ErrorDocument(error);
    }
    // 0 stands for a day that was not given or could not be parsed; both get the default.
    int toDay = ParseCallDay(QueryValue(query, "to")).value_or(0);
    int fromDay = ParseCallDay(QueryValue(query, "from")).value_or(0);
    // With no last day in the archive a fixed day keeps the date arithmetic below valid.
    if (toDay == 0) toDay = stats.lastDay != 0 ? stats.lastDay : 20000101;
    // The subtraction goes through serial days because 20240310 - 30 is not a date; through
    // serials it gives 20240209. Both ends count, so 31 days means going back 30. toDay must be
    // settled first.
    if (fromDay == 0) fromDay = DayFromSerial(DaySerial(toDay) - (kDefaultDays - 1));
    if (fromDay > toDay) std::swap(fromDay, toDay);
    // Both ends are included, so a difference equal to the limit is already one day too many.
    // Checked before the calls are read.
    if (DaySerial(toDay) - DaySerial(fromDay) >= kMaxCallReportDays) {
        return ErrorDocument("期間が長すぎます（100年まで）");
    }
    std::vector<CallFacts> facts;
    CallArchiveFilter filter;
    filter.fromDay = fromDay;
    filter.toDay = toDay;
    filter.missedOnly = true;
    std::vector<CallHistoryRecord> missed;
    if (!archive.CallFactsBetween(fromDay, toDay, true, facts, error) ||
        !archive.ListRecords(filter, missed, error)) {
        return ErrorDocument(error);
    }
    const auto days = BuildCallReport(facts, CallReportGrouping::Day, fromDay, toDay);
    // The totals are summed from the same day rows that the first chart draws, so the two agree.
    int calls = 0;
    int answered = 0;
    for (const CallReportRow& day : days) {
        calls += day.calls;
        answered += day.answered;
    }

    std::string out = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<report";
    Attribute(out, "from", DayText(fromDay));
    Attribute(out, "to", DayText(toDay));
    Attribute(out, "archive", host);
    Attribute(out, "first", stats.firstDay == 0 ? "" : DayText(stats.firstDay));
    Attribute(out, "last", stats.lastDay == 0 ? "" : DayText(stats.lastDay));
    Attribute(out, "held", std::to_string(stats.records));
    Attribute(out, "calls", std::to_string(calls));
    Attribute(out, "answered", std::to_string(answered));
    Attribute(out, "missed", std::to_string(calls - answered));
    out += "><archives>";
    for (const std::string& name : hosts) {
        out += "<archive";
        Attribute(out, "host", name);
        out += "/>";
    }
    out += "</archives>";
    // The charts go in as elements, not as escaped text, so they must be well-formed XML in the
    // document's encoding.
    out += DailyCallsSvg(days);
    out += HourWeekdaySvg(facts, fromDay, toDay);
    out += BusiestSvg(BuildCallReport(facts, CallReportGrouping::Called, fromDay, toDay),
                      kBusiestShown, "vx-chart-called", "着信の多い呼出先");
    out += BusiestSvg(BuildCallReport(facts, CallReportGrouping::Group, fromDay, toDay),
                      kBusiestShown, "vx-chart-groups", "電話機グループごとの着信");
    AppendMissedCalls(out, missed);
    out += "</report>";
    return out;
}

EditorHooks WithCallReports(EditorHooks hooks, std::function<CallReportSource()> source) {
    // Taken out before the assignment below replaces it, so the new function can pass other paths
    // on to it.
    auto produce = std::move(hooks.ProduceScript);
    hooks.ProduceScript = [produce = std::move(produce), source = std::move(source)](
                              const std::string& path, const std::string& query, int& modified,
                              std::string& script) {
        if (IsCallReportPath(path)) {
            // The source is asked at each request, so a changed folder or host takes effect
            // without new hooks. The modified flag is left alone.
            script = MakeCallReportDocument(source(), query);
            return true;
        }
        // An empty producer counts as not having answered.
        return produce && produce(path, query, modified, script);
    };
    return hooks;
}
