// A script request of the editor: any path and query (the input up to its first "?" and after
// it) gives nothing, only the opening comment, or a closed script within the limit (a search
// script too); the text after a "\n" becomes a call-history caller name, so that stored texts
// reach the values too.
#include <cstdlib>
#include <string>

#include "callhistory/call_history_table.h"
#include "fuzz/fuzz_input.h"
#include "interpreter/data_image.h"
#include "web/script_file.h"
#include "web/script_generator.h"
#include "web/search_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        InitialiseDataImage();
        return true;
    }();
    (void)started;
    std::string_view input = FuzzText(data, size);
    std::string_view stored;
    if (std::size_t newline = input.find('\n'); newline != std::string_view::npos) {
        stored = input.substr(newline + 1);
        input = input.substr(0, newline);
    }
    CallHistoryRecord record{};
    record.ItemNo = 1;
    SetFieldText(record.CallDate, stored.substr(0, 10));
    SetFieldText(record.CallerName, stored.substr(std::min<std::size_t>(stored.size(), 10), 10));
    PutCallHistory(0, record);

    const std::size_t question = input.find('?');
    const std::string path(input.substr(0, question));
    const std::string query(question == std::string_view::npos ? "" : input.substr(question + 1));

    const int posted = static_cast<int>(size % 2);
    int modified = posted;
    std::string script;
    const bool produced = MakeScriptFile(path, query, modified, script);
    // A page's script settles the banks; a search script settles nothing.
    const int settled = IsSearchScriptName(ScriptPageName(path)) ? posted : 0;
    if (modified != settled || produced == script.empty()) std::abort();
    if (script.size() > static_cast<std::size_t>(kScriptLimit)) std::abort();
    if (produced && !script.starts_with("<!--\r\n")) std::abort();

    int limit = 17 + static_cast<int>(size % 400);
    std::string small;
    int remaining =
        GenerateScript(ScriptPageName(path), small, limit,
                       query.empty() ? std::nullopt : std::optional<std::string_view>(query));
    if (small.size() > static_cast<std::size_t>(limit)) std::abort();
    if (remaining >= 0 &&
        (!small.ends_with("//-->") || remaining != limit - static_cast<int>(small.size()))) {
        std::abort();
    }
    return 0;
}
