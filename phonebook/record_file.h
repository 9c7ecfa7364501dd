// WriteRecordFile and ReadRecordFile: the phone book tables as text files of a 192-byte header
// record and comma-separated lines, at WorkFolder + RecordFileName.
//
//   kind 1  speed-dial table, one line per number 0000-9999 ("sys-tan.txt")
//   kind 2  extension directory, one line per position 101-120, 301-312, 601-604 ("naisen.txt")
//
// Callers outside this module use ReadRecordFileAt and WriteRecordFileAt, which set WorkFolder,
// RecordFileName and MainUnitMode for the call and put MainUnitMode back afterwards. After a
// read, call ResetWorkingBanks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

constexpr int kRecordFileSpeedDial = 1;
constexpr int kRecordFileExtension = 2;
constexpr int kRecordFileFailed = 30;
// The file was read but holds no line of the table (an empty or foreign file): nothing stored.
constexpr int kRecordFileNoEntry = 31;

// The text WriteRecordFile writes: the header record for the time, the column line and the
// table of CommittedBank. Empty for an unknown kind.
std::string FormatRecordFileText(int kind, const LocalTime& time);

// Writes CommittedBank with a header stamped from the clock and g_HeaderAnnotation. The file is
// replaced only once it was written whole; a missing folder is created. 0 when written, 30 when
// the file could not be created or written (the previous file is then left as it was).
int WriteRecordFile(int kind, Clock& clock);
// The same, stamped with the computer's local time.
int WriteRecordFile(int kind);

// Reads the file into CommittedBank. g_HeaderAnnotation becomes the file's annotation (blanks
// when the file has no header record). Afterwards every usage list holds exactly the numbers
// whose stored usage is its usage. 0 when read, 30 when it could not be opened, 31 when it was
// read but stored no entry.
int ReadRecordFile(int kind);

// The hand-off: reads or writes the file `name` in `folder` with MainUnitMode set to `mode` (1 for
// the main unit's speed-dial file, 0 otherwise), and restores MainUnitMode on every path. The
// results are those of ReadRecordFile and WriteRecordFile.
int ReadRecordFileAt(const std::filesystem::path& folder, std::string_view name, int kind,
                     int mode);
int WriteRecordFileAt(const std::filesystem::path& folder, std::string_view name, int kind,
                      int mode, Clock& clock);
