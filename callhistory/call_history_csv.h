// The call-history CSV files the user saves and loads from the call-history menu, once the file
// has been chosen. CP932 text, CR LF line ends: the header record, the column line, then one
// line per record from slot 0 up to the first empty slot.
//
// Messages go to the UiPort (owned by the given window); the wait cursor is on while the file is
// handled and off again before any message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "callhistory/call_history_record.h"
#include "phonebook/header_record.h"
#include "platform/chosen_file_check.h"
#include "platform/clock.h"
#include "platform/ui_port.h"

// The bytes of a call-history CSV file of the records: the header record with the time and the
// annotation, the column line, one line per record (CR LF line ends).
std::string FormatCallHistoryCsv(const std::vector<CallHistoryRecord>& records,
                                 const LocalTime& time, const HeaderAnnotation& annotation);

// The column line of the file (CP932), without a line end.
std::string CallHistoryCsvColumnLine();

// Writes the table to the file, replacing it only once everything was written: the header
// record with the clock's local time and the current annotation, the column line, the records.
// 1 saved; 0 after "ファイルデータ保存エラー発生", the earlier file left as it was.
int SaveCallHistoryCsv(const std::filesystem::path& path, UiPort& ui, Clock& clock,
                       WindowHandle owner = 0);

// Empties the table and fills it from the file: at most 1002 lines (header record, column line
// and 1000 records); a first line that begins with "2" is a header record whose annotation
// replaces the current one, every other line goes through ParseCallHistoryLine. 1 loaded; 0
// after "ファイルがありません" (the file cannot be opened; the table stays empty) or
// "ファイルデータ取得エラー発生" (a read error; the table holds what was read before it).
int LoadCallHistoryCsv(const std::filesystem::path& path, UiPort& ui, WindowHandle owner = 0);
