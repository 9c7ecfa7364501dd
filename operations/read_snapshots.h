// Read snapshots: every successful read from a main unit keeps a copy of the work files the main
// unit sent, so that an earlier state can always be looked at or written back.
//
//   FOLDER/snapshots/20261214-093000-192.168.1.10/   sys-tan.txt naisen.txt   (phone book)
//                                                    naityaklog.txt           (call history)
//                                                    snapshot.txt             (the note)
//
// The note holds one "key=value" line each: sequence, time, host, device-type, firmware,
// contents ("phonebook" or "history"), purpose ("read", "diff", "verify") and files. The newest
// kSnapshotsKept snapshots are kept; only folders with a note are counted or removed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

constexpr int kSnapshotsKept = 50;
inline constexpr std::string_view kSnapshotFolderName = "snapshots";
inline constexpr std::string_view kSnapshotNoteName = "snapshot.txt";

struct ReadSnapshot {
    std::filesystem::path folder;
    long sequence = 0;
    std::string time;  // "2026-12-14 09:30:00"
    std::string host;
    std::string deviceType;
    std::string firmware;
    std::string contents;  // "phonebook" or "history"
    std::string purpose;   // "read", "diff" or "verify"
    std::vector<std::string> files;
};

// What the snapshot is about: who sent the files and why they were read.
struct SnapshotSource {
    std::string host;
    std::string deviceType;
    std::string firmware;
    std::string contents;
    std::string purpose = "read";
};

// Copies the files (names inside workFolder) into a new snapshot under
// rootFolder/snapshots, then removes the oldest snapshots beyond kSnapshotsKept. The new
// snapshot's folder; empty when it could not be made whole (nothing half-made is left).
std::filesystem::path KeepReadSnapshot(const std::filesystem::path& rootFolder,
                                       const std::filesystem::path& workFolder,
                                       const std::vector<std::string>& files,
                                       const SnapshotSource& source, const LocalTime& time);

// The snapshots under rootFolder/snapshots, newest first.
std::vector<ReadSnapshot> ListReadSnapshots(const std::filesystem::path& rootFolder);

// The snapshot a user names: a folder holding a note, or the name of one under
// rootFolder/snapshots. Empty folder when there is none.
ReadSnapshot FindReadSnapshot(const std::filesystem::path& rootFolder, const std::string& name);
