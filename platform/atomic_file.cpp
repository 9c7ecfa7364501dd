#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/chosen_file_check.h"
#include "platform/failure_reason.h"
#include "platform/temp_file.h"

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinksFollowed = 40;

// The file a path leads to once its symbolic links are followed (a dangling link leads to the
// file it would create); empty when the links go round in a loop.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < kMaxLinksFollowed; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) return {};
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return {};
}

}  // namespace

CAtomicFile::CAtomicFile(std::filesystem::path target) : m_target(std::move(target)) {}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open() {
    Discard();
    m_failed = false;
    m_final = FollowLinks(m_target);
    if (m_final.empty()) {
        NoteFailure(m_target.string(), ELOOP);
        return false;
    }
    if (IsOtherThanRegularFile(m_final)) {
        NoteFailureText(m_target.string(), "not a regular file");
        return false;
    }
    std::filesystem::path folder = m_final.parent_path();
    if (folder.empty()) folder = ".";
    int fd = -1;
    // Created as a plain new file would be (0666 less the umask); a replaced file's own
    // permissions are given to it in Commit.
    m_temp = CreateUniqueTempFile(folder, m_final.filename().string() + ".", ".part", &fd, 0666);
    if (m_temp.empty()) {
        NoteFailure(m_target.string(), errno);
        return false;
    }
    m_pending.Watch(m_temp);
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
        m_pending.Release();
        return false;
    }
    return true;
}

bool CAtomicFile::Write(std::string_view bytes) {
    if (m_file == nullptr || m_failed) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        NoteFailure(m_target.string(), errno);
        m_failed = true;
    }
    return !m_failed;
}

bool CAtomicFile::Commit() {
    if (m_file == nullptr) return false;
    bool ok = !m_failed && std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
    if (!ok && !m_failed) NoteFailure(m_target.string(), errno);
    // A replaced file keeps the permissions of the file it replaces; a new one keeps those the
    // temporary file was created with.
    struct stat old {};
    if (ok && stat(m_final.c_str(), &old) == 0) {
        ok = fchmod(fileno(m_file), old.st_mode & 07777) == 0;
    }
    const bool closed = std::fclose(m_file) == 0;
    if (ok && !closed) NoteFailure(m_target.string(), errno);
    ok = closed && ok;
    m_file = nullptr;
    if (ok) {
        ok = std::rename(m_temp.c_str(), m_final.c_str()) == 0;
        if (!ok) NoteFailure(m_target.string(), errno);
    }
    // A file written whole leaves no failure of an earlier attempt behind.
    if (ok) ClearFailureReason();
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
    }
    m_temp.clear();
    m_pending.Release();
    return ok;
}

void CAtomicFile::Discard() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
    m_pending.Release();
}
