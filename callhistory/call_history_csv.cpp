/*
 * Moves the process-wide call-history table to a CSV file and back. Saving copies the filled slots
 * into a vector, builds the whole file in memory and only then opens the target, so a formatting
 * step never meets a half-written file. Loading empties the table first, then passes the lines one
 * by one to the line parser, which picks the slot from each line's item number. Both directions
 * also share g_HeaderAnnotation: a save writes it, a load may replace it.
 */
#include "callhistory/call_history_csv.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "callhistory/call_history_line.h"
#include "callhistory/call_history_table.h"
#include "phonebook/header_record.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace {

// The sixteen names stand in the order of the columns that CallHistoryCsvColumns returns, so the
// two have to change together.
constexpr std::string_view kCsvColumnLine =
    "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称／"
    "内線番号,応答種別,折り返し発信者名称／内線番号,応答者名称／内線番号,応答者種別,終話時刻,"
    "通話時間,電話機グループ番号,理由コード";
constexpr std::size_t kCsvMaxLines = 1002;

constexpr std::string_view kErrorCaption = "エラー";
constexpr std::string_view kSaveError = "\nファイルデータ保存エラー発生\n";
constexpr std::string_view kNoFile = "\nファイルがありません。\n";
constexpr std::string_view kReadError = "\nファイルデータ取得エラー発生\n";

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads one line without its line end (LF, and a CR before it). At most max bytes are kept; the
// rest of a longer line is skipped. False at the end of the file with nothing read, or on a read
// error (then error is set).
bool ReadLine(std::FILE* file, std::string& line, std::size_t max, bool& error) {
    line.clear();
    std::size_t length = 0;
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n') {
        // One byte more than max is kept, so that the CR after a line of exactly max bytes is
        // still seen. With max 4999, such a line gives 5000 bytes here and 4999 once the CR is
        // removed.
        if (line.size() <= max) line.push_back(static_cast<char>(c));
        ++length;
    }
    // EOF stands for both the end and a failure, so ferror has to decide. A line cut off by a
    // failure is not handed on.
    if (c == EOF && std::ferror(file)) {
        error = true;
        return false;
    }
    // A last line without LF still counts: its length is above 0, and the next call reports the
    // end.
    if (c == EOF && length == 0) return false;
    // Equal lengths mean that nothing was skipped, so the last kept byte really is the one before
    // the line end. In a shortened line a CR there would be ordinary content.
    if (length == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > max) line.resize(max);
    return true;
}

}  // namespace

std::string CallHistoryCsvColumnLine() { return Utf8ToCp932Lossy(kCsvColumnLine); }

std::string FormatCallHistoryCsv(const std::vector<CallHistoryRecord>& records,
                                 const LocalTime& time, const HeaderAnnotation& annotation) {
    // No line end is added after the header record, so the returned text has to bring its own.
    std::string bytes = FormatFileHeaderRecord(time, annotation);
    bytes += CallHistoryCsvColumnLine();
    bytes += "\r\n";
    for (const CallHistoryRecord& record : records) {
        bytes += JoinCallHistoryColumns(record, ',');
        bytes += "\r\n";
    }
    return bytes;
}

int SaveCallHistoryCsv(const std::filesystem::path& path, UiPort& ui, Clock& clock,
                       WindowHandle owner) {
    ui.ShowWaitCursor(true);
    std::vector<CallHistoryRecord> records;
    for (std::uint16_t slot = 0; slot < kCallHistoryCapacity; ++slot) {
        CallHistoryRecord record{};
        GetCallHistory(slot, record);
        // Item numbers 1, 2 and 4 in the table give two lines, because slot 2 is empty and ends
        // the copy.
        if (record.ItemNo == 0) break;
        records.push_back(record);
    }
    const std::string bytes = FormatCallHistoryCsv(records, clock.Now(), g_HeaderAnnotation);
    CAtomicFile file(path);
    // Each step runs only if the one before succeeded, so Commit is not reached after a failed
    // write.
    const bool saved = file.Open() && file.Write(bytes) && file.Commit();
    ui.ShowWaitCursor(false);
    if (!saved) ui.MessageBox(owner, kSaveError, kErrorCaption, MessageStyle::Error);
    return saved ? 1 : 0;
}

int LoadCallHistoryCsv(const std::filesystem::path& path, UiPort& ui, WindowHandle owner) {
    ui.ShowWaitCursor(true);
    // A line overwrites just its own slot, so without this the slots the new file does not name
    // would keep their earlier records.
    ClearCallHistory();
    FilePtr file(std::fopen(path.c_str(), "rb"));
    bool readError = false;
    if (file) {
        std::string line;
        for (std::size_t n = 0;
             n < kCsvMaxLines && ReadLine(file.get(), line, kCallHistoryLineMax, readError); ++n) {
            if (n == 0 && HasFileHeaderRecord(line)) {
                g_HeaderAnnotation = ParseHeaderAnnotation(line);
            } else {
                // The column line needs no test of its own: it starts with no digit, so its item
                // number becomes 0 and the table refuses it.
                ParseCallHistoryLine(line);
            }
        }
    }
    ui.ShowWaitCursor(false);
    if (!file) {
        ui.MessageBox(owner, kNoFile, kErrorCaption, MessageStyle::Error);
        return 0;
    }
    // ReadLine returns false at the normal end too; only this flag tells a failure apart.
    if (readError) {
        ui.MessageBox(owner, kReadError, kErrorCaption, MessageStyle::Error);
        return 0;
    }
    return 1;
}
