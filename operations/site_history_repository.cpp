#include "operations/site_history_repository.h"

#include <git2.h>

#include "platform/file_bytes.h"

namespace {

std::string LastError(std::string_view what) {
    const git_error* error = git_error_last();
    std::string text(what);
    text += ": ";
    text += error != nullptr && error->message != nullptr ? error->message : "unknown error";
    return text;
}

template <typename T, void (*Free)(T*)>
struct CGitHandle {
    T* handle = nullptr;
    ~CGitHandle() {
        if (handle != nullptr) Free(handle);
    }
};

}  // namespace

CSiteHistoryRepository::CSiteHistoryRepository() { git_libgit2_init(); }

CSiteHistoryRepository::~CSiteHistoryRepository() {
    if (m_pRepository != nullptr) git_repository_free(m_pRepository);
    git_libgit2_shutdown();
}

bool CSiteHistoryRepository::Open(const std::filesystem::path& folder, std::string& error) {
    const std::string path = folder.string();
    std::error_code ec;
    if (std::filesystem::exists(folder / ".git", ec)) {
        if (git_repository_open(&m_pRepository, path.c_str()) != 0) {
            error = LastError(path);
            return false;
        }
        return true;
    }
    if (git_repository_init(&m_pRepository, path.c_str(), 0) != 0) {
        error = LastError(path);
        return false;
    }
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
    CGitHandle<git_index, git_index_free> index;
    if (git_repository_index(&index.handle, m_pRepository) != 0) {
        error = LastError("index");
        return -1;
    }
    std::vector<std::string> patterns{".gitignore"};
    for (const std::string& folder : folders) patterns.push_back(folder + "/*");
    std::vector<char*> pointers;
    for (std::string& pattern : patterns) pointers.push_back(pattern.data());
    git_strarray pathspec{pointers.data(), pointers.size()};
    // Pathspecs are patterns; the site names (letters, digits, '.', '_', '-') hold none.
    if (git_index_add_all(index.handle, &pathspec, GIT_INDEX_ADD_DEFAULT, nullptr, nullptr) != 0 ||
        git_index_update_all(index.handle, &pathspec, nullptr, nullptr) != 0 ||
        git_index_write(index.handle) != 0) {
        error = LastError("index");
        return -1;
    }
    git_oid tree{};
    if (git_index_write_tree(&tree, index.handle) != 0) {
        error = LastError("tree");
        return -1;
    }
    CGitHandle<git_commit, git_commit_free> parent;
    git_oid head{};
    const bool hasHead = git_reference_name_to_id(&head, m_pRepository, "HEAD") == 0;
    if (hasHead) {
        if (git_commit_lookup(&parent.handle, m_pRepository, &head) != 0) {
            error = LastError("HEAD");
            return -1;
        }
        if (git_oid_equal(git_commit_tree_id(parent.handle), &tree)) return 0;
    }
    CGitHandle<git_tree, git_tree_free> treeObject;
    CGitHandle<git_signature, git_signature_free> signature;
    if (git_tree_lookup(&treeObject.handle, m_pRepository, &tree) != 0) {
        error = LastError("tree");
        return -1;
    }
    if (git_signature_default(&signature.handle, m_pRepository) != 0 &&
        git_signature_now(&signature.handle, "vornex backup", "vornex-backup@localhost") != 0) {
        error = LastError("signature");
        return -1;
    }
    const git_commit* parents[1] = {parent.handle};
    git_oid commit{};
    if (git_commit_create(&commit, m_pRepository, "HEAD", signature.handle, signature.handle,
                          nullptr, message.c_str(), treeObject.handle, hasHead ? 1 : 0,
                          parents) != 0) {
        error = LastError("commit");
        return -1;
    }
    return 1;
}

bool CSiteHistoryRepository::Push(const std::string& remote, std::string& error) {
    if (m_pRepository == nullptr) return false;
    CGitHandle<git_reference, git_reference_free> head;
    if (git_repository_head(&head.handle, m_pRepository) != 0) {
        error = LastError("HEAD");
        return false;
    }
    CGitHandle<git_remote, git_remote_free> target;
    if (git_remote_lookup(&target.handle, m_pRepository, remote.c_str()) != 0) {
        error = LastError(remote);
        return false;
    }
    const std::string branch = git_reference_name(head.handle);
    std::string refspec = branch;
    refspec += ':';
    refspec += branch;
    char* spec = refspec.data();
    git_strarray refspecs{&spec, 1};
    git_push_options options;
    git_push_options_init(&options, GIT_PUSH_OPTIONS_VERSION);
    if (git_remote_push(target.handle, &refspecs, &options) != 0) {
        error = LastError(remote);
        return false;
    }
    return true;
}
