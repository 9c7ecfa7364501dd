#include "platform/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <vector>

std::filesystem::path CreateUniqueTempFile(const std::filesystem::path& folder,
                                           const std::string& prefix, const std::string& suffix,
                                           int* fd) {
    std::string pattern = (folder / (prefix + "XXXXXX" + suffix)).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int handle = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (handle < 0) return {};
    if (fd != nullptr) {
        *fd = handle;
    } else {
        close(handle);
    }
    return std::filesystem::path(name.data());
}
