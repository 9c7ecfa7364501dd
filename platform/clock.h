// Clock: the local time and every deliberate wait.
//
// Production code takes a Clock& and calls Sleep for the pauses an exchange asks for; tests
// pass a fake clock (tests/support/fake_clock.h) so that those pauses cost nothing and can be
// counted.
#pragma once

#include <chrono>

#include "platform/local_time.h"

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
    // Time since an arbitrary start; only differences mean anything.
    virtual std::chrono::milliseconds Monotonic() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The computer's clock; Sleep really waits.
class RealClock : public Clock {
  public:
    LocalTime Now() override;
    std::chrono::milliseconds Monotonic() override;
    void Sleep(std::chrono::milliseconds duration) override;
};
