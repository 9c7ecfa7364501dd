#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/temp_folder.h"

namespace {

// Six characters for the free part of a name.
std::string RandomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string letters(6, ' ');
    for (char& c : letters) c = kLetters[pick(generator)];
    return letters;
}

// The folder of ToolTempFolder, removed when the process ends.
class CToolTempFolder {
  public:
    CToolTempFolder() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        m_path = CreateUniqueTempFolder(base, "vornex-");
    }
    ~CToolTempFolder() {
        // A forked child that ends normally must not take its parent's folder away.
        std::error_code ec;
        if (!m_path.empty() && getpid() == m_owner) std::filesystem::remove_all(m_path, ec);
    }
    CToolTempFolder(const CToolTempFolder&) = delete;
    CToolTempFolder& operator=(const CToolTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
    pid_t m_owner = getpid();
};

}  // namespace

std::filesystem::path CreateUniqueTempFile(const std::filesystem::path& folder,
                                           const std::string& prefix, const std::string& suffix,
                                           int* fd, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path path = folder / (prefix + RandomLetters() + suffix);
        // The mode passes the umask as any created file's does; O_EXCL makes the name ours.
        int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (fd != nullptr) {
            *fd = handle;
        } else {
            close(handle);
        }
        return path;
    }
    return {};
}

const std::filesystem::path& ToolTempFolder() {
    static const CToolTempFolder folder;
    return folder.Path();
}
