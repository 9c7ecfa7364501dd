// What a phone book write would change on a main unit, and what it did change: the main unit's
// phone book read into a scratch folder without touching the tool's banks or work files, and an
// entry-by-entry comparison of two phone books, grouped by block of 500 speed-dial numbers.
//
//   PhoneBookTables file = CaptureCommittedTables();              // what a write would send
//   PhoneBookTables unit;
//   if (ReadMainUnitTables(link, workFolder, password, clock, "diff", unit) != 0) -> failure
//   auto blocks = ComparePhoneBooks(unit, file, g_bWriteSel);
//   text = FormatPhoneBookDifferences(blocks);                   // UTF-8, TAB-separated
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "link/file_list.h"

class CMainUnitLink;
class Clock;

// The fields of every entry as CP932 text, as GetSpeedDial and GetExtension give them from
// CommittedBank: speed dial phone number, name, reading, usage, group, trunk group; extension
// directory extension number, name, reading (the 36 shown positions in order).
struct PhoneBookTables {
    std::vector<std::array<std::string, 6>> speedDial;
    std::vector<std::array<std::string, 3>> extension;
};

// The tables of CommittedBank.
PhoneBookTables CaptureCommittedTables();

// Reads the main unit's phone book into a fresh scratch folder inside workFolder and takes its
// tables as the phone book read would load them. The banks, usage lists, HeaderAnnotation and
// the work files of workFolder are as they were afterwards; the scratch folder is removed, the
// files the main unit sent are kept as a read snapshot with the given purpose. 0 on success, -1
// when the transfer failed (after the link's own message).
int ReadMainUnitTables(CMainUnitLink& link, std::string_view workFolder, std::string_view password,
                       Clock& clock, std::string_view purpose, PhoneBookTables& tables);

struct FieldChange {
    std::string field;     // the field's name (UTF-8)
    std::string oldValue;  // CP932, the main unit's
    std::string newValue;  // CP932, the file's (or what was sent)
};

enum class EntryChange { Added, Removed, Changed };

struct EntryDifference {
    int number = 0;  // speed-dial number or position
    EntryChange change = EntryChange::Changed;
    // Changed: the fields that differ. Added and Removed: every field of the entry that has a
    // value, old or new.
    std::vector<FieldChange> fields;
};

struct BlockDifferences {
    int block = 0;  // 0-19 speed-dial blocks, 20 the extension directory
    std::vector<EntryDifference> entries;
};

// Compares the selected blocks (selection entry k for block k, entry 20 the extension
// directory). An entry counts as present when its phone number (extension number), name or
// reading is set; two absent entries are equal whatever their other fields hold. One element
// per selected block, in order, empty entries where the block is equal.
std::vector<BlockDifferences> ComparePhoneBooks(const PhoneBookTables& mainUnit,
                                                const PhoneBookTables& file,
                                                const int (&selection)[kWriteSelCount]);

// The number of differing entries.
int CountDifferences(const std::vector<BlockDifferences>& blocks);

// The comparison as UTF-8 text: per block a heading line with its count, then one line per entry
// "NUMBER<TAB>追加|削除|変更<TAB>...", then a total line.
std::string FormatPhoneBookDifferences(const std::vector<BlockDifferences>& blocks);
