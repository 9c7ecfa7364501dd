// Unique scratch folders, made with the system's mkdtemp.
#pragma once

#include <filesystem>
#include <string_view>

// A new, empty folder "PREFIXxxxxxx" inside the folder, readable by its owner only; empty when
// none could be made.
std::filesystem::path CreateUniqueTempFolder(const std::filesystem::path& folder,
                                             std::string_view prefix);
