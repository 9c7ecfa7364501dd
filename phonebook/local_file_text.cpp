#include "phonebook/local_file_text.h"

#include <cerrno>
#include <optional>

#include "phonebook/column_lines.h"
#include "phonebook/text_replace.h"
#include "phonebook/transfer_documents.h"
#include "platform/file_bytes.h"
#include "platform/text_encoding.h"
#include "platform/xml_document.h"

namespace {

// The next line of a document as a line-by-line text read sees it: up to LF, without the LF and
// without a CR right before it (a CR elsewhere is data). `pos` moves past the LF.
std::string_view NextTextLine(std::string_view bytes, std::size_t& pos) {
    std::size_t end = bytes.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(pos, next - pos);
    pos = next;
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    return line;
}

std::string_view SectionLine(int kind) {
    return kind == kLocalFileSpeedDial ? "<systan>" : "<naisen>";
}

// The annotation line: the line after "<USER>", found before the first table start line
// ("<systan>" or "<naisen>"). nullopt when the table comes first or never comes.
std::optional<std::string_view> FindAnnotationLine(std::string_view bytes) {
    std::optional<std::string_view> annotation;
    bool nextIsAnnotation = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::string_view line = NextTextLine(bytes, pos);
        if (line == "<systan>" || line == "<naisen>") return annotation;
        if (nextIsAnnotation) {
            annotation = line;
            nextIsAnnotation = false;
        } else if (line == "<USER>") {
            nextIsAnnotation = true;
        }
    }
    return std::nullopt;
}

// The record-file body of a document that is not valid XML (a name with "&", say): the column
// line, then the text after the table's start line with its line ends made CR LF. The lines
// keep the comma each has in the document; the last speed-dial line gets one in place of the
// CR before the end tag.
std::string PlainTextBody(std::string_view bytes, int kind) {
    std::string body =
        Utf8ToCp932Lossy(kind == kLocalFileSpeedDial ? kSpeedDialColumnLine : kExtensionColumnLine);
    body += "\r\n";
    std::size_t pos = 0;
    while (pos < bytes.size() && NextTextLine(bytes, pos) != SectionLine(kind)) {
    }
    if (pos >= bytes.size()) return body;
    std::string_view text = bytes.substr(pos);
    std::string lines;
    if (kind == kLocalFileSpeedDial) {
        lines = text.find(",\r\n") == std::string_view::npos ? ReplaceAll(text, ",\r", ",\r\n")
                                                             : ReplaceAll(text, ",\n", ",\r\n");
        lines = ReplaceAll(lines, "\r</systan>", ",\r\n");
    } else {
        lines = ReplaceAll(text, ",\n", ",\r\n");
    }
    body += lines;
    body += "\r\n";
    return body;
}

// The record-file text of a document: the annotation line (which becomes HeaderAnnotation),
// then the table, parsed from the bytes already read. False when the document has no
// annotation line before its table.
bool DocumentRecordText(std::string_view bytes, int kind, std::string& record) {
    std::optional<std::string_view> annotation = FindAnnotationLine(bytes);
    if (!annotation) return false;
    record.assign(*annotation);
    CXmlDocument document;
    if (document.LoadFromBytes(bytes) == 1) {
        if (kind == kLocalFileSpeedDial) {
            ConvertSpeedDialElement(document, record, 1);
        } else {
            ConvertExtensionElement(document, record, 1);
        }
    } else {
        record += PlainTextBody(bytes, kind);
    }
    return true;
}

}  // namespace

bool IsCsvFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (extension.size() != 4 || extension[0] != '.') return false;
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".csv";
}

LocalFileText ReadLocalFileText(const std::filesystem::path& path, int kind) {
    LocalFileText result;
    result.failure = kLocalFileNoFile;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    const bool regular = std::filesystem::is_regular_file(status);
    // A FIFO or a device is never opened: it could keep the read waiting or reading for ever.
    if (std::filesystem::exists(status) && !regular) return result;
    // A record file that cannot be found is told without a system reason, as the record-file
    // read tells it.
    const bool csv = IsCsvFileName(path);
    if (csv && !regular) return result;
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        result.error = errno;
        return result;
    }
    result.read = true;
    result.failure = {};
    result.m_bytes = std::move(*bytes);
    if (kind != kLocalFileSpeedDial && kind != kLocalFileExtension) {
        result.failure = kLocalFileReadError;
    } else if (!csv) {
        result.m_document = true;
        if (!DocumentRecordText(result.m_bytes, kind, result.m_converted)) {
            result.failure = kLocalFileReadError;
        }
    }
    return result;
}
