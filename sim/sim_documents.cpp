/*
 * Converts between the work files on disk and the documents exchanged with the tool. For a
 * download, the data lines of a work file are escaped and wrapped in an XML element. For an
 * upload, the element text is split into lines, which can be trimmed to their fields and put into
 * a CWorkFileTable that rebuilds the whole file. The XML reading is line based and understands one
 * complete element per line, not general XML.
 */
#include "sim/sim_documents.h"

#include <cstdio>

#include "phonebook/header_record.h"
#include "phonebook/transfer_documents.h"

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

// The text between "<tag>" and "</tag>" on one line; nullopt when the line is not such.
std::optional<std::pair<std::string, std::string>> SimpleElement(std::string_view line) {
    if (line.size() < 5 || line.front() != '<') return std::nullopt;
    std::size_t close = line.find('>');
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    std::string_view tag = line.substr(1, close - 1);
    std::string end = "</" + std::string(tag) + ">";
    // The end tag is matched first, so the size subtraction cannot wrap below zero. An empty
    // element such as <a></a> is accepted and gives empty text.
    if (!line.ends_with(end) || close + 1 > line.size() - end.size()) return std::nullopt;
    std::string_view text = line.substr(close + 1, line.size() - end.size() - close - 1);
    return std::make_pair(std::string(tag), std::string(text));
}

std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

}  // namespace

// Each input byte is handled once, so the ampersand of an inserted entity is not escaped again:
// A&B becomes A&amp;B.
std::string EscapeXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string BuildConnectionDocument(std::string_view firmwareVersion, std::string_view deviceType,
                                    std::string_view password) {
    std::string document(kXmlDeclaration);
    document += "\r\n<root>\r\n";
    document += "<fw_ver>" + EscapeXmlText(firmwareVersion) + "</fw_ver>\r\n";
    document += "<dev_type>" + EscapeXmlText(deviceType) + "</dev_type>\r\n";
    document += "<password>" + EscapeXmlText(password) + "</password>\r\n";
    document += "</root>\r\n";
    return document;
}

bool IsDownloadFileName(std::string_view fileName) {
    return fileName == "sys-tan.txt" || fileName == "naisen.txt" || fileName == "naityaklog.txt";
}

std::optional<std::string> BuildDownloadDocument(std::string_view fileName,
                                                 std::string_view workFileBytes) {
    std::string_view element;
    std::string_view lineEnd;
    if (fileName == "sys-tan.txt") {
        element = "systan";
        lineEnd = ",\n\n";
    } else if (fileName == "naisen.txt") {
        element = "naisen";
        lineEnd = "\n\n";
    } else if (fileName == "naityaklog.txt") {
        element = "naityaklog";
        lineEnd = ",\n\n";
    } else {
        return std::nullopt;
    }
    std::string document(kXmlDeclaration);
    document += "\n<root>\n\n<";
    document += element;
    document += ">\n\n";
    // The lines come without the header record and column line, so neither reaches the tool. A
    // work file without data lines gives a document with an empty element.
    for (std::string_view line : RecordFileDataLines(workFileBytes)) {
        document += EscapeXmlText(line);
        document += lineEnd;
    }
    document += "</";
    document += element;
    document += ">\n\n</root>\n";
    return document;
}

std::optional<FileListDocument> ParseFileListDocument(std::string_view bytes) {
    FileListDocument list;
    bool root = false;
    bool type = false;
    std::size_t pos = 0;
    // A last line without LF is still read, since end then falls on the end of the input.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = TrimLineEnd(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (line == "<root>") {
            root = true;
            continue;
        }
        auto element = SimpleElement(line);
        // Elements before the root line are ignored, and so are lines that hold no complete
        // element, such as the XML declaration or a lone closing tag.
        if (!root || !element) continue;
        if (element->first == "UD-TYPE") {
            list.transferType = element->second;
            type = true;
            continue;
        }
        FileListDocument::Entry entry;
        entry.tag = element->first;
        // The last slash separates the parts: host/dir/naisen.txt gives address host/dir and file
        // name naisen.txt. Without a slash the address stays empty.
        std::size_t slash = element->second.rfind('/');
        if (slash == std::string::npos) {
            entry.fileName = element->second;
        } else {
            entry.address = element->second.substr(0, slash);
            entry.fileName = element->second.substr(slash + 1);
        }
        list.entries.push_back(std::move(entry));
    }
    // A list with a type but no entries is still returned, so callers must be ready for an empty
    // list.
    if (!root || !type) return std::nullopt;
    return list;
}

// Stopping after four digits keeps the value within 0 to 9999 and rules out overflow. A line
// starting with 0500 gives 500, and 12345 gives 1234.
int LeadingNumber(std::string_view line) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < line.size() && digits < 4 && line[digits] >= '0' && line[digits] <= '9') {
        value = value * 10 + (line[digits] - '0');
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

CWorkFileTable::CWorkFileTable(std::string_view workFileBytes) {
    std::string_view rest = workFileBytes;
    // The size is checked as well, so the header is only cut off when all its bytes are present.
    if (HasFileHeaderRecord(rest) && rest.size() >= kFileHeaderSize) {
        m_header = std::string(rest.substr(0, kFileHeaderSize));
        rest.remove_prefix(kFileHeaderSize);
    }
    std::size_t end = rest.find('\n');
    std::string_view column = rest.substr(0, end == std::string_view::npos ? rest.size() : end);
    if (column.ends_with('\r')) column.remove_suffix(1);
    m_columnLine = std::string(column);
    // RecordFileDataLines expects the header record line and the column line in front.
    std::string withHeader;
    withHeader.reserve(rest.size() + 1);
    withHeader += '\n';
    withHeader += rest;
    // The result of Put is ignored, so lines without a leading number are dropped and do not come
    // back in Build.
    for (std::string_view line : RecordFileDataLines(withHeader)) Put(line);
}

bool CWorkFileTable::Put(std::string_view line) {
    int number = LeadingNumber(line);
    if (number < 0) return false;
    // A later line replaces an earlier one with the same number, which is how an upload overwrites
    // an entry. The key is numeric, so 0012 and 12 name the same entry, while the text keeps its
    // own form.
    m_lines[number] = std::string(line);
    return true;
}

std::optional<std::string> CWorkFileTable::Get(int number) const {
    auto it = m_lines.find(number);
    if (it == m_lines.end()) return std::nullopt;
    return it->second;
}

std::string CWorkFileTable::Build(const LocalTime& time) const {
    HeaderAnnotation annotation =
        m_header.empty() ? HeaderAnnotation::Blank() : ParseHeaderAnnotation(m_header);
    std::string file = FormatFileHeaderRecord(time, annotation);
    file += m_columnLine;
    file += "\r\n";
    // The map is ordered by number, so the lines come out ascending whatever order they were put
    // in.
    for (const auto& [number, line] : m_lines) {
        file += line;
        file += "\r\n";
    }
    return file;
}

std::vector<std::string> UploadedLines(std::string_view elementText) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // The loop ends even when the text lacks a final LF: pos then becomes size + 1. An empty text
    // gives one empty line, which is dropped.
    while (pos <= elementText.size()) {
        std::size_t end = elementText.find('\n', pos);
        if (end == std::string_view::npos) end = elementText.size();
        std::string_view line = elementText.substr(pos, end - pos);
        pos = end + 1;
        // CR goes before the comma because it stands last: 0001,A, followed by CR becomes 0001,A.
        // Only one comma is removed, so further empty fields stay.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.ends_with(',')) line.remove_suffix(1);
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

std::string KeepFields(std::string_view line, int count) {
    std::size_t pos = 0;
    // The loop steps past count - 1 commas, and the cut falls at the next one: a,b,c with count 2
    // gives a,b. A line with fewer fields comes back whole.
    for (int field = 1; field < count; ++field) {
        pos = line.find(',', pos);
        if (pos == std::string_view::npos) return std::string(line);
        ++pos;
    }
    return std::string(line.substr(0, line.find(',', pos)));
}

int SpeedDialBlockStart(std::string_view fileName) {
    // The length 15 is 7 for the prefix, 4 for the digits and 4 for the extension, so the substr
    // calls below stay in range.
    if (fileName.size() != 15 || !fileName.starts_with("sys-tan") || !fileName.ends_with(".txt")) {
        return -1;
    }
    int number = LeadingNumber(fileName.substr(7, 4));
    // LeadingNumber stops at the first non-digit and would read 0a00 as 0, a valid block start, so
    // all four characters are checked.
    if (number < 0 || fileName.substr(7, 4).find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    if (number % 500 != 0) return -1;
    return number;
}

std::string WithOtherName(std::string_view line) {
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    // A line with fewer than two commas has no third field and is returned unchanged. Otherwise
    // 0001,06,A,B becomes 0001,06,STORED-OTHER,B, with all later fields kept.
    if (second == std::string_view::npos) return std::string(line);
    const std::size_t third = line.find(',', second + 1);
    std::string result(line.substr(0, second + 1));
    result += kStoredOtherName;
    if (third != std::string_view::npos) result += line.substr(third);
    return result;
}
