// Whole files as bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with the bytes atomically (CAtomicFile): either the whole new content is
// there or the old file is left as it was. False on failure.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes to a scratch file that is removed later (made beforehand with a unique name,
// or created here for its owner only): in place and without fsync, since nothing depends on it
// outliving a crash. A symbolic link is not followed. False on failure.
bool WriteScratchFile(const std::filesystem::path& path, std::string_view bytes);
