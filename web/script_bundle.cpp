#include "web/script_bundle.h"

#include <array>

#include "platform/file_bytes.h"

namespace {

struct Bundle {
    std::string_view name;
    std::span<const std::string_view> parts;
};

// The code every editing page shares, in the order it must run: character rules, value scripts,
// the editing table.
constexpr std::array<std::string_view, 5> kSpeedDialEditor = {
    "/common/vornex_text.js", "/common/vornex_values.js", "/common/vornex_common.js",
    "/common/speed_dial_page.js", "/common/speed_dial_find.js"};
constexpr std::array<std::string_view, 4> kExtensionEditor = {
    "/common/vornex_text.js", "/common/vornex_values.js", "/common/vornex_common.js",
    "/common/extension_page.js"};
constexpr std::array<std::string_view, 4> kHistoryViewer = {
    "/common/vornex_text.js", "/common/vornex_values.js", "/common/vornex_common.js",
    "/common/history_page.js"};

constexpr std::array<Bundle, 3> kBundles = {{
    {"/common/speed_dial_editor.js", kSpeedDialEditor},
    {"/common/extension_editor.js", kExtensionEditor},
    {"/common/history_viewer.js", kHistoryViewer},
}};

}  // namespace

std::span<const std::string_view> ScriptBundleParts(std::string_view filePath) {
    for (const Bundle& bundle : kBundles) {
        if (bundle.name == filePath) return bundle.parts;
    }
    return {};
}

std::optional<std::string> ReadScriptBundle(const std::string& docRoot,
                                            std::span<const std::string_view> parts) {
    std::string joined;
    for (std::string_view part : parts) {
        std::optional<std::string> bytes = ReadWholeFile(docRoot + std::string(part));
        if (!bytes) return std::nullopt;
        joined += *bytes;
        // A part whose last line has no line feed does not run into the next part's first line.
        if (!joined.empty() && joined.back() != '\n') joined += '\n';
    }
    return joined;
}
