/*
 * Resolves each distinct text once and keeps the result in a static map under a mutex, so repeated
 * calls from any thread return the same pointer.
 */
#include "support/test_paths.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

const char* VornexTestPath(const char* relative) {
    static std::mutex lock;
    // Node-based, so the texts handed out stay where they are as others are added.
    static std::map<std::string, std::string> resolved;
    std::lock_guard<std::mutex> guard(lock);
    auto found = resolved.find(relative);
    if (found == resolved.end()) {
        std::error_code error;
        const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::filesystem::path path = relative;
        // For /b/tests/unit as the executable, "../x" becomes /b/x. An absolute path, or a failed
        // link read, leaves the text as given.
        if (!error && path.is_relative()) {
            path = (executable.parent_path() / path).lexically_normal();
        }
        found = resolved.emplace(relative, path.string()).first;
    }
    return found->second.c_str();
}
