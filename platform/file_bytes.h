// Whole files as bytes: read at once, and replaced atomically (see CAtomicFile).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with the bytes, or leaves it as it was. True when replaced.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);
