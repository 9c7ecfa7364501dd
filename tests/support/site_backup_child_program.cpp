// The process of one site of the fleet backup for the tests and the benchmark
// (site_backup_child_program): the same run as "vornex-cli backup-site", with the exchange's
// deliberate pauses shortened by the divisor given as the only argument (the time-outs stay
// real).
#include <charconv>
#include <cstring>

#include "interpreter/data_image.h"
#include "operations/backup_run.h"
#include "operations/site_backup_child.h"
#include "support/short_pause_clock.h"

int main(int argc, char** argv) {
    int divisor = 1;
    if (argc == 2) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), divisor);
    InitialiseDataImage();
    CShortPauseClock clock(divisor);
    return RunSiteBackupChild(kSiteChannelFd, clock, nullptr);
}
