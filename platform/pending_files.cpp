#include "platform/pending_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Enough places for the files one operation writes at once.
constexpr std::size_t kPlaces = 16;

enum PlaceState : int { kFree = 0, kFilling = 1, kWatched = 2 };

// A fixed table, so that the signal handler reads it without taking a lock or allocating: a
// place is claimed, its path written, and only then marked watched.
struct Place {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);

std::array<Place, kPlaces> g_places;

extern "C" void RemovePendingFilesAndEnd(int signalNumber) {
    const int savedErrno = errno;
    RemovePendingFiles();
    // The signal's default action ends the process as it would have without this handler.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    errno = savedErrno;
}

}  // namespace

void CPendingFile::Watch(const std::filesystem::path& path) {
    Release();
    const std::string& text = path.native();
    if (text.empty() || text.size() >= PATH_MAX) return;
    for (std::size_t i = 0; i < g_places.size(); ++i) {
        int expected = kFree;
        if (!g_places[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_places[i].path, text.c_str(), text.size() + 1);
        g_places[i].state.store(kWatched, std::memory_order_release);
        m_slot = static_cast<int>(i);
        return;
    }
}

void CPendingFile::Release() {
    if (m_slot < 0) return;
    g_places[static_cast<std::size_t>(m_slot)].state.store(kFree, std::memory_order_release);
    m_slot = -1;
}

void RemovePendingFiles() noexcept {
    for (Place& place : g_places) {
        if (place.state.load(std::memory_order_acquire) == kWatched) unlink(place.path);
    }
}

void RemovePendingFilesOnSignals() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0) continue;
        // A signal the program was started with ignored (nohup) stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction removal {};
        removal.sa_handler = RemovePendingFilesAndEnd;
        sigemptyset(&removal.sa_mask);
        sigaction(signalNumber, &removal, nullptr);
    }
}
