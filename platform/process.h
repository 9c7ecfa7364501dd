// Starting helper programs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// Starts the program arguments[0] with the given argument vector; no shell is involved, so no
// argument is ever interpreted as anything but itself. A name without a slash is looked up in
// PATH and then in /usr/sbin and /sbin. The program's standard input and output go to
// /dev/null. It is not waited for, and no zombie is left behind: the program runs as a
// grandchild that the system reaps.
// True when the program was found and its exec succeeded; false otherwise, also when the system
// refused to run it (callers for which the helper is optional treat that as no error).
bool StartHelperProgram(const std::vector<std::string>& arguments);

// A helper program watched for a while after its start, to learn whether it failed at once (an
// opener that exits non-zero because it finds nothing to open). The watching process ends by
// itself after the watch's time; destroying the watch ends it sooner. Poll never blocks.
class CHelperWatch {
  public:
    enum class Outcome {
        Watching,   // no word yet
        Running,    // still running when the watch ended: taken as started well
        Succeeded,  // ended with status 0
        Failed,     // ended with another status or by a signal
    };

    CHelperWatch(pid_t watcher, int outcomeFd);
    ~CHelperWatch();
    CHelperWatch(const CHelperWatch&) = delete;
    CHelperWatch& operator=(const CHelperWatch&) = delete;

    Outcome Poll();

  private:
    void Reap();

    pid_t m_watcher;
    int m_nOutcomeFd;
    Outcome m_outcome = Outcome::Watching;
};

// Starts the program as StartHelperProgram does and watches it for up to the seconds given;
// null when it could not be started.
std::unique_ptr<CHelperWatch> StartWatchedHelperProgram(const std::vector<std::string>& arguments,
                                                        int seconds);
