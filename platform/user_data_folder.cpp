/*
 * Picks the data folder from two environment values, creates it and makes it the current
 * directory. Choosing is pure string work; only the entering step touches the environment and the
 * disk.
 */
#include "platform/user_data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Unset, empty and relative values all fail here, so the next choice gets its turn.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
    if (IsAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/vornex";
    if (IsAbsolute(home)) return std::string(home) + "/.local/share/vornex";
    return {};
}

bool EnterUserDataFolder(std::string& error) {
    const std::string folder = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        error = "neither XDG_DATA_HOME nor HOME names an absolute folder";
        return false;
    }
    std::error_code ec;
    // The parents get the usual permissions; the tool's own folder is the user's alone.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // EEXIST passes so that later starts succeed; chdir below rejects an existing path that is no
    // directory.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (::chdir(folder.c_str()) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
