// CShortPauseClock: the computer's clock with every deliberate pause shortened by a divisor, for
// the runs that must keep real processes and real time-outs but not the exchange's seconds of
// pauses (the fleet backup's tests and benchmark).
#pragma once

#include <thread>

#include "platform/clock.h"

class CShortPauseClock : public RealClock {
  public:
    explicit CShortPauseClock(int divisor) : m_divisor(divisor < 1 ? 1 : divisor) {}
    void Sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration / m_divisor);
    }

  private:
    int m_divisor;
};
