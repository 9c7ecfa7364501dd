/*
 * Checks a fake clock whose Sleep moves its own monotonic time instead of waiting, then a real
 * clock against bounds loose enough for a live reading.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

TEST(FakeClock, SleepAdvancesMonotonicTimeWithoutWaiting) {
    FakeClock clock(LocalTime{2026, 1, 2, 3, 4, 5});
    auto start = clock.Monotonic();
    clock.Sleep(std::chrono::milliseconds(1000));
    clock.Sleep(std::chrono::milliseconds(50));
    // Equality can be exact because only the two sleeps move this time: 1000 + 50 = 1050 ms.
    EXPECT_EQ(clock.Monotonic() - start, std::chrono::milliseconds(1050));
    EXPECT_EQ(clock.TotalSlept(), std::chrono::milliseconds(1050));
    EXPECT_EQ(clock.SleepCount(), 2);
    EXPECT_EQ(clock.Now().year, 2026);
    clock.SetNow(LocalTime{2030, 6, 7, 8, 9, 10});
    EXPECT_EQ(clock.Now().minute, 9);
}

TEST(RealClock, NowIsAPlausibleLocalTime) {
    RealClock clock;
    LocalTime now = clock.Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    auto before = clock.Monotonic();
    clock.Sleep(std::chrono::milliseconds(2));
    // Only a lower bound, since a real sleep may overrun.
    EXPECT_GE(clock.Monotonic() - before, std::chrono::milliseconds(2));
}
