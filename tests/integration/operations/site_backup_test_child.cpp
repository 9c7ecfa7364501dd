// The process of one site of the fleet backup for the tests and the benchmark: the same run as
// "vornex-cli backup-site", with the exchange's deliberate pauses shortened by the divisor given
// as the only argument (the time-outs stay real).
#include <charconv>
#include <cstring>
#include <thread>

#include "interpreter/data_image.h"
#include "operations/backup_run.h"
#include "operations/site_backup_child.h"
#include "platform/clock.h"

namespace {

class CShortPauseClock : public RealClock {
  public:
    explicit CShortPauseClock(int divisor) : m_divisor(divisor) {}
    void Sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration / m_divisor);
    }

  private:
    int m_divisor;
};

}  // namespace

int main(int argc, char** argv) {
    int divisor = 1;
    if (argc == 2) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), divisor);
    InitialiseDataImage();
    CShortPauseClock clock(divisor < 1 ? 1 : divisor);
    return RunSiteBackupChild(kSiteChannelFd, clock, nullptr);
}
