// FakeClock: the Clock of tests and benchmarks; Sleep costs nothing and is counted.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/clock.h"

// A clock for tests: Now is what the test set, Sleep advances the monotonic time at once and
// adds to the total slept. Safe to use from several threads.
class FakeClock : public Clock {
  public:
    explicit FakeClock(LocalTime now = LocalTime{2026, 12, 14, 9, 30, 0});
    LocalTime Now() override;
    std::chrono::milliseconds Monotonic() override;
    void Sleep(std::chrono::milliseconds duration) override;

    void SetNow(LocalTime now);
    std::chrono::milliseconds TotalSlept();
    int SleepCount();
    // Every pause asked for, in order.
    std::vector<std::chrono::milliseconds> Sleeps();

  private:
    std::mutex m_mutex;
    LocalTime m_now;
    std::chrono::milliseconds m_monotonic{0};
    std::chrono::milliseconds m_slept{0};
    int m_sleeps = 0;
    std::vector<std::chrono::milliseconds> m_sleepList;
};
