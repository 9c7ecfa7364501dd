/*
 * Serves time from the system; intervals use the steady clock, which setting the date does not
 * move, and a zero or negative wait returns at once.
 */
#include "platform/clock.h"

#include <thread>

LocalTime RealClock::Now() { return CurrentLocalTime(); }

std::chrono::milliseconds RealClock::Monotonic() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void RealClock::Sleep(std::chrono::milliseconds duration) {
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}
