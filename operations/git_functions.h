// SGitFunctions: the libgit2 functions the backups' history calls, found in libgit2 when the
// history is first opened, so that the commands that keep no history never load libgit2 and
// the TLS, ssh and Kerberos libraries it brings (most of the program's start-up time).
#pragma once

#include <git2.h>

#include <string>

#define VORNEX_GIT_FUNCTIONS(X) \
    X(git_commit_create)        \
    X(git_commit_free)          \
    X(git_commit_lookup)        \
    X(git_commit_tree_id)       \
    X(git_error_last)           \
    X(git_index_add_all)        \
    X(git_index_free)           \
    X(git_index_update_all)     \
    X(git_index_write)          \
    X(git_index_write_tree)     \
    X(git_libgit2_init)         \
    X(git_libgit2_shutdown)     \
    X(git_oid_equal)            \
    X(git_push_options_init)    \
    X(git_reference_free)       \
    X(git_reference_name)       \
    X(git_reference_name_to_id) \
    X(git_remote_free)          \
    X(git_remote_lookup)        \
    X(git_remote_push)          \
    X(git_repository_free)      \
    X(git_repository_head)      \
    X(git_repository_index)     \
    X(git_repository_init)      \
    X(git_repository_open)      \
    X(git_signature_default)    \
    X(git_signature_free)       \
    X(git_signature_now)        \
    X(git_tree_free)            \
    X(git_tree_lookup)

struct SGitFunctions {
#define VORNEX_GIT_MEMBER(name) decltype(&::name) name = nullptr;
    VORNEX_GIT_FUNCTIONS(VORNEX_GIT_MEMBER)
#undef VORNEX_GIT_MEMBER
};

// The file the dynamic loader finds libgit2 by: the library of the version built against.
inline constexpr const char* kGitLibraryName = "libgit2.so." LIBGIT2_SOVERSION;

// libgit2's functions, loaded on the first call and kept for the rest of the process. nullptr
// when libgit2 cannot be loaded or lacks a function; error then says which and why.
const SGitFunctions* GitFunctions(std::string& error);
