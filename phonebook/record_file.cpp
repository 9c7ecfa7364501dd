#include "phonebook/record_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "phonebook/column_lines.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_buffer.h"
#include "phonebook/record_parse.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/atomic_file.h"
#include "platform/failure_reason.h"
#include "platform/path_text.h"
#include "platform/text_encoding.h"

std::string WorkFolder;
std::string RecordFileName;
int MainUnitMode = 0;
RecordStagingTable RecordBuffer;

namespace {

// A value's place inside a RecordBuffer slot.
struct Span {
    std::size_t offset;
    std::size_t width;
};

// Number, phone number, name, reading, usage, group, trunk group.
constexpr Span kSpeedDialSpans[] = {{0, 4}, {4, 24}, {28, 20}, {49, 20}, {70, 3}, {74, 2}, {77, 1}};
// Position, extension number, name, reading.
constexpr Span kExtensionSpans[] = {{0, 3}, {3, 4}, {8, 12}, {21, 10}};

// Appends one line: the values joined by commas, each cut to its span's width and at its first
// zero byte, as a value stands in a slot of the staging table.
template <std::size_t N>
void AppendLine(std::string& out, const std::array<std::string_view, N>& values,
                const Span (&spans)[N]) {
    for (std::size_t f = 0; f < N; ++f) {
        if (f > 0) out += ',';
        std::string_view value = values[f].substr(0, spans[f].width);
        out += value.substr(0, value.find('\0'));
    }
    out += "\r\n";
}

// The number with leading zeros to `width` digits.
std::string_view Digits(int number, std::size_t width, std::array<char, 8>& text) {
    for (std::size_t i = width; i-- > 0; number /= 10)
        text[i] = static_cast<char>('0' + number % 10);
    return std::string_view(text.data(), width);
}

const std::string& ColumnLine(int kind) {
    static const std::string speedDial =
        Utf8ToCp932Lossy(std::string(kSpeedDialColumnLine) + "\r\n");
    static const std::string extension =
        Utf8ToCp932Lossy(std::string(kExtensionColumnLine) + "\r\n");
    return kind == kRecordFileSpeedDial ? speedDial : extension;
}

// The lines are made straight from the bank, each as the staging table's slot would give it.
void AppendSpeedDialTable(std::string& out) {
    out += ColumnLine(kRecordFileSpeedDial);
    out.reserve(out.size() + kSpeedDialCount * 80);
    ExchangeRecord record;
    std::array<char, 8> digits{};
    for (int number = 0; number < kSpeedDialCount; ++number) {
        GetSpeedDial(CommittedBank, number, record);
        const char trunk = static_cast<char>(record.TrunkGroup);
        AppendLine(out,
                   std::array<std::string_view, 7>{
                       Digits(number, 4, digits), FieldText(record.PhoneNumber),
                       FieldText(record.Name), FieldText(record.Reading), FieldText(record.Usage),
                       FieldText(record.SpeedDialGroup), std::string_view(&trunk, 1)},
                   kSpeedDialSpans);
    }
}

void AppendExtensionTable(std::string& out) {
    out += ColumnLine(kRecordFileExtension);
    ExchangeRecord record;
    std::array<char, 8> digits{};
    for (int position : ExtensionPositions()) {
        GetExtension(position, record);
        AppendLine(out,
                   std::array<std::string_view, 4>{
                       Digits(position, 3, digits), FieldText(record.PhoneNumber),
                       FieldText(record.Name), FieldText(record.Reading)},
                   kExtensionSpans);
    }
}

// Where the blanks after the last text read into the staging table begin; npos before the
// first read, when the table is not blank yet.
std::size_t g_blankFrom = std::string_view::npos;

// The staging table is blank after the text a read put into it: only the bytes that an earlier
// read left there are blanked again, not the whole table each time.
void BlankAfter(std::size_t count) {
    const std::size_t end = std::min(g_blankFrom, RecordBuffer.Bytes.size());
    if (end > count) {
        std::fill(RecordBuffer.Bytes.begin() + static_cast<std::ptrdiff_t>(count),
                  RecordBuffer.Bytes.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    }
    g_blankFrom = count;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Points the routines at the file and sets MainUnitMode for one call; the mode comes back when
// it goes out of scope.
class CRecordFileTarget {
  public:
    CRecordFileTarget(const std::filesystem::path& folder, std::string_view name, int mode)
        : m_savedMode(MainUnitMode) {
        WorkFolder = FolderText(folder);
        RecordFileName.assign(name);
        MainUnitMode = mode;
    }
    ~CRecordFileTarget() { MainUnitMode = m_savedMode; }
    CRecordFileTarget(const CRecordFileTarget&) = delete;
    CRecordFileTarget& operator=(const CRecordFileTarget&) = delete;

  private:
    int m_savedMode;
};

}  // namespace

std::string FormatRecordFileText(int kind, const LocalTime& time) {
    if (kind != kRecordFileSpeedDial && kind != kRecordFileExtension) return {};
    std::string text = FormatFileHeaderRecord(time, g_HeaderAnnotation);
    if (kind == kRecordFileSpeedDial) {
        AppendSpeedDialTable(text);
    } else {
        AppendExtensionTable(text);
    }
    return text;
}

int WriteRecordFile(int kind, Clock& clock) {
    if (kind != kRecordFileSpeedDial && kind != kRecordFileExtension) return kRecordFileFailed;
    std::filesystem::path target(WorkFolder + RecordFileName);
    CAtomicFile file(target);
    if (!file.Open()) {
        std::error_code ignored;
        if (target.has_parent_path())
            std::filesystem::create_directories(target.parent_path(), ignored);
        if (!file.Open()) return kRecordFileFailed;
    }
    const std::string text = FormatRecordFileText(kind, clock.Now());
    if (!file.Write(text) || !file.Commit()) return kRecordFileFailed;
    return 0;
}

int WriteRecordFile(int kind) {
    RealClock clock;
    return WriteRecordFile(kind, clock);
}

int ReadRecordFile(int kind) {
    if (kind != kRecordFileSpeedDial && kind != kRecordFileExtension) return kRecordFileFailed;
    const std::string path = WorkFolder + RecordFileName;
    // Only a regular file is opened: a FIFO or a device would keep the read waiting.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return kRecordFileFailed;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        NoteFailure(path, errno);
        return kRecordFileFailed;
    }

    g_HeaderAnnotation = HeaderAnnotation::Blank();
    std::string head(kFileHeaderSize, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    std::size_t count = 0;
    if (HasFileHeaderRecord(head)) {
        g_HeaderAnnotation = ParseHeaderAnnotation(head);
    } else {
        count = head.copy(RecordBuffer.Bytes.data(), head.size());
    }
    count += std::fread(RecordBuffer.Bytes.data() + count, 1, RecordBuffer.Bytes.size() - count,
                        file.get());
    BlankAfter(count);
    std::string_view text(RecordBuffer.Bytes.data(), count);
    int stored = 0;
    if (kind == kRecordFileSpeedDial) {
        stored = ParseSpeedDialText(text, MainUnitMode);
    } else {
        stored = ParseExtensionText(text);
    }
    // Whatever the file held, membership that outlived its entries (a browser edit that was
    // never committed, say) goes too.
    RebuildUsageGroupList(CommittedBank);
    return stored > 0 ? 0 : kRecordFileNoEntry;
}

int ReadRecordFileAt(const std::filesystem::path& folder, std::string_view name, int kind,
                     int mode) {
    CRecordFileTarget target(folder, name, mode);
    return ReadRecordFile(kind);
}

int WriteRecordFileAt(const std::filesystem::path& folder, std::string_view name, int kind,
                      int mode, Clock& clock) {
    CRecordFileTarget target(folder, name, mode);
    return WriteRecordFile(kind, clock);
}
