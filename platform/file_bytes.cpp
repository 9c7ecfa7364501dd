#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/atomic_file.h"

namespace {

// Closes the descriptor when the read or write ends, keeping the errno of a failure that came
// before.
class CDescriptor {
  public:
    explicit CDescriptor(int fd) : m_fd(fd) {}
    ~CDescriptor() {
        if (m_fd < 0) return;
        const int saved = errno;
        close(m_fd);
        errno = saved;
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    CDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return std::nullopt;
    // The size the file has now sizes the buffer in one go; a file that grows meanwhile is read
    // on to its end all the same.
    struct stat info {};
    std::string bytes;
    if (fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    } else {
        bytes.resize(4096);
    }
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = read(fd.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

bool WriteScratchFile(const std::filesystem::path& path, std::string_view bytes) {
    CDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() < 0) return false;
    while (!bytes.empty()) {
        const ssize_t written = write(fd.Get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    CAtomicFile file(path);
    return file.Open() && file.Write(bytes) && file.Commit();
}
