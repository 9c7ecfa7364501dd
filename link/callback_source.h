// CCallbackSource: where a transfer of CMainUnitLink gets the main unit's connection back when
// the link does not listen on the listen port itself (the fleet backup: one listener for many
// transfers, each handed the connection from its own main unit's address).
#pragma once

#include <string>

#include "link/tcp_socket.h"

class CCallbackSource {
  public:
    virtual ~CCallbackSource() = default;
    // The transfer now waits for a connection from the address (dotted IPv4). 1, or 0 when the
    // source cannot serve it (the transfer then fails as a failed listen does).
    virtual int Expect(const std::string& address) = 0;
    // Hands the expected connection to the idle socket out within the seconds. 1, or 0 when none
    // came; the expectation ends either way.
    virtual int Take(CTcpSocket& out, int seconds) = 0;
};
