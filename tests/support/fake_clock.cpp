/*
 * Keeps two independent times behind one mutex: local time, changed only by SetNow, and monotonic
 * time, advanced only by Sleep, which returns without waiting.
 */
#include "support/fake_clock.h"

FakeClock::FakeClock(LocalTime now) : m_now(now) {}

LocalTime FakeClock::Now() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::chrono::milliseconds FakeClock::Monotonic() {
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

void FakeClock::Sleep(std::chrono::milliseconds duration) {
    // One lock covers all four updates, so no reader sees a pause half recorded.
    std::lock_guard lock(m_mutex);
    m_monotonic += duration;
    m_slept += duration;
    ++m_sleeps;
    m_sleepList.push_back(duration);
}

void FakeClock::SetNow(LocalTime now) {
    std::lock_guard lock(m_mutex);
    m_now = now;
}

std::chrono::milliseconds FakeClock::TotalSlept() {
    std::lock_guard lock(m_mutex);
    return m_slept;
}

int FakeClock::SleepCount() {
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

std::vector<std::chrono::milliseconds> FakeClock::Sleeps() {
    // Returns a copy, which later pauses cannot change.
    std::lock_guard lock(m_mutex);
    return m_sleepList;
}
