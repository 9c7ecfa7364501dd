/*
 * Turns two settings and a fallback into an ordered list of argument vectors, then tries them
 * until one starts. Each command text is split into words and gets the address before it is
 * compared with the commands already listed. Environment variables are read only when opening, so
 * the list itself depends on nothing but its arguments.
 */
#include "platform/browser_launch.h"

#include <algorithm>
#include <cstdlib>

#include "platform/process.h"

namespace {

// Empty parts are dropped: "a::b" split at ':' gives "a" and "b", and an empty text gives no
// parts.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Quotes have no special meaning here, so a blank always ends an argument.
std::vector<std::string> CommandFor(const std::string& command, const std::string& url) {
    std::vector<std::string> arguments;
    for (std::string& word : SplitAt(command, ' ')) {
        for (std::string& piece : SplitAt(word, '\t')) arguments.push_back(std::move(piece));
    }
    if (arguments.empty()) return arguments;
    // "%s" stands for the address wherever it appears in an argument ("--app=%s" too).
    bool placed = false;
    // Starts after the program name: a "%s" there stays as it is and does not count as placed.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string& argument = arguments[i];
        // The search goes on behind the inserted address; an address that itself contains "%s"
        // would otherwise be expanded without end.
        for (std::size_t at = argument.find("%s"); at != std::string::npos;
             at = argument.find("%s", at + url.size())) {
            argument.replace(at, 2, url);
            placed = true;
        }
    }
    if (!placed) arguments.push_back(url);
    return arguments;
}

}  // namespace

std::vector<std::vector<std::string>> BrowserCommands(const std::string& url,
                                                      const char* vornexBrowser,
                                                      const char* browser) {
    std::vector<std::vector<std::string>> commands;
    auto add = [&](const std::string& command) {
        std::vector<std::string> arguments = CommandFor(command, url);
        // "xdg-open" and "xdg-open %s" expand to the same arguments, so the second is dropped. A
        // blank setting yields no arguments and adds nothing.
        if (!arguments.empty() &&
            std::find(commands.begin(), commands.end(), arguments) == commands.end()) {
            commands.push_back(std::move(arguments));
        }
    };
    if (vornexBrowser != nullptr) add(vornexBrowser);
    if (browser != nullptr) {
        for (const std::string& entry : SplitAt(browser, ':')) add(entry);
    }
    // The desktop's own opener comes last, also when the programs named before are missing.
    add("xdg-open");
    return commands;
}

bool OpenUrlInBrowser(const std::string& url, std::unique_ptr<CHelperWatch>* watch) {
    for (const std::vector<std::string>& command :
         BrowserCommands(url, std::getenv("VORNEX_BROWSER"), std::getenv("BROWSER"))) {
        if (watch == nullptr) {
            if (StartHelperProgram(command)) return true;
            continue;
        }
        *watch = StartWatchedHelperProgram(command, kBrowserWatchSeconds);
        // A null watch means this command did not start; after a failure of all commands the
        // caller's pointer is left null.
        if (*watch) return true;
    }
    return false;
}
