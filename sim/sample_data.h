// Sample data for the simulated main unit: a speed-dial table, the extension directory and a
// call history, as the tool's work files (header record, column line, CP932 lines with CR LF).
//
// The content is fixed (the same every time), so tests can rely on it: 300 speed-dial entries
// (0000-0249, 0500-0529, 5000-5009, 9500-9509) with Japanese names (some with ① and ㈱),
// half-width katakana readings and usages 1, 2 and 101-120; the 36 extensions; 120 call-history
// records.
#pragma once

#include <filesystem>
#include <string>

#include "platform/local_time.h"

constexpr int kSampleSpeedDialEntries = 300;
constexpr int kSampleCallHistoryRecords = 120;

// The speed-dial work file: every number 0000-9999, the empty ones as "NNNN,,,,0,01,0".
std::string BuildSampleSpeedDialFile(const LocalTime& time);
// The extension work file: positions 101-120, 301-312 and 601-604.
std::string BuildSampleExtensionFile(const LocalTime& time);
// The call-history work file: 120 records.
std::string BuildSampleCallHistoryFile(const LocalTime& time);

// Creates the folder when missing and writes each of sys-tan.txt, naisen.txt and
// naityaklog.txt that is missing or empty. False when a folder or file cannot be written.
bool EnsureSampleData(const std::filesystem::path& folder, const LocalTime& time);
