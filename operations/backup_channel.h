// The control channel between the fleet backup and the process that backs up one site: a
// packet socket pair (message boundaries kept) that carries the site's job down, the address the
// site's transfer waits for and its result up, and the main unit's connection back down as a
// passed descriptor.
#pragma once

#include <string>
#include <string_view>

// Largest packet on the channel.
constexpr std::size_t kMaxChannelPacket = 16 * 1024;

// Creates the socket pair (close-on-exec both ends). False when the system refuses.
bool CreateBackupChannel(int (&ends)[2]);
// Sends one packet, with the descriptor passed along when passFd is not -1. False on failure.
bool SendChannelPacket(int fd, std::string_view bytes, int passFd = -1);
// Waits up to timeoutMs (negative: no limit) for one packet. 1 with the packet (and a passed
// descriptor in *passedFd, else -1 there), 0 when the other end closed, -1 on time-out or error.
int ReceiveChannelPacket(int fd, std::string& bytes, int* passedFd, int timeoutMs);
