// The records of a call-history file for the archive: a call-history CSV file or the main unit's
// naityaklog.txt, every record line of it, also beyond the table's 1,000 records.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "callhistory/call_history_record.h"

// The records of the file's text: every line after a header record (a first line that begins
// with "2") whose item number is not 0 (the column line has none), in the order of the file.
std::vector<CallHistoryRecord> CallHistoryRecordsOfText(std::string_view text);

// The same for a file; false with a message naming the file when it cannot be read.
bool ReadCallHistoryFileRecords(const std::filesystem::path& file,
                                std::vector<CallHistoryRecord>& records, std::string& error);
