// The call-history table as the text `vornex-cli history-dump` prints: one CP932 line per
// record with a non-zero item number, the 16 columns the CSV save writes, separated by TAB,
// each line ending in LF.
#pragma once

#include <string>

std::string FormatCallHistoryDump();
