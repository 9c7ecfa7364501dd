/*
 * Turns two backup folders of one site into a list of differences. The phone book files of each
 * folder are loaded in turn into the same process-wide banks and copied out as tables, so the
 * first copy has to be taken before the second load. Block differences then become rows with old
 * and new values. Call history is reduced to a count per distinct record, and the two sets of
 * counts are compared.
 */
#include "operations/site_changes.h"

#include <algorithm>
#include <map>
#include <optional>

#include "callhistory/call_history_csv.h"
#include "callhistory/call_history_line.h"
#include "callhistory/call_history_table.h"
#include "operations/site_backup_job.h"
#include "phonebook/extension_directory.h"
#include "phonebook/local_files.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/usage_group_list.h"
#include "platform/silent_ui_port.h"

namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The tables of the two phone book files; a file that stores no entry leaves its table empty.
PhoneBookTables LoadTables(const std::filesystem::path& folder) {
    CSilentUiPort ui;
    // Both folders pass through the same banks, so they are reset before the loads, and the tables
    // are copied out only after both files have been loaded.
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    LoadLocalFile(folder / kBackupSpeedDialDocument, kLocalFileSpeedDial, ui);
    LoadLocalFile(folder / kBackupExtensionDocument, kLocalFileExtension, ui);
    return CaptureCommittedTables();
}

// The records of a call-history file, each as its columns after the item number (which moves as
// new calls come in), counted.
std::map<std::string, int> LoadCallRecords(const std::filesystem::path& path) {
    CSilentUiPort ui;
    ClearCallHistory();
    std::map<std::string, int> records;
    // A missing file, or a load result other than 1, gives an empty map. When that happens for the
    // previous folder, each record of the new one counts as new.
    if (!Exists(path) || LoadCallHistoryCsv(path, ui) != 1) return records;
    for (const CallHistoryRecord& record : g_CallHistoryTable.records) {
        if (record.ItemNo == 0) continue;
        const auto columns = CallHistoryCsvColumns(record);
        std::string key;
        // Starts at 1 to leave out the item number. The separator keeps the column borders in the
        // key: "ab", "c" and "a", "bc" would otherwise give the same text.
        for (std::size_t c = 1; c < columns.size(); ++c) {
            key += columns[c];
            key += '\x1f';
        }
        ++records[key];
    }
    ClearCallHistory();
    return records;
}

template <std::size_t N>
void AddRows(const std::vector<std::array<std::string, N>>& before,
             const std::vector<std::array<std::string, N>>& after, const BlockDifferences& block,
             bool extension, std::vector<EntryChangeRow>& rows) {
    const auto& positions = ExtensionPositions();
    for (const EntryDifference& difference : block.entries) {
        std::size_t index = static_cast<std::size_t>(difference.number);
        if (extension) {
            // An extension difference carries a position, which has to be looked up: if the
            // positions began 5, 7, number 7 would be row 1. A speed-dial number is used as the
            // row index directly.
            const auto at = std::find(positions.begin(), positions.end(), difference.number);
            index = static_cast<std::size_t>(at - positions.begin());
        }
        // Must come before the tables are indexed. A negative speed-dial number has become a huge
        // size_t in the cast and is skipped here as well.
        if (index >= before.size() || index >= after.size()) continue;
        // Speed dial: phone number, name; extension directory: extension number, name.
        rows.push_back({difference.number, difference.change, before[index][1], before[index][0],
                        after[index][1], after[index][0]});
    }
}

}  // namespace

SiteChanges CompareSiteBackups(const std::filesystem::path& previousFolder,
                               const std::filesystem::path& newFolder, bool phoneBook,
                               bool callHistory) {
    SiteChanges changes;
    if (phoneBook) {
        if (!Exists(previousFolder / kBackupSpeedDialDocument) ||
            !Exists(previousFolder / kBackupExtensionDocument)) {
            changes.firstBackup = true;
        } else {
            const PhoneBookTables before = LoadTables(previousFolder);
            const PhoneBookTables after = LoadTables(newFolder);
            int selection[kWriteSelCount];
            std::fill(std::begin(selection), std::end(selection), 1);
            for (const BlockDifferences& block : ComparePhoneBooks(before, after, selection)) {
                // The last block is the extension directory; the rows of the other blocks gather
                // in speedDial.
                const bool extension = block.block == kWriteSelCount - 1;
                if (extension) {
                    AddRows(before.extension, after.extension, block, true, changes.extension);
                } else {
                    AddRows(before.speedDial, after.speedDial, block, false, changes.speedDial);
                }
            }
        }
        SetStartUpPhoneBook();
    }
    if (callHistory) {
        const std::filesystem::path previous = previousFolder / kBackupCallHistoryCsv;
        if (!Exists(previous)) changes.firstBackup = true;
        std::map<std::string, int> before = LoadCallRecords(previous);
        const std::map<std::string, int> after = LoadCallRecords(newFolder / kBackupCallHistoryCsv);
        for (const auto& [key, count] : after) {
            // A key not seen before is inserted with count 0. A record held once before and three
            // times now adds 2 to newCallRecords; three before and one now adds nothing but still
            // sets callHistoryDiffers.
            int& old = before[key];
            if (count > old) changes.newCallRecords += count - old;
            if (count != old) changes.callHistoryDiffers = true;
            old = -1;  // seen
        }
        // Keys met in the loop above now hold -1, so a positive count here is a record that the
        // new file lacks entirely.
        for (const auto& [key, count] : before) {
            if (count > 0) changes.callHistoryDiffers = true;
        }
    }
    return changes;
}
