// What changed at a site between two backups: the phone book entries added, removed and changed
// (by speed-dial number or extension position, with the old and new name and number) and the
// call-history records that are new, found by comparing the tables the files hold, never their
// bytes (every file's header record carries the time it was saved).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "operations/phone_book_diff.h"

struct EntryChangeRow {
    int number = 0;  // speed-dial number, or extension position
    EntryChange change = EntryChange::Changed;
    std::string oldName, oldNumber, newName, newNumber;  // CP932
};

struct SiteChanges {
    bool firstBackup = false;  // the previous folder held no backup of a part read now
    std::vector<EntryChangeRow> speedDial;
    std::vector<EntryChangeRow> extension;
    int newCallRecords = 0;
    bool callHistoryDiffers = false;  // any record added or gone
    bool Any() const {
        return firstBackup || !speedDial.empty() || !extension.empty() || callHistoryDiffers;
    }
};

// Compares the backup files of previousFolder with those of newFolder, for the parts read. Loads
// them into the process-wide banks and call-history table: call it only where nothing else uses
// them (the fleet backup's own process, between the sites' processes).
SiteChanges CompareSiteBackups(const std::filesystem::path& previousFolder,
                               const std::filesystem::path& newFolder, bool phoneBook,
                               bool callHistory);
