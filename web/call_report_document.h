// The data of the call-history report page (hoshu_icmhst_report.html): the archive's charts as
// SVG and its missed calls, in one Shift_JIS XML document that the page fetches as
// "vx_report.js?from=YYYY-MM-DD&to=YYYY-MM-DD&archive=HOST" and reads as data.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "web/editor_hooks.h"

// Where the report page finds its archives: the data folder, and the host whose archive is shown
// when the page names none (empty: the default archive).
struct CallReportSource {
    std::filesystem::path dataFolder;
    std::string host;
};

// True for the request path of the report's data ("\\vx_report.js").
bool IsCallReportPath(std::string_view path);

// The hosts of the archives in the data folder ("" for the default archive), sorted.
std::vector<std::string> CallArchiveHosts(const std::filesystem::path& dataFolder);

// The document for the query (undecoded): the range (default: the 31 days up to the last call
// held), the archive, the charts, the answer of every chart's figures, and the missed calls of
// the range (the latest 500). An archive that cannot be opened gives a document with its message
// in the attribute "error".
std::string MakeCallReportDocument(const CallReportSource& source, std::string_view query);

// The hooks with the report's data added: "vx_report.js" is answered from the source the
// function gives at each request; every other script goes to the hooks' own producer.
EditorHooks WithCallReports(EditorHooks hooks, std::function<CallReportSource()> source);
