// Writing a read snapshot back: its phone book work files loaded into CommittedBank as the
// phone book read loads them, ready for the write operation.
#pragma once

#include <string>

#include "operations/read_snapshots.h"

// Loads the snapshot's sys-tan.txt (when speedDial) and naisen.txt (when extension) into
// CommittedBank with the read's rules, then ResetWorkingBanks. An empty text on success, else
// why nothing was loaded (a call-history snapshot, a missing file, a file without table lines);
// the model is then as it was.
std::string LoadSnapshotPhoneBook(const ReadSnapshot& snapshot, bool speedDial, bool extension);
