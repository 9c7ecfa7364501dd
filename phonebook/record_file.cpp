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

// Puts the value into its span, followed by a zero byte unless it fills the span.
void PutSpan(char* slot, Span span, std::string_view value) {
    std::size_t length = std::min(value.size(), span.width);
    value.copy(slot + span.offset, length);
    if (length < span.width) slot[span.offset + length] = '\0';
}

// The value of a span: its bytes up to a zero byte.
std::string_view SpanText(const char* slot, Span span) {
    std::string_view bytes(slot + span.offset, span.width);
    return bytes.substr(0, bytes.find('\0'));
}

template <std::size_t N>
void AppendLines(std::string& out, std::size_t slots, const Span (&spans)[N]) {
    for (std::size_t i = 0; i < slots && i < kRecordSlotCount; ++i) {
        const char* slot = RecordBuffer.Slot(i);
        if (slot[0] == ' ') break;
        for (std::size_t f = 0; f < N; ++f) {
            if (f > 0) out += ',';
            out += SpanText(slot, spans[f]);
        }
        out += "\r\n";
    }
}

const std::string& ColumnLine(int kind) {
    static const std::string speedDial =
        Utf8ToCp932Lossy(std::string(kSpeedDialColumnLine) + "\r\n");
    static const std::string extension =
        Utf8ToCp932Lossy(std::string(kExtensionColumnLine) + "\r\n");
    return kind == kRecordFileSpeedDial ? speedDial : extension;
}

void AppendSpeedDialTable(std::string& out) {
    RecordBuffer.Empty();
    ExchangeRecord record;
    for (int number = 0; number < kSpeedDialCount; ++number) {
        GetSpeedDial(CommittedBank, number, record);
        char* slot = RecordBuffer.Slot(static_cast<std::size_t>(number));
        char digits[12];
        std::snprintf(digits, sizeof digits, "%04d", number);
        PutSpan(slot, kSpeedDialSpans[0], digits);
        PutSpan(slot, kSpeedDialSpans[1], FieldText(record.PhoneNumber));
        PutSpan(slot, kSpeedDialSpans[2], FieldText(record.Name));
        PutSpan(slot, kSpeedDialSpans[3], FieldText(record.Reading));
        PutSpan(slot, kSpeedDialSpans[4], FieldText(record.Usage));
        PutSpan(slot, kSpeedDialSpans[5], FieldText(record.SpeedDialGroup));
        slot[kSpeedDialSpans[6].offset] = static_cast<char>(record.TrunkGroup);
    }
    out += ColumnLine(kRecordFileSpeedDial);
    AppendLines(out, kSpeedDialCount, kSpeedDialSpans);
}

void AppendExtensionTable(std::string& out) {
    RecordBuffer.Empty();
    const auto& positions = ExtensionPositions();
    ExchangeRecord record;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        GetExtension(positions[i], record);
        char* slot = RecordBuffer.Slot(i);
        char digits[12];
        std::snprintf(digits, sizeof digits, "%03d", positions[i]);
        PutSpan(slot, kExtensionSpans[0], digits);
        PutSpan(slot, kExtensionSpans[1], FieldText(record.PhoneNumber));
        PutSpan(slot, kExtensionSpans[2], FieldText(record.Name));
        PutSpan(slot, kExtensionSpans[3], FieldText(record.Reading));
    }
    out += ColumnLine(kRecordFileExtension);
    AppendLines(out, positions.size(), kExtensionSpans);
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
    RecordBuffer.Empty();
    std::size_t count = 0;
    if (HasFileHeaderRecord(head)) {
        g_HeaderAnnotation = ParseHeaderAnnotation(head);
    } else {
        count = head.copy(RecordBuffer.Bytes.data(), head.size());
    }
    count += std::fread(RecordBuffer.Bytes.data() + count, 1, RecordBuffer.Bytes.size() - count,
                        file.get());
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
