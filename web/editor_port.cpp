/*
 * Picks the port by falling through from request to environment to default, and the document root
 * by probing two folders on disk.
 */
#include "web/editor_port.h"

#include <string_view>

#include "platform/executable_path.h"

namespace {

constexpr int kDefaultHttpPort = 80;

// At most five digits keep value within 99999, so the int cannot overflow before the range check;
// "080" gives 80, while "65536" fails and leaves port untouched.
bool ParsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

EditorPortChoice ChooseEditorPort(int requested, const char* environmentValue) {
    if (requested >= 0 && requested <= 65535) return {requested, false};
    int port = 0;
    if (environmentValue != nullptr && ParsePort(environmentValue, port)) return {port, false};
    return {kDefaultHttpPort, true};
}

std::filesystem::path DefaultDocumentRoot() {
    std::filesystem::path folder = ExecutableFolder();
    std::filesystem::path beside = folder / "HTMLFiles";
    // The error_code overload does not throw; a folder that cannot be examined counts as absent.
    std::error_code error;
    if (std::filesystem::is_directory(beside, error)) return beside;
    std::filesystem::path installed = folder.parent_path() / "share" / "vornex" / "HTMLFiles";
    if (std::filesystem::is_directory(installed, error)) return installed;
    return beside;
}
