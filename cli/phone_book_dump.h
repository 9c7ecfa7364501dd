// The phone book tables of CommittedBank as the text `vornex-cli dump` prints: CP932 lines,
// fields separated by TAB, each line ending in LF.
#pragma once

#include <string>

// One line per speed-dial number 0000-9999 whose phone number, name or reading is not empty:
// number, phone number, name, reading, usage, group, trunk group digit, as GetSpeedDial
// returns them.
std::string FormatSpeedDialDump();

// One line per position 101-120, 301-312, 601-604: position, extension number, name, reading.
std::string FormatExtensionDump();
