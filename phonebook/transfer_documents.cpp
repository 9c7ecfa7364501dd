/*
 * Turns received XML documents into work file bodies, and work files back into XML documents. On
 * the way in, a column line is written and the element's line ends become CR LF. On the way out,
 * the data lines are picked from the work file, given a comma and LF ends, and wrapped in fixed
 * tags. The functions that take paths only add reading and writing around those that work on
 * bytes.
 */
#include "phonebook/transfer_documents.h"

#include <cstdio>
#include <optional>

#include "phonebook/column_lines.h"
#include "phonebook/text_replace.h"
#include "platform/file_bytes.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int kBlockLines = 500;
constexpr int kBlockCount = 20;

// Column line, CR LF, then the element's text with its received line ends turned into CR LF.
// receivedLineEnd is what ends a line in a mode 0 document; a mode 1 document ends lines in LF.
// The speed-dial and call-history bodies end in CR LF even without the element.
void ConvertElement(const CXmlDocument& document, std::string& file, int mode,
                    std::string_view element, std::string_view columnLine,
                    std::string_view receivedLineEnd, bool crLfWithoutElement) {
    file += Utf8ToCp932Lossy(columnLine);
    file += kCrLf;
    std::optional<std::string> text = document.FirstElementText(element);
    if (text) {
        // In mode 0 the "systan" text "0000,A,\n\n" becomes "0000,A\r\n", while mode 1 would turn
        // each LF into CR LF and keep the comma. The CR LF added next leaves an empty line after a
        // text that already ended in a line end; RecordFileDataLines drops it.
        AppendReplacingAll(file, *text, mode == 0 ? receivedLineEnd : "\n", kCrLf);
        file += kCrLf;
    } else if (crLfWithoutElement) {
        file += kCrLf;
    }
}

}  // namespace

void ConvertSpeedDialElement(const CXmlDocument& document, std::string& file, int mode) {
    ConvertElement(document, file, mode, "systan", kSpeedDialColumnLine, ",\n\n", true);
}

void ConvertExtensionElement(const CXmlDocument& document, std::string& file, int mode) {
    ConvertElement(document, file, mode, "naisen", kExtensionColumnLine, "\n\n", false);
}

void ConvertCallHistoryElement(const CXmlDocument& document, std::string& file, int mode) {
    ConvertElement(document, file, mode, "naityaklog", kCallHistoryWorkColumnLine, ",\n\n", true);
}

// The lines are views into `bytes`, which must stay alive and unchanged while they are used.
std::vector<std::string_view> RecordFileDataLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    for (int index = 0; pos < bytes.size(); ++index) {
        // A last line without LF runs to the end of the bytes and is still taken.
        std::size_t end = bytes.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view line =
            bytes.substr(pos, (end == std::string_view::npos ? next : end) - pos);
        pos = next;
        // Both are skipped by position, whatever they hold, so a file without them loses its first
        // two lines.
        if (index < 2) continue;  // header record and column line
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
    }
    return lines;
}

// Blocks are cut by counting lines, not by the number a line begins with, so the names given to
// the block files fit their content only when the work file has each number once, in order from
// 0000. The cut is made before a line is added: 500 lines give one document, 501 give two.
std::vector<std::string> BuildSpeedDialBlockDocuments(std::string_view workFileBytes) {
    constexpr std::string_view kStart = "<root>\n\n<systan>\n\n";
    constexpr std::string_view kEnd = "</systan>\n\n</root>\n";
    std::vector<std::string> blocks(1, std::string(kStart));
    int written = 0;
    for (std::string_view line : RecordFileDataLines(workFileBytes)) {
        // A new block starts after every 500 lines; lines past the twentieth block's start all
        // stay in it.
        if (written > 0 && written % kBlockLines == 0 &&
            static_cast<int>(blocks.size()) < kBlockCount) {
            blocks.back() += kEnd;
            blocks.emplace_back(kStart);
        }
        blocks.back() += line;
        blocks.back() += ",\n\n";
        ++written;
    }
    blocks.back() += kEnd;
    return blocks;
}

std::string BuildExtensionDocumentBytes(std::string_view workFileBytes) {
    std::string document = "<root>\n\n<naisen>\n\n";
    for (std::string_view line : RecordFileDataLines(workFileBytes)) {
        document += line;
        // One LF ends a line here, where a speed-dial block has two.
        document += ",\n";
    }
    document += "</naisen>\n\n</root>";
    return document;
}

std::string SpeedDialBlockFileName(int firstNumber) {
    char name[32];
    // Zero padding keeps the number at four digits or more: 500 gives "sys-tan0500.txt". The
    // buffer has room for the longest int.
    std::snprintf(name, sizeof name, "sys-tan%04d.txt", firstNumber);
    return name;
}

int BuildSpeedDialBlocks(const std::filesystem::path& workFile,
                         const std::filesystem::path& firstBlockFile) {
    std::optional<std::string> work = ReadWholeFile(workFile);
    if (!work) return 0;
    std::vector<std::string> blocks = BuildSpeedDialBlockDocuments(*work);
    // Block 3 goes to the name for 3 * 500 = 1500. Blocks written before a failing one stay
    // replaced, and files of higher blocks left by an earlier, longer table are not touched.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::filesystem::path path =
            i == 0 ? firstBlockFile
                   : firstBlockFile.parent_path() /
                         SpeedDialBlockFileName(static_cast<int>(i) * kBlockLines);
        if (!WriteWholeFile(path, blocks[i])) return 0;
    }
    return 1;
}

int BuildExtensionDocument(const std::filesystem::path& workFile,
                           const std::filesystem::path& outputFile) {
    std::optional<std::string> work = ReadWholeFile(workFile);
    if (!work) return 0;
    return WriteWholeFile(outputFile, BuildExtensionDocumentBytes(*work)) ? 1 : 0;
}
