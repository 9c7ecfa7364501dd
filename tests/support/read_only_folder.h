// Makes a folder read-only for as long as the object lives, so that a test can show what an
// operation does there: by the folder's mode, and, for root (whom modes do not stop), by the
// file system's immutable flag. Active() is false when neither works here.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::filesystem::path path) : m_path(std::move(path)) {
        chmod(m_path.c_str(), 0555);
        if (CanCreateIn()) SetImmutable(true);
        m_active = !CanCreateIn();
    }
    ~ReadOnlyFolder() {
        if (m_immutable) SetImmutable(false);
        chmod(m_path.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Active() const { return m_active; }

  private:
    bool CanCreateIn() const {
        const std::filesystem::path probe = m_path / ".probe";
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        close(fd);
        unlink(probe.c_str());
        return true;
    }

    void SetImmutable(bool on) {
        int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) m_immutable = on;
        }
        close(fd);
    }

    std::filesystem::path m_path;
    bool m_active = false;
    bool m_immutable = false;
};
