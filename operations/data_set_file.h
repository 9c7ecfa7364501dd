// data-set.txt: the main unit's data-setting records gathered from the dset files of a folder
// (dset-000.txt, dset-100.txt ... dset-800.txt, dset-9000.txt), rebuilt by every phone book read.
//
// The file starts with a 192-byte header record (the time of assembly, every annotation field
// blank, a line feed and a zero byte); then, for each dset file that exists, its text after its
// own 192-byte header, taken in chunks of 192 bytes with the leading white space of each chunk
// removed.
#pragma once

#include <string>
#include <string_view>

#include "platform/local_time.h"

constexpr std::size_t kDataSetHeaderSize = 192;

// The header record of data-set.txt for the time.
std::string FormatDataSetHeader(const LocalTime& time);

// Rebuilds folder/data-set.txt. 1 when written, 0 when it could not be created or written (the
// read goes on without it).
int BuildDataSetFile(std::string_view folder, const LocalTime& time);
