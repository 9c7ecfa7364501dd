#include "support/free_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

// Below the system's ephemeral range (32768 and up on Linux), above the usual services.
constexpr int kFirstPort = 20000;
constexpr int kPortCount = 12000;

// Without SO_REUSEADDR, so that a port still in TIME_WAIT counts as taken.
bool BindsOnLoopback(int port) {
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool bound = bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(handle);
    return bound;
}

// A reservation is a file made exclusively; it lapses after kLease, long after the test that made
// it has bound its port. No descriptor stays open (tests count their descriptors).
constexpr auto kLease = std::chrono::minutes(10);

bool Reserve(const std::filesystem::path& folder, int port) {
    const std::filesystem::path path = folder / (std::to_string(port) + ".reserved");
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        std::error_code ec;
        const auto written = std::filesystem::last_write_time(path, ec);
        if (ec || std::filesystem::file_time_type::clock::now() - written < kLease) return false;
        std::filesystem::remove(path, ec);
    }
    return false;
}

}  // namespace

int FreePort() {
    static std::mutex mutex;
    static int next = static_cast<int>(getpid() * 7919L % kPortCount);
    std::lock_guard lock(mutex);
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ec) / "vornex-test-ports";
    std::filesystem::create_directories(folder, ec);
    for (int tries = 0; tries < kPortCount; ++tries) {
        const int port = kFirstPort + next;
        next = (next + 1) % kPortCount;
        if (!BindsOnLoopback(port)) continue;
        if (!Reserve(folder, port)) continue;
        // Bound by someone else between the two checks? Then look further.
        if (BindsOnLoopback(port)) return port;
    }
    return 0;
}
