/*
 * Resolves libgit2's functions by name at run time into one table, built once per process and
 * handed out by pointer. A failed load is kept as well, so later calls repeat its error without
 * another try.
 */
#include "operations/git_functions.h"

#include "platform/shared_library.h"

namespace {

struct SLoadedGit {
    SGitFunctions functions;
    std::string error;
    bool loaded = false;
};

SLoadedGit LoadGit() {
    SLoadedGit git;
    // libgit2 keeps per-thread state; it stays loaded until the process ends.
    CSharedLibrary library;
    // The local library object ends with this function, while the pointers found through it live
    // on in the static table.
    library.KeepLoaded();
    if (!library.Open(kGitLibraryName, git.error)) return git;
#define VORNEX_GIT_FIND(name)                                        \
    if (!library.Find(#name, git.functions.name, git.error)) {       \
        git.error = std::string(kGitLibraryName) + ": " + git.error; \
        return git;                                                  \
    }
    // Expands to one lookup per listed name; the first one missing returns with loaded still
    // false.
    VORNEX_GIT_FUNCTIONS(VORNEX_GIT_FIND)
#undef VORNEX_GIT_FIND
    git.loaded = true;
    return git;
}

}  // namespace

const SGitFunctions* GitFunctions(std::string& error) {
    static const SLoadedGit git = LoadGit();
    if (git.loaded) return &git.functions;
    error = git.error;
    return nullptr;
}
