/*
 * Writes the header record by joining its parts in order and reads the annotation back by fixed
 * offsets. The two agree only while the separators and field widths here add up to the offsets in
 * FileHeaderRecord.
 */
#include "phonebook/header_record.h"

#include <cstdio>

HeaderAnnotation g_HeaderAnnotation = HeaderAnnotation::Blank();

HeaderAnnotation HeaderAnnotation::Blank() {
    HeaderAnnotation a;
    a.field1.fill(' ');
    a.field2.fill(' ');
    a.field3.fill(' ');
    a.field4.fill(' ');
    a.field5.fill(' ');
    a.field6.fill(' ');
    return a;
}

namespace {

template <std::size_t N>
std::string_view View(const std::array<char, N>& field) {
    return std::string_view(field.data(), N);
}

template <std::size_t N>
void TakeField(std::string_view record, std::size_t offset, std::array<char, N>& field) {
    for (std::size_t i = 0; i < N; ++i) {
        char c = offset + i < record.size() ? record[offset + i] : ' ';
        // A zero byte would end the text early for code that reads the field as a zero-terminated
        // string.
        field[i] = c == '\0' ? ' ' : c;
    }
}

}  // namespace

std::string FormatFileHeaderRecord(const LocalTime& time, const HeaderAnnotation& annotation) {
    char stamp[32];
    // The remainders keep every part at its fixed width, so that the stamp has the 12 characters
    // appended below.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", time.year % 10000, time.month % 100,
                  time.day % 100, time.hour % 100, time.minute % 100);
    std::string record;
    record.reserve(kFileHeaderSize);
    record.append(stamp, 12);
    record += ',';
    record += View(annotation.field1);
    record += ',';
    record += View(annotation.field2);
    record += ',';
    record += View(annotation.field3);
    record += View(annotation.field4);
    // Annotation 4 ends at byte 84; two blanks and the comma fill 85 to 87, which puts annotation
    // 5 at 88.
    record += "  ,";
    record += View(annotation.field5);
    record += ',';
    record += View(annotation.field6);
    // Annotation 6 ends at byte 184, and these seven bytes bring the record to 192.
    record += ",    \r\n";
    return record;
}

HeaderAnnotation ParseHeaderAnnotation(std::string_view record) {
    HeaderAnnotation a;
    TakeField(record, FileHeaderRecord::kField1, a.field1);
    TakeField(record, FileHeaderRecord::kField2, a.field2);
    TakeField(record, FileHeaderRecord::kField3, a.field3);
    TakeField(record, FileHeaderRecord::kField4, a.field4);
    TakeField(record, FileHeaderRecord::kField5, a.field5);
    TakeField(record, FileHeaderRecord::kField6, a.field6);
    return a;
}
