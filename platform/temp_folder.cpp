/*
 * Has mkdtemp choose the name and create the folder in one step.
 */
#include "platform/temp_folder.h"

#include <stdlib.h>

#include <string>
#include <vector>

std::filesystem::path CreateUniqueTempFolder(const std::filesystem::path& folder,
                                             std::string_view prefix) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return {};
    return std::filesystem::path(buffer.data());
}
