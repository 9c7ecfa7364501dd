#include "phonebook/local_files.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "phonebook/header_record.h"
#include "phonebook/load_check.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "phonebook/record_parse.h"
#include "phonebook/transfer_documents.h"
#include "phonebook/usage_group_list.h"
#include "platform/chosen_file_check.h"
#include "platform/failure_reason.h"
#include "platform/file_bytes.h"
#include "platform/system_info.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kSaveError = "\nファイルデータ保存エラー発生\n";
constexpr std::string_view kNoSpace = "\n空き容量が不足しています。\n";
constexpr std::string_view kNotAFile = "\n保存先が通常のファイルではありません。\n";

constexpr std::size_t kSpeedDialDocumentLines = 10000;

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string_view SectionLine(int kind) {
    return kind == kLocalFileSpeedDial ? "<systan>" : "<naisen>";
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

// Writes the document made from the lines of the table's record-file text to the chosen file.
// True when the chosen file was replaced.
bool SaveDocument(const std::filesystem::path& path, int kind, Clock& clock) {
    // A folder that is not there is told as a save error of its own, without a system reason.
    std::error_code ec;
    if (!std::filesystem::is_directory(FolderOf(path), ec)) return false;
    const LocalTime now = clock.Now();
    const std::string recordFile = FormatRecordFileText(kind, now);
    if (recordFile.empty()) return false;

    std::string document = DocumentHead(kind, now);
    document.reserve(document.size() + recordFile.size() + 32);
    std::size_t count = 0;
    for (std::string_view line : RecordFileDataLines(recordFile)) {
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

int LoadLocalFile(const std::filesystem::path& path, int kind, UiPort& ui, WindowHandle owner) {
    ui.ShowWaitCursor(true);
    g_HeaderAnnotation = HeaderAnnotation::Blank();
    // One read and one pass: the lines to store and what the notice says come from it.
    const LocalFileText file = ReadLocalFileText(path, kind);
    std::string_view failure = file.failure;
    std::string notice;
    if (failure.empty()) {
        LoadPass pass = RunLoadPass(file, kind);
        g_HeaderAnnotation = pass.annotation;
        const int stored = kind == kLocalFileSpeedDial ? StoreSpeedDialLines(pass.lines)
                                                       : StoreExtensionLines(pass.lines);
        // Whatever the file held, membership that outlived its entries goes too.
        RebuildUsageGroupList(CommittedBank);
        // A file that stores no entry (empty, binary, LF line ends, a table of the other kind)
        // is no source of a phone book.
        if (stored == 0) failure = kLocalFileReadError;
        // What the load refused or changed is said after a load that succeeded; a silent change
        // of a phone book is what users of such tools complain of most.
        if (failure.empty()) notice = LoadNoticeText(pass.check, path, kind);
    } else if (file.error != 0) {
        NoteFailure(path.string(), file.error);
    }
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
