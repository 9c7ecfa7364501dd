#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/failure_reason.h"
#include "platform/temp_file.h"

CAtomicFile::CAtomicFile(std::filesystem::path target) : m_target(std::move(target)) {}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open() {
    Discard();
    m_failed = false;
    std::filesystem::path folder = m_target.parent_path();
    if (folder.empty()) folder = ".";
    int fd = -1;
    m_temp = CreateUniqueTempFile(folder, m_target.filename().string() + ".", ".part", &fd);
    if (m_temp.empty()) {
        NoteFailure(m_target.string(), errno);
        return false;
    }
    m_file = fdopen(fd, "wb");
    if (m_file == nullptr) {
        close(fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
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
    // A replaced file keeps the permissions of the file it replaces; a new one gets 0666 less
    // the umask, as a plainly created file would.
    struct stat old {};
    if (ok) {
        if (stat(m_target.c_str(), &old) == 0) {
            ok = fchmod(fileno(m_file), old.st_mode & 07777) == 0;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            ok = fchmod(fileno(m_file), 0666 & ~mask) == 0;
        }
    }
    const bool closed = std::fclose(m_file) == 0;
    if (ok && !closed) NoteFailure(m_target.string(), errno);
    ok = closed && ok;
    m_file = nullptr;
    if (ok) {
        ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (!ok) NoteFailure(m_target.string(), errno);
    }
    // A file written whole leaves no failure of an earlier attempt behind.
    if (ok) ClearFailureReason();
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
    }
    m_temp.clear();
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
}
