// The documents of the simulated main unit: what it sends for connection.xml and for the files
// the tool downloads, what it reads from the tool's file_list.xml, and how it stores the files
// the tool uploads into its work files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

// The connection.xml document: firmware version, device type and password, one element a line,
// lines ending in CR LF so that it can also be read line by line up to "</root>".
std::string BuildConnectionDocument(std::string_view firmwareVersion, std::string_view deviceType,
                                    std::string_view password);

// The downloadable document for a work file: sys-tan.txt (element "systan", lines ending in
// comma LF LF), naisen.txt ("naisen", lines ending in LF LF) or naityaklog.txt ("naityaklog",
// comma LF LF). nullopt for any other name.
std::optional<std::string> BuildDownloadDocument(std::string_view fileName,
                                                 std::string_view workFileBytes);

// True for the three names a download may ask for.
bool IsDownloadFileName(std::string_view fileName);

// "&", "<" and ">" as entities; CP932 trail bytes never fall on them.
std::string EscapeXmlText(std::string_view text);

// The list of file_list.xml.
struct FileListDocument {
    std::string transferType;  // "DOWNLOAD" or "UPLOAD"
    struct Entry {
        std::string tag;       // "SYS-TAN0000"
        std::string address;   // text before the last "/"
        std::string fileName;  // text after it
    };
    std::vector<Entry> entries;
};
// Reads the list's elements line by line. nullopt when there is no root or no UD-TYPE.
std::optional<FileListDocument> ParseFileListDocument(std::string_view bytes);

// The data lines of a work file keyed by their leading number (at most four digits).
class CWorkFileTable {
  public:
    // Splits a work file into header record, column line and data lines. A file without header
    // record gets a fresh one when written.
    explicit CWorkFileTable(std::string_view workFileBytes);

    // Puts a line under its leading number. False when the line has no leading digit.
    bool Put(std::string_view line);
    std::optional<std::string> Get(int number) const;
    std::size_t Size() const { return m_lines.size(); }

    // The work file again: the header record stamped with the time (annotation kept), the column
    // line, then the lines in number order with CR LF.
    std::string Build(const LocalTime& time) const;

  private:
    std::string m_header;
    std::string m_columnLine;
    std::map<int, std::string> m_lines;
};

// The leading decimal number of a line (at most four digits); -1 without one.
int LeadingNumber(std::string_view line);

// The lines of an uploaded document's element text: split at LF, empty lines dropped, one
// trailing comma and CR removed from each.
std::vector<std::string> UploadedLines(std::string_view elementText);

// The line cut after its first `count` comma-separated fields (a main unit keeps records, not
// text: the empty fields a trailing comma adds are not kept).
std::string KeepFields(std::string_view line, int count);

// The first number of an uploaded speed-dial block named "sys-tanNNNN.txt" (a multiple of 500
// from 0 to 9500); -1 for any other name.
int SpeedDialBlockStart(std::string_view fileName);

// The name the store-other fault stores in place of the one the tool sent.
inline constexpr std::string_view kStoredOtherName = "STORED-OTHER";

// The line with its third field (the name of a speed-dial or extension line) replaced by
// kStoredOtherName.
std::string WithOtherName(std::string_view line);
