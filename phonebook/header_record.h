// The 192-byte header record that starts every file the tool writes, and the annotation it
// carries from the last file read into the next file written.
//
// Layout: bytes 0-11 date and time "YYYYMMDDhhmm", then "," annotation 1 (24) "," annotation 2
// (24) "," annotation 3 (16) annotation 4 (6) two blanks "," annotation 5 (24) "," annotation 6
// (72) "," four blanks, CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/local_time.h"

constexpr std::size_t kFileHeaderSize = 192;

// The six annotation fields, blank-padded CP932 bytes.
struct HeaderAnnotation {
    std::array<char, 24> field1;
    std::array<char, 24> field2;
    std::array<char, 16> field3;
    std::array<char, 6> field4;
    std::array<char, 24> field5;
    std::array<char, 72> field6;

    // All six fields blank.
    static HeaderAnnotation Blank();
    bool operator==(const HeaderAnnotation&) const = default;
};

// The annotation of the last file read; blanks at start-up. Written into every header record.
extern HeaderAnnotation g_HeaderAnnotation;

// Byte offsets of the annotation fields inside a header record.
struct FileHeaderRecord {
    static constexpr std::size_t kField1 = 13;
    static constexpr std::size_t kField2 = 38;
    static constexpr std::size_t kField3 = 63;
    static constexpr std::size_t kField4 = 79;
    static constexpr std::size_t kField5 = 88;
    static constexpr std::size_t kField6 = 113;
};

// The 192-byte header record for the given time and annotation.
std::string FormatFileHeaderRecord(const LocalTime& time, const HeaderAnnotation& annotation);

// The annotation fields taken from a header record (or an annotation line); bytes the text does
// not reach and zero bytes become blanks.
HeaderAnnotation ParseHeaderAnnotation(std::string_view record);

// True when the text starts with a header record: its first byte is "2", the first digit of
// the year.
inline bool HasFileHeaderRecord(std::string_view text) { return !text.empty() && text[0] == '2'; }
