// The call-history archive: every call a read or a history file brought, kept in one SQLite file
// per main unit, so that reports can reach back further than the main unit's last 1,000 calls.
//
//   CCallArchive archive;
//   if (!archive.Open(CallArchivePathForHost(folder, host), error)) -> error names the file
//   int added = archive.AddRecords(records, error);  // -1: error, archive unchanged
//
// A record's identity is its content without the item number (callarchive/call_identity.h):
// after an add the archive holds each content as many times as the most any single add held it.
// One add is one transaction (write-ahead log, synchronous commits): a crash leaves the archive as
// before or as after it. Other processes may use the same file at once; a busy archive is waited
// for (kCallArchiveBusyTimeoutMs) before an add fails. A file that is not an archive of this tool,
// or is damaged, is reported by name and never written.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "callarchive/call_facts.h"
#include "callhistory/call_history_record.h"

struct sqlite3;

constexpr int kCallArchiveBusyTimeoutMs = 10000;

// The archive file of a main unit in the data folder, and the default archive's file (an empty
// host): "callarchive.sqlite", or "callarchive-HOST.sqlite" with every character of HOST other
// than letters, digits, '.', '-' and '_' written as '_'.
std::filesystem::path CallArchivePathForHost(const std::filesystem::path& dataFolder,
                                             std::string_view host);

// What `stats` shows of an archive.
struct CallArchiveStats {
    long long records = 0;
    long long answered = 0;
    long long adds = 0;  // adds that brought at least one new record
    int firstDay = 0;    // YYYYMMDD of the earliest and latest dated call; 0 when none
    int lastDay = 0;
    long long undated = 0;    // records without a readable call date
    long long fileBytes = 0;  // the database file with its write-ahead log
};

// Which records `ListRecords` gives back: days from and to (YYYYMMDD, both included), only the
// missed calls, only the calls of an extension (caller, called or answering party).
struct CallArchiveFilter {
    int fromDay = 0;
    int toDay = 99991231;
    bool missedOnly = false;
    std::string extension;  // CP932 bytes; empty: every call
};

class CCallArchive {
  public:
    CCallArchive() = default;
    ~CCallArchive();
    CCallArchive(const CCallArchive&) = delete;
    CCallArchive& operator=(const CCallArchive&) = delete;

    // Opens (creating when absent) the archive; false with a message naming the file in error.
    bool Open(const std::filesystem::path& file, std::string& error);
    // Opens an archive that exists; false with a message naming the file when there is none.
    bool OpenExisting(const std::filesystem::path& file, std::string& error);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // While another process holds the archive, calls onWait between short waits (the desktop
    // tool handles its window's events there); the archive is still given up as busy after
    // kCallArchiveBusyTimeoutMs. Set before Open.
    void SetBusyWait(std::function<void()> onWait) { m_onBusyWait = std::move(onWait); }
    const std::filesystem::path& File() const { return m_file; }

    // Adds the records of one read or one file in one transaction; the number of records new
    // to the archive, or -1 with a message in error (the archive unchanged). Empty records
    // (nothing but an item number) are not calls and are skipped.
    int AddRecords(const std::vector<CallHistoryRecord>& records, std::string& error);

    // Adds every record line of a call-history file (callarchive/call_history_file_records.h) in
    // one transaction, as AddRecords. A file that is the archive itself (or its write-ahead log)
    // is refused before anything is written.
    int AddFile(const std::filesystem::path& file, std::string& error);

    // True when the path names the archive's file or one of SQLite's files beside it.
    bool IsArchiveFile(const std::filesystem::path& path) const;

    // The number of records held; -1 with a message in error.
    long long RecordCount(std::string& error);
    bool Stats(CallArchiveStats& stats, std::string& error);

    // The records the filter selects in the order of their calls (day, time, then the order they
    // were added), numbered 1, 2, ... in that order.
    bool ListRecords(const CallArchiveFilter& filter, std::vector<CallHistoryRecord>& records,
                     std::string& error);

    // The facts of the dated calls from fromDay to toDay (YYYYMMDD, both included), for a report.
    // withParties: also the called party and group (read from the stored record; slower).
    bool CallFactsBetween(int fromDay, int toDay, bool withParties, std::vector<CallFacts>& facts,
                          std::string& error);

    // Checks the file and rebuilds it compactly.
    bool Vacuum(std::string& error);

  private:
    bool Fail(std::string& error, std::string_view what);
    bool Execute(const char* sql, std::string& error);
    bool CreateOrCheckSchema(std::string& error);
    static int OnBusy(void* archive, int attempt);

    sqlite3* m_db = nullptr;
    std::filesystem::path m_file;
    std::function<void()> m_onBusyWait;
    std::chrono::steady_clock::time_point m_busySince;
};
