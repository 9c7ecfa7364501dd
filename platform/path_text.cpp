/*
 * Converts path text by editing characters alone; the disk is never consulted.
 */
#include "platform/path_text.h"

std::filesystem::path PathFromWindowsText(std::string_view text) {
    std::string converted(text);
    for (char& c : converted) {
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(converted);
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty()) return text;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // The loop leaves the root as "/", which must not become "//".
    if (text != "/") text.push_back('/');
    return text;
}
