// One session of the simulated main unit: one connection of the tool, from the connection.xml
// request to the end of the transfer.
//
// Read the plain connection.xml request and its CryptoKey, answer with the device data
// (enciphered from here on), connect back to the tool's address on the callback port, fetch
// file_list.xml (first without credentials, then with Basic credentials), then either serve the
// listed downloads (401 to a request without credentials, the document to the authorised one) or
// fetch every listed upload and store it into the data folder. Faults from the options make it
// misbehave on purpose. Every wait for the tool is bounded by options.waitSeconds; the sim's Stop
// ends a running session at once (it shuts down the sockets the session registered).
#pragma once

#include "link/tcp_socket.h"
#include "sim/main_unit_sim.h"

// Runs one session on an accepted connection of the tool and returns what it did. The connection
// back to the tool is closed when it returns; the accepted connection is left to the caller.
SimSessionReport RunSimSession(CMainUnitSim& sim, CTcpSocket& connection);
