#include "platform/same_file.h"

namespace {

// The path with a symbolic link at its end followed, also one whose target is not there yet
// (a dangling link is written through); a few links deep at most.
std::filesystem::path FollowedLinks(std::filesystem::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 8 && std::filesystem::is_symlink(path, ec); ++hops) {
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

}  // namespace

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const bool aThere = std::filesystem::exists(a, ec);
    const bool bThere = std::filesystem::exists(b, ec);
    if (aThere && bThere) {
        const bool same = std::filesystem::equivalent(a, b, ec);
        return !ec && same;
    }
    if (aThere != bThere) return false;
    const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(FollowedLinks(a), ec);
    if (ec) return false;
    const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(FollowedLinks(b), ec);
    return !ec && resolvedA == resolvedB;
}
