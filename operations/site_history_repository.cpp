/*
 * Keeps the backup folder under version control through a table of libgit2 functions obtained at
 * run time. Open has to succeed before Commit or Push, since both work on the repository handle it
 * stores. Commit goes from working files to index, from index to tree and from tree to commit,
 * stopping early when the tree matches the last one. Objects needed for one call are held in scope
 * guards, so the early returns release them too.
 */
#include "operations/site_history_repository.h"

#include "operations/git_functions.h"
#include "platform/file_bytes.h"

namespace {

// Copies the message at once, because libgit2 owns it and a later call may replace it. Call this
// directly after the failing function.
std::string LastError(const SGitFunctions& git, std::string_view what) {
    const git_error* error = git.git_error_last();
    std::string text(what);
    text += ": ";
    text += error != nullptr && error->message != nullptr ? error->message : "unknown error";
    return text;
}

// A libgit2 object freed by its own function when the scope ends.
template <typename T>
struct CGitHandle {
    // The free function is passed in because it comes from the run-time function table. The
    // address of handle serves as the output argument of libgit2 calls; if the call fails and
    // leaves it null, nothing is freed.
    explicit CGitHandle(void (*free)(T*)) : m_free(free) {}
    ~CGitHandle() {
        if (handle != nullptr) m_free(handle);
    }
    // A copy would free the same object twice.
    CGitHandle(const CGitHandle&) = delete;
    CGitHandle& operator=(const CGitHandle&) = delete;

    T* handle = nullptr;

  private:
    void (*m_free)(T*);
};

}  // namespace

// GitFunctions writes its reason into m_loadError, so that member must stay declared before
// m_pGit: members are constructed in order of declaration.
CSiteHistoryRepository::CSiteHistoryRepository() : m_pGit(GitFunctions(m_loadError)) {
    if (m_pGit != nullptr) m_pGit->git_libgit2_init();
}

CSiteHistoryRepository::~CSiteHistoryRepository() {
    if (m_pGit == nullptr) return;
    // The repository has to be freed before the shutdown that balances the constructor's init.
    if (m_pRepository != nullptr) m_pGit->git_repository_free(m_pRepository);
    m_pGit->git_libgit2_shutdown();
}

bool CSiteHistoryRepository::Open(const std::filesystem::path& folder, std::string& error) {
    if (m_pGit == nullptr) {
        error = m_loadError;
        return false;
    }
    const SGitFunctions& git = *m_pGit;
    const std::string path = folder.string();
    std::error_code ec;
    if (std::filesystem::exists(folder / ".git", ec)) {
        if (git.git_repository_open(&m_pRepository, path.c_str()) != 0) {
            error = LastError(git, path);
            return false;
        }
        return true;
    }
    if (git.git_repository_init(&m_pRepository, path.c_str(), 0) != 0) {
        error = LastError(git, path);
        return false;
    }
    // The leading slash ties the pattern to the top of the repository, and the trailing one makes
    // it match a folder only.
    const std::string ignore = std::string("/") + kBackupWorkFolder + "/\n";
    if (!WriteWholeFile(folder / ".gitignore", ignore)) {
        error = (folder / ".gitignore").string() + ": cannot be written";
        return false;
    }
    return true;
}

int CSiteHistoryRepository::Commit(const std::vector<std::string>& folders,
                                   const std::string& message, std::string& error) {
    if (m_pRepository == nullptr) return -1;
    const SGitFunctions& git = *m_pGit;
    CGitHandle<git_index> index(git.git_index_free);
    if (git.git_repository_index(&index.handle, m_pRepository) != 0) {
        error = LastError(git, "index");
        return -1;
    }
    std::vector<std::string> patterns{".gitignore"};
    for (const std::string& folder : folders) patterns.push_back(folder + "/*");
    std::vector<char*> pointers;
    // Pointers are taken only once the list is complete: a later push_back could move the strings
    // and leave them dangling. Both vectors must outlive the index calls that use pathspec.
    for (std::string& pattern : patterns) pointers.push_back(pattern.data());
    git_strarray pathspec{pointers.data(), pointers.size()};
    // Pathspecs are patterns; the site names (letters, digits, '.', '_', '-') hold none.
    if (git.git_index_add_all(index.handle, &pathspec, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr) !=
            0 ||
        git.git_index_update_all(index.handle, &pathspec, nullptr, nullptr) != 0 ||
        git.git_index_write(index.handle) != 0) {
        error = LastError(git, "index");
        return -1;
    }
    git_oid tree{};
    if (git.git_index_write_tree(&tree, index.handle) != 0) {
        error = LastError(git, "tree");
        return -1;
    }
    CGitHandle<git_commit> parent(git.git_commit_free);
    git_oid head{};
    // In a new repository HEAD names a branch without commits, so this lookup fails and the commit
    // below is made without a parent.
    const bool hasHead = git.git_reference_name_to_id(&head, m_pRepository, "HEAD") == 0;
    if (hasHead) {
        if (git.git_commit_lookup(&parent.handle, m_pRepository, &head) != 0) {
            error = LastError(git, "HEAD");
            return -1;
        }
        // Trees with equal ids have equal content, so this avoids an empty commit when no staged
        // file changed.
        if (git.git_oid_equal(git.git_commit_tree_id(parent.handle), &tree)) return 0;
    }
    CGitHandle<git_tree> treeObject(git.git_tree_free);
    CGitHandle<git_signature> signature(git.git_signature_free);
    if (git.git_tree_lookup(&treeObject.handle, m_pRepository, &tree) != 0) {
        error = LastError(git, "tree");
        return -1;
    }
    // The default signature needs a user name and email in the git configuration; without them the
    // fixed one is used.
    if (git.git_signature_default(&signature.handle, m_pRepository) != 0 &&
        git.git_signature_now(&signature.handle, "vornex backup", "vornex-backup@localhost") != 0) {
        error = LastError(git, "signature");
        return -1;
    }
    // Without a HEAD the entry is null, and the parent count of 0 below keeps it from being read.
    const git_commit* parents[1] = {parent.handle};
    git_oid commit{};
    if (git.git_commit_create(&commit, m_pRepository, "HEAD", signature.handle, signature.handle,
                              nullptr, message.c_str(), treeObject.handle, hasHead ? 1 : 0,
                              parents) != 0) {
        error = LastError(git, "commit");
        return -1;
    }
    return 1;
}

bool CSiteHistoryRepository::Push(const std::string& remote, std::string& error) {
    if (m_pRepository == nullptr) return false;
    const SGitFunctions& git = *m_pGit;
    CGitHandle<git_reference> head(git.git_reference_free);
    if (git.git_repository_head(&head.handle, m_pRepository) != 0) {
        error = LastError(git, "HEAD");
        return false;
    }
    CGitHandle<git_remote> target(git.git_remote_free);
    if (git.git_remote_lookup(&target.handle, m_pRepository, remote.c_str()) != 0) {
        error = LastError(git, remote);
        return false;
    }
    // The full reference name is used on both sides, for example
    // "refs/heads/main:refs/heads/main". With no leading '+', the push is not forced.
    const std::string branch = git.git_reference_name(head.handle);
    std::string refspec = branch;
    refspec += ':';
    refspec += branch;
    // Points into refspec, which must stay unchanged until the push returns.
    char* spec = refspec.data();
    git_strarray refspecs{&spec, 1};
    git_push_options options;
    git.git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    if (git.git_remote_push(target.handle, &refspecs, &options) != 0) {
        error = LastError(git, remote);
        return false;
    }
    return true;
}
