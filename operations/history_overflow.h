// How many records of a call-history file (naityaklog.txt, or a call-history CSV file) do not
// fit the call-history table of kCallHistoryCapacity records, so that the user can be told.
#pragma once

#include <filesystem>
#include <string>

// Records are the non-empty lines after the header record (a first line that begins with "2")
// and the column line. The records beyond the table's capacity; 0 when all fit or the file
// cannot be read.
int CallHistoryRecordsLeftOut(const std::filesystem::path& path);

// "PATH: N records; the table holds 1000, the last M were left out", or empty when all fit.
std::string CallHistoryLeftOutNote(const std::filesystem::path& path);
