// CSiteHistoryRepository: the backup folder as a git repository, so that `git log` and
// `git diff` show any site's history. The one place that speaks to libgit2.
//
//   CSiteHistoryRepository repository;
//   if (!repository.Open(folder, error)) ...;          // created on the first run
//   int made = repository.Commit({"site-a", "site-b"}, message, error);   // 1, 0 or -1
//   repository.Push("origin", error);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct git_repository;
struct SGitFunctions;

class CSiteHistoryRepository {
  public:
    CSiteHistoryRepository();
    ~CSiteHistoryRepository();
    CSiteHistoryRepository(const CSiteHistoryRepository&) = delete;
    CSiteHistoryRepository& operator=(const CSiteHistoryRepository&) = delete;

    // Opens the folder's repository, creating it (with a .gitignore that leaves out the
    // backup's work folder) when the folder holds none. False with a reason (also when libgit2
    // cannot be loaded).
    bool Open(const std::filesystem::path& folder, std::string& error);
    // Stages the files under the given top-level folders (new, changed and removed ones) and
    // commits them with the message, unless the staged tree equals the last commit's. 1
    // committed, 0 nothing to commit, -1 failed (reason in error).
    int Commit(const std::vector<std::string>& folders, const std::string& message,
               std::string& error);
    // Pushes the current branch to the named remote. False with a reason.
    bool Push(const std::string& remote, std::string& error);

  private:
    std::string m_loadError;
    const SGitFunctions* m_pGit;  // nullptr when libgit2 cannot be loaded (m_loadError says why)
    git_repository* m_pRepository = nullptr;
};

// The name of the folder the backup keeps its work files in, inside the backup folder; never
// committed.
inline constexpr const char* kBackupWorkFolder = ".vornex-work";
