/*
 * Keeps dated copies of files read from a main unit, each in its own folder with a note that
 * describes it. Keeping one lists the existing snapshots to find the next sequence number, claims
 * a new folder, copies the files, writes the note and then prunes the oldest. Listing and finding
 * both go through the note, which makes it the mark of a complete snapshot. The sequence number,
 * not the clock, sets the age order.
 */
#include "operations/read_snapshots.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/file_bytes.h"

namespace {

// The host as part of a folder name: letters, digits, "." and "-" kept, anything else "_".
std::string HostForName(std::string_view host) {
    std::string name;
    for (char c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
        name += plain ? c : '_';
    }
    return name.empty() ? "host" : name.substr(0, 64);
}

// The format must take its values in the order year, month, day, hour, minute, second, as both
// callers' formats do.
std::string Format(const char* format, const LocalTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, format, t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

// Commas are not escaped and ReadNote splits at them, so file names must not contain any.
std::string JoinFiles(const std::vector<std::string>& files) {
    std::string joined;
    for (const std::string& file : files) joined += (joined.empty() ? "" : ",") + file;
    return joined;
}

// Returns false, with the snapshot untouched, when the note cannot be read. Otherwise missing keys
// keep their defaults, unknown keys and lines without "=" are skipped, and the last of several
// equal keys wins.
bool ReadNote(const std::filesystem::path& folder, ReadSnapshot& snapshot) {
    std::optional<std::string> bytes = ReadWholeFile(folder / kSnapshotNoteName);
    if (!bytes) return false;
    // Clears what an earlier note left behind, since the caller may pass the same object again.
    snapshot = ReadSnapshot();
    snapshot.folder = folder;
    std::string_view text = *bytes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        // Splits at the first "=" only, so a value may itself contain one.
        const std::string value(line.substr(equals + 1));
        if (key == "sequence") snapshot.sequence = std::atol(value.c_str());
        if (key == "time") snapshot.time = value;
        if (key == "host") snapshot.host = value;
        if (key == "device-type") snapshot.deviceType = value;
        if (key == "firmware") snapshot.firmware = value;
        if (key == "contents") snapshot.contents = value;
        if (key == "purpose") snapshot.purpose = value;
        if (key == "files") {
            std::string_view rest = value;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                // Empty names are dropped: "a.txt,,b.txt" gives two files.
                if (comma != 0) snapshot.files.emplace_back(rest.substr(0, comma));
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        }
    }
    return true;
}

// A new folder for the snapshot: the time and host, with "-2", "-3", ... when that is taken.
std::filesystem::path NewSnapshotFolder(const std::filesystem::path& root,
                                        const std::string& base) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::filesystem::path folder =
            root / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        std::error_code ec;
        // Creating the folder is also the test whether the name is free, so two processes cannot
        // both claim it. False without an error means the directory exists and the next suffix is
        // tried; a real error ends the search, as another name would not help.
        if (std::filesystem::create_directory(folder, ec)) return folder;
        if (ec) return {};
    }
    return {};
}

}  // namespace

std::vector<ReadSnapshot> ListReadSnapshots(const std::filesystem::path& rootFolder) {
    std::vector<ReadSnapshot> snapshots;
    std::error_code ec;
    const std::filesystem::path root = rootFolder / kSnapshotFolderName;
    // With the error code given, a missing snapshots folder yields an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        std::error_code typeError;
        // is_directory follows links, so links are excluded separately. Pruning deletes listed
        // folders, and a linked folder does not belong to that set.
        if (!entry.is_directory(typeError) || entry.is_symlink(typeError)) continue;
        ReadSnapshot snapshot;
        if (ReadNote(entry.path(), snapshot)) snapshots.push_back(std::move(snapshot));
    }
    std::sort(snapshots.begin(), snapshots.end(), [](const ReadSnapshot& a, const ReadSnapshot& b) {
        // The higher sequence comes first; equal sequences fall back to the folder name, which
        // starts with the time. KeepReadSnapshot needs this order both for the next number and for
        // pruning.
        if (a.sequence != b.sequence) return a.sequence > b.sequence;
        return a.folder.filename() > b.folder.filename();
    });
    return snapshots;
}

std::filesystem::path KeepReadSnapshot(const std::filesystem::path& rootFolder,
                                       const std::filesystem::path& workFolder,
                                       const std::vector<std::string>& files,
                                       const SnapshotSource& source, const LocalTime& time) {
    const std::vector<ReadSnapshot> existing = ListReadSnapshots(rootFolder);
    // The list is newest first, so front() holds the highest number: after 12 comes 13.
    const long sequence = existing.empty() ? 1 : existing.front().sequence + 1;
    const std::filesystem::path root = rootFolder / kSnapshotFolderName;
    std::error_code ec;
    // A failure here is not checked, because NewSnapshotFolder then fails too and returns an empty
    // path.
    std::filesystem::create_directories(root, ec);
    const std::filesystem::path folder = NewSnapshotFolder(
        root, Format("%04d%02d%02d-%02d%02d%02d-", time) + HostForName(source.host));
    if (folder.empty()) return {};

    bool whole = true;
    for (const std::string& file : files) {
        std::error_code copyError;
        // After the first failed copy the rest are skipped. copy_file does not overwrite, so a
        // name listed twice counts as a failure.
        whole = whole && std::filesystem::copy_file(workFolder / file, folder / file, copyError);
    }
    const std::string note = "sequence=" + std::to_string(sequence) + "\n" +
                             "time=" + Format("%04d-%02d-%02d %02d:%02d:%02d", time) + "\n" +
                             "host=" + source.host + "\n" + "device-type=" + source.deviceType +
                             "\n" + "firmware=" + source.firmware + "\n" +
                             "contents=" + source.contents + "\n" + "purpose=" + source.purpose +
                             "\n" + "files=" + JoinFiles(files) + "\n";
    // The note is written last: a folder without one is no snapshot.
    whole = whole && WriteWholeFile(folder / kSnapshotNoteName, note);
    if (!whole) {
        std::filesystem::remove_all(folder, ec);
        return {};
    }

    const std::vector<ReadSnapshot> all = ListReadSnapshots(rootFolder);
    // Listed again so that the new snapshot counts. With 51 snapshots and 50 kept, only index 50,
    // the oldest, is removed; the new one has the highest sequence and stays.
    for (std::size_t i = kSnapshotsKept; i < all.size(); ++i) {
        std::filesystem::remove_all(all[i].folder, ec);
    }
    return folder;
}

// The name is first tried as a path of its own, then under the snapshots folder, so a matching
// folder with a note in the current directory takes precedence.
ReadSnapshot FindReadSnapshot(const std::filesystem::path& rootFolder, const std::string& name) {
    ReadSnapshot snapshot;
    std::error_code ec;
    for (const std::filesystem::path& folder :
         {std::filesystem::path(name), rootFolder / kSnapshotFolderName / name}) {
        if (std::filesystem::is_directory(folder, ec) && ReadNote(folder, snapshot)) {
            return snapshot;
        }
    }
    return ReadSnapshot();
}
