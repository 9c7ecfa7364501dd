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
    std::lock_guard lock(m_mutex);
    return m_sleepList;
}
