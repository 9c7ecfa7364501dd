/*
 * Finds the program's folder through Linux's /proc/self/exe link; an unreadable link gives an
 * empty path.
 */
#include "platform/executable_path.h"

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path();
}
