// The one pass of a load over a phone book file: the table lines the load stores, and beside
// them everything the load would refuse or change, line by line (the same line parse, and the
// same put rules into a scratch bank of its own). A check is that pass without storing.
//
//   LoadCheckResult result = CheckLocalFile("book.dat3", kLocalFileSpeedDial);
//   if (!result.readable) ... result.failure;  else for (finding : result.findings) ...
//
// No bank, usage list or HeaderAnnotation of the tool is changed by a check or a pass.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/header_record.h"
#include "phonebook/local_file_text.h"
#include "phonebook/record_parse.h"

// One thing the load would refuse or change.
struct LoadFinding {
    int line = 0;      // line of the file, counted from 1; 0 for the file as a whole
    int number = -1;   // speed-dial number or position of the line; -1 when it has none
    std::string text;  // what happens, in Japanese (UTF-8)
};

struct LoadCheckResult {
    bool readable = false;
    // Why the file cannot be read (UTF-8), when it cannot.
    std::string failure;
    std::vector<LoadFinding> findings;
    // Lines of the table that the load would store.
    int storedLines = 0;
    // Lines of the table that the load would store with a change, or not store at all.
    int affectedLines = 0;
};

// A load's pass over record-file text: what the load stores and what the check finds.
struct LoadPass {
    LoadCheckResult check;
    // The annotation of the header record; blanks when the text has none.
    HeaderAnnotation annotation = HeaderAnnotation::Blank();
    // The table lines the load puts, in the order of the text (StoreSpeedDialLines or
    // StoreExtensionLines).
    std::vector<ParsedRecordLine> lines;
};

// The pass over the text of a file read once (ReadLocalFileText). A file without record text
// (a document without annotation line) gives the finding that says so and no lines.
LoadPass RunLoadPass(const LocalFileText& file, int kind);

// Checks a .dat3, .dat4 or .csv file of the kind (kLocalFileSpeedDial, kLocalFileExtension).
LoadCheckResult CheckLocalFile(const std::filesystem::path& path, int kind);

// Checks record-file text (what the load reads, header record included). `fileBytes` is the
// file as the user sees it, used to give each finding the line number of the file; pass the
// record text itself for a .csv file.
LoadCheckResult CheckRecordText(std::string_view recordText, std::string_view fileBytes, int kind);

// One line of output for a finding: "LINE<TAB>NUMBER<TAB>TEXT" (NUMBER four digits for the
// speed-dial table, three for positions, "-" without one; LINE "-" for the whole file).
std::string FormatLoadFinding(const LoadFinding& finding, int kind);

// Caption of the notice after a load that stored less than the file holds or changed something.
inline constexpr std::string_view kLoadNoticeCaption = "ファイルデータ読込の結果";

// The notice for a check's result: how many lines of the file were not loaded as they stand,
// and that `vornex-cli check` lists them. Empty when there is nothing to say.
std::string LoadNoticeText(const LoadCheckResult& result, const std::filesystem::path& path,
                           int kind);
