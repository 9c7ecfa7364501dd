// The files of one transfer: the list document the main unit fetches as file_list.xml, the
// names the main unit may fetch from the tool, and the list of a phone book write.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Speed-dial blocks and the extension directory of a write: entries 0-19 select the blocks of
// 500 numbers, entry 20 the extension directory (1 selected, 0 not).
constexpr int kWriteSelCount = 21;
extern int g_bWriteSel[kWriteSelCount];

// The list document, CR LF after every line:
//   <root>
//   <UD-TYPE>DOWNLOAD</UD-TYPE>           (UPLOAD for an upload)
//   <NAISEN>address/naisen.txt</NAISEN>   (one line per known entry, in list order)
//   </root>
// Each entry gets the tag of the first row of the tag table whose tag the upper-cased entry
// begins with, and only when the entry is that row's file name (any case); others are skipped.
std::string BuildFileListDocument(const std::vector<std::string>& fileList, bool download,
                                  std::string_view address);

// The file name as the tool stores it when the main unit may fetch it (file_list.xml and the
// names of the tag table except naityaklog.txt), compared without regard to case.
std::optional<std::string> ServedFileName(std::string_view name);

// The files of a write for a selection: the selected blocks (sys-tan0000.txt ...), then
// naisen.txt when the extension directory is selected, then the last name once more. Empty
// when nothing is selected.
std::vector<std::string> WriteSelectionFileList(const int (&selection)[kWriteSelCount]);
