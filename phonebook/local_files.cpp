#include "phonebook/local_files.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "phonebook/column_lines.h"
#include "phonebook/header_record.h"
#include "phonebook/load_check.h"
#include "phonebook/record_file.h"
#include "phonebook/text_replace.h"
#include "phonebook/transfer_documents.h"
#include "platform/chosen_file_check.h"
#include "platform/failure_reason.h"
#include "platform/file_bytes.h"
#include "platform/pending_files.h"
#include "platform/system_info.h"
#include "platform/temp_file.h"
#include "platform/text_encoding.h"
#include "platform/xml_document.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kNoFile = "\nファイルがありません。\n";
constexpr std::string_view kReadError = "\nファイルデータ取得エラー発生\n";
constexpr std::string_view kSaveError = "\nファイルデータ保存エラー発生\n";
constexpr std::string_view kNoSpace = "\n空き容量が不足しています。\n";
constexpr std::string_view kNotAFile = "\n保存先が通常のファイルではありません。\n";

constexpr std::size_t kSpeedDialDocumentLines = 10000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Removes a file the operation made for itself when the operation ends, however it ends (also
// by a signal, in a program that has the watched files removed then).
class CRemoveOnExit {
  public:
    explicit CRemoveOnExit(std::filesystem::path path)
        : m_path(std::move(path)), m_pending(m_path) {}
    ~CRemoveOnExit() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove(m_path, ignored);
    }
    CRemoveOnExit(const CRemoveOnExit&) = delete;
    CRemoveOnExit& operator=(const CRemoveOnExit&) = delete;

  private:
    std::filesystem::path m_path;
    CPendingFile m_pending;
};

// The message for a ReadRecordFile result; empty when the file was read. A file that stores no
// entry (empty, binary, LF line ends, a table of the other kind) is no source of a phone book.
std::string_view ReadResultMessage(int result) {
    if (result == 0) return {};
    return result == kRecordFileFailed ? kNoFile : kReadError;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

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

// Creates the load's temporary record file in the tool's own temporary folder, named after the
// chosen file, so that a load needs no writable folder and leaves nothing beside the user's
// files. The file is open on return; an empty path when none could be created.
std::filesystem::path CreateLoadTempFile(const std::filesystem::path& chosen, FilePtr& file) {
    const std::filesystem::path& folder = ToolTempFolder();
    if (folder.empty()) return {};
    int fd = -1;
    std::filesystem::path temp =
        CreateUniqueTempFile(folder, chosen.stem().string() + ".", ".tmp", &fd);
    if (temp.empty()) return {};
    file.reset(fdopen(fd, "wb"));
    if (!file) {
        close(fd);
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return {};
    }
    return temp;
}

// The record-file text of a document as the load writes it to its temporary file: the
// annotation line (which becomes HeaderAnnotation), then the table. Empty result text and the
// message to show when the document has no annotation line before its table.
std::string_view DocumentRecordText(const std::filesystem::path& path, std::string_view bytes,
                                    int kind, std::string& record) {
    std::optional<std::string_view> annotation = FindAnnotationLine(bytes);
    if (!annotation) return kReadError;
    record.assign(*annotation);
    CXmlDocument document;
    if (document.Load(path) == 1) {
        if (kind == kLocalFileSpeedDial) {
            ConvertSpeedDialElement(document, record, 1);
        } else {
            ConvertExtensionElement(document, record, 1);
        }
    } else {
        record += PlainTextBody(bytes, kind);
    }
    return {};
}

// Turns the chosen document into a temporary record file and reads it. The result is the
// message to show, empty when the load succeeded.
std::string_view LoadDocument(const std::filesystem::path& path, int kind) {
    if (IsOtherThanRegularFile(path)) return kNoFile;
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        NoteFailure(path.string(), errno);
        return kNoFile;
    }
    FilePtr file;
    std::filesystem::path temp = CreateLoadTempFile(path, file);
    if (temp.empty()) return kNoFile;
    CRemoveOnExit removeTemp(temp);

    std::string record;
    std::string_view failure = DocumentRecordText(path, *bytes, kind, record);
    if (!failure.empty()) return failure;
    g_HeaderAnnotation = ParseHeaderAnnotation(FindAnnotationLine(*bytes).value_or(""));
    bool written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
    written = std::fclose(file.release()) == 0 && written;
    if (!written) return kReadError;

    return ReadResultMessage(
        ReadRecordFileAt(temp.parent_path(), temp.filename().string(), kind, 0));
}

std::string DocumentHead(int kind, const LocalTime& now) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
    std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<CHECK>\r\n";
    head += date;
    head += "\r\n</CHECK>\r\n<USER>\r\n";
    head += FormatFileHeaderRecord(now, g_HeaderAnnotation);
    head += "</USER>\r\n";
    head += SectionLine(kind);
    head += "\r\n";
    return head;
}

// Writes the table to an intermediate record file with a free name in the chosen folder, then
// the document made from its lines to the chosen file. True when the chosen file was replaced.
bool SaveDocument(const std::filesystem::path& path, int kind, Clock& clock) {
    std::filesystem::path intermediate = CreateUniqueTempFile(FolderOf(path), "vornex-", ".tmp");
    if (intermediate.empty()) return false;
    CRemoveOnExit removeIntermediate(intermediate);
    const LocalTime now = clock.Now();
    if (WriteRecordFileAt(path.parent_path(), intermediate.filename().string(), kind, 0, clock) !=
        0)
        return false;
    std::optional<std::string> recordFile = ReadWholeFile(intermediate);
    if (!recordFile) return false;

    std::string document = DocumentHead(kind, now);
    std::size_t count = 0;
    for (std::string_view line : RecordFileDataLines(*recordFile)) {
        document += line;
        if (kind == kLocalFileSpeedDial) {
            document += ++count == kSpeedDialDocumentLines ? "\r" : ",\r";
        } else {
            document += ",\n";
        }
    }
    document += kind == kLocalFileSpeedDial ? "</systan>\r\n</root>" : "</naisen>\r\n</root>";

    return WriteWholeFile(path, document);
}

// A system failure on the load's or save's own intermediate file is told as one of the file the
// user chose.
void NameTheChosenFile(const std::filesystem::path& path) {
    if (std::optional<FailureReason> failure = TakeFailureReason()) {
        NoteFailureText(path.string(), failure->reason);
    }
}

bool ValidKind(int kind) { return kind == kLocalFileSpeedDial || kind == kLocalFileExtension; }

}  // namespace

bool IsCsvFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (extension.size() != 4 || extension[0] != '.') return false;
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".csv";
}

LocalFileText LocalFileRecordText(const std::filesystem::path& path, int kind) {
    LocalFileText result;
    std::optional<std::string> bytes;
    if (!IsOtherThanRegularFile(path)) bytes = ReadWholeFile(path);
    if (!bytes) {
        result.failure = kNoFile;
    } else if (!ValidKind(kind)) {
        result.failure = kReadError;
    } else if (IsCsvFileName(path)) {
        result.text = std::move(*bytes);
    } else {
        result.failure = DocumentRecordText(path, *bytes, kind, result.text);
    }
    return result;
}

int LoadLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, WindowHandle owner) {
    ui.ShowWaitCursor(true);
    g_HeaderAnnotation = HeaderAnnotation::Blank();
    std::string_view failure;
    if (!ValidKind(kind)) {
        failure = kReadError;
    } else if (IsCsvFileName(path)) {
        failure = ReadResultMessage(
            ReadRecordFileAt(path.parent_path(), path.filename().string(), kind, 0));
    } else {
        failure = LoadDocument(path, kind);
    }
    // What the load refused or changed is said after a load that succeeded; a silent change
    // of a phone book is what users of such tools complain of most.
    std::string notice;
    if (failure.empty()) notice = LoadNoticeText(CheckLocalFile(path, kind), path, kind);
    ui.ShowWaitCursor(false);
    if (!failure.empty()) NameTheChosenFile(path);
    if (failure.empty()) {
        if (!notice.empty()) {
            ui.MessageBox(owner, notice, kLoadNoticeCaption, MessageStyle::Information);
        }
        return 1;
    }
    ui.MessageBox(owner, failure, kErrorCaption, MessageStyle::Warning);
    return 0;
}

int SaveLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, Clock& clock,
                  const FreeSpaceQuery& freeSpace, WindowHandle owner) {
    // A folder, a device or a FIFO is never replaced by the saved file.
    if (IsOtherThanRegularFile(path)) {
        ui.MessageBox(owner, kNotAFile, kErrorCaption, MessageStyle::Warning);
        return 0;
    }
    if (ValidKind(kind) && freeSpace) {
        std::optional<std::uint64_t> free = freeSpace(FolderOf(path));
        std::uint64_t needed =
            kind == kLocalFileSpeedDial ? kSpeedDialSaveFreeBytes : kExtensionSaveFreeBytes;
        // A folder whose file system cannot be asked is left to the write, which reports it.
        if (free && *free < needed) {
            ui.MessageBox(owner, kNoSpace, kErrorCaption, MessageStyle::Warning);
            return 0;
        }
    }
    ui.ShowWaitCursor(true);
    bool saved = false;
    if (ValidKind(kind)) {
        if (IsCsvFileName(path)) {
            saved = WriteRecordFileAt(path.parent_path(), path.filename().string(), kind, 0,
                                      clock) == 0;
        } else {
            saved = SaveDocument(path, kind, clock);
        }
    }
    ui.ShowWaitCursor(false);
    if (saved) return 1;
    NameTheChosenFile(path);
    ui.MessageBox(owner, kSaveError, kErrorCaption, MessageStyle::Warning);
    return 0;
}

int SaveLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, WindowHandle owner) {
    RealClock clock;
    return SaveLocalFile(path, kind, ui, clock, FreeDiskBytes, owner);
}
