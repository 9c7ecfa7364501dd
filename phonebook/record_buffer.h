// The process-wide values of the record files: where the next file is read or written, how the
// speed-dial reader treats the main unit's file, and the staging table both routines use.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Folder of the next read or write, as path text ending in "/"; set by the caller.
extern std::string WorkFolder;
// Name of the file inside WorkFolder; set by the caller.
extern std::string RecordFileName;
// 1 while the main unit's speed-dial file is read or written, 0 otherwise. It changes how the
// speed-dial reader cuts names and finds the trunk group.
extern int MainUnitMode;

constexpr std::size_t kRecordSlotSize = 192;
constexpr std::size_t kRecordSlotCount = 10000;

// 10,000 slots of 192 bytes. The writer fills one slot per entry; the reader copies the raw file
// text into consecutive slots. A slot whose first byte is a blank is empty.
struct RecordStagingTable {
    std::array<char, kRecordSlotSize * kRecordSlotCount> Bytes;

    char* Slot(std::size_t index) { return Bytes.data() + index * kRecordSlotSize; }
    // Every slot blank.
    void Empty() { Bytes.fill(' '); }
};

extern RecordStagingTable RecordBuffer;
