// Free disk space and available memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Bytes free for an unprivileged user on the file system that holds the path; nullopt when the
// path cannot be queried.
std::optional<std::uint64_t> FreeDiskBytes(const std::filesystem::path& path);

// MemAvailable of /proc/meminfo in bytes; nullopt when it cannot be read.
std::optional<std::uint64_t> AvailableMemoryBytes();
