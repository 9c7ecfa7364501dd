// vornex-cli snapshots: the read snapshots kept under a folder, newest first.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// True for "snapshots".
bool IsSnapshotsCommand(const std::string& name);

// Runs "snapshots [--folder DIR]" (the arguments after the command name). One line a snapshot
// on `out`: name, time, host, device type, firmware version, contents, purpose, separated by
// TABs. 0, or 1 after a message on `err`.
int RunSnapshotsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err);
