// Unique temporary file names, made the way the tool's work files need them: in a given
// folder, with a given prefix and suffix, created at once so that no other process can take
// the name.
#pragma once

#include <filesystem>
#include <string>

// Creates an empty file "<folder>/<prefix>XXXXXX<suffix>" with a free name and returns its path;
// an empty path when it cannot be created. With fd given, the open descriptor is handed over
// (the caller closes it); otherwise the file is closed.
std::filesystem::path CreateUniqueTempFile(const std::filesystem::path& folder,
                                           const std::string& prefix, const std::string& suffix,
                                           int* fd = nullptr);
