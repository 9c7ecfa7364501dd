/*
 * Queries the system afresh on each call, through statvfs and /proc/meminfo; failure gives
 * nullopt, never zero.
 */
#include "platform/system_info.h"

#include <sys/statvfs.h>

#include <fstream>
#include <string>

std::optional<std::uint64_t> FreeDiskBytes(const std::filesystem::path& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        // Reads the rest of the line, so that a line without a unit does not shift the next key.
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return value * 1024;
    }
    return std::nullopt;
}
