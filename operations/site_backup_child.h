// The process that backs up one site of the fleet backup (started by it with an argument
// vector, never a shell): it takes its job from the backup channel, reads the main unit as the
// single-site reads do, with the main unit's connection back handed over the channel by the
// backup's one listener, saves the backup files into the job's output folder and sends its
// result. Each site runs in a process of its own because the phone book banks, the call-history
// table and the data image are process-wide.
//
//   InitialiseDataImage();
//   return RunSiteBackupChild(channelFd, clock, cipher);
#pragma once

#include <string>

#include "link/callback_source.h"

class CCipher;
class Clock;

// The connection back through the channel: Expect tells the backup the main unit's address,
// Take waits for the descriptor the backup passes when that address connects.
class CChannelCallbackSource : public CCallbackSource {
  public:
    explicit CChannelCallbackSource(int channelFd) : m_nChannel(channelFd) {}
    int Expect(const std::string& address) override;
    int Take(CTcpSocket& out, int seconds) override;

  private:
    int m_nChannel;
    std::string m_strAddress;
};

// Runs the job that comes on the channel. 0 once a result was sent (whether the site was read or
// not), 2 when no job came or the result could not be sent.
int RunSiteBackupChild(int channelFd, Clock& clock, CCipher* cipher);
