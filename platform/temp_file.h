// Unique temporary file names, made the way the tool's work files need them: in a given
// folder, with a given prefix and suffix, created at once so that no other process can take
// the name; and the tool's own folder for temporary files that belong to no folder of the user.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// Creates an empty file "<folder>/<prefix>XXXXXX<suffix>" with a free name and returns its path;
// an empty path when it cannot be created. The file gets `mode` less the process's umask (by
// default readable and writable by the owner alone). With fd given, the open descriptor (write
// only) is handed over and the caller closes it; otherwise the file is closed.
std::filesystem::path CreateUniqueTempFile(const std::filesystem::path& folder,
                                           const std::string& prefix, const std::string& suffix,
                                           int* fd = nullptr, mode_t mode = 0600);

// The tool's own folder for temporary files: made once per process, readable by its owner only,
// in the system's temporary folder ($TMPDIR or /tmp), and removed with what it holds when the
// process ends. An empty path when it cannot be made.
const std::filesystem::path& ToolTempFolder();
