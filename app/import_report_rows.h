// What the desktop's 取り込み shows of a read file and of its plan, in Japanese: the rows of the
// report (one an entry, or one a refused record), the summary line above them, what the file
// was found to hold, and why a file cannot be imported. Built from the plan's values, never
// from the command line's English report.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "contacts/contact_import.h"

// What becomes of a row, in the order a sort by result gives.
enum class ImportRowResult { Stored, Updated, Skipped, Refused, NoRoom };

struct ImportReportRow {
    int Record = 0;  // the contact's place in the file, from 1
    ImportRowResult Result = ImportRowResult::Stored;
    std::string Name;  // the columns, UTF-8 as shown
    std::string Phone;
    std::string ResultText;  // refused and skipped rows marked (×, －)
    std::string SpeedDial;   // only where the entry will be stored
    std::string Reason;
};

std::vector<ImportReportRow> ImportReportRows(const ImportPlan& plan);

// "登録すると 3 件を登録します（重複 1 件・登録不可 1 件）", "空きが 1 件足りないため…".
std::string ImportSummaryLine(const ImportPlan& plan);

// "連絡先 120 件（電話番号あり 118 件）".
std::string ImportFoundText(const AddressBook& book);

// Why the file chosen cannot be imported, for the message box before the chooser opens again;
// empty for a problem the import dialog shows itself (None, TooFewNumbers).
std::string ImportProblemMessage(ImportProblem problem, const std::filesystem::path& file);

// After 登録: how many entries were stored and where, and that they are in the tool until the
// phone book is saved or written.
std::string ImportStoredMessage(const ImportPlan& plan);
