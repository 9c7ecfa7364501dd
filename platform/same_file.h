// Whether two paths name one file, so that a command never writes over one of its own inputs
// or writes two outputs to the same place.
#pragma once

#include <filesystem>

// True when both paths lead (through any symbolic links and ".." parts) to the same file: the
// same device and inode when both are there, else the same path once the parts that are there
// are resolved (two outputs not yet written).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
