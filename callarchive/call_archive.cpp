/*
 * Keeps call-history records in an SQLite database, so that a record read again from a later file
 * is stored once while true repeats stay separate rows. Open must succeed first: it rejects
 * foreign files, then creates or checks the schema, and the calls that read or write records
 * report an error while the shared handle m_db is null. AddFile reads a file into records and
 * hands them to AddRecords, which inserts the new copies in one transaction. Listing and
 * statistics work on day, time and answer columns taken from the record, and rebuild the record
 * from its stored content where they need more.
 */
#include "callarchive/call_archive.h"

#include <sqlite3.h>

#include <fstream>
#include <string>
#include <thread>
#include <unordered_map>

#include "callarchive/call_history_file_records.h"
#include "callarchive/call_identity.h"
#include "callarchive/sqlite_statement.h"
#include "phonebook/fixed_field.h"

namespace {

// Marks a database as this tool's call-history archive (PRAGMA application_id), so that another
// program's database is never taken for one.
constexpr std::int64_t kArchiveApplicationId = 0x56584341;  // "VXCA"
// Stored as user_version. A file with a higher number is refused; one with an equal or lower
// number is opened with its tables as they are.
constexpr std::int64_t kArchiveSchemaVersion = 1;

// The length is given because the header's 16th byte is the NUL after "3"; without it the view
// would end at 15 bytes.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// The content index is not unique on purpose: identical calls may stand in several rows, one for
// each copy. calls_by_day holds every column CallFactsBetween reads without parties, so that query
// can be answered from the index alone.
constexpr const char* kSchema =
    "CREATE TABLE calls("
    " id INTEGER PRIMARY KEY,"
    " content_hash INTEGER NOT NULL,"  // CallContentHash(content)
    " content BLOB NOT NULL,"          // the record without its item number
    " day INTEGER NOT NULL,"           // YYYYMMDD, 0 when undated
    " second INTEGER NOT NULL,"        // call time, seconds after midnight; -1 unknown
    " answered INTEGER NOT NULL,"
    " ring_s INTEGER NOT NULL,"  // -1 unknown
    " talk_s INTEGER NOT NULL,"  // -1 unknown
    " add_id INTEGER NOT NULL);"
    "CREATE INDEX calls_by_content ON calls(content_hash);"
    "CREATE INDEX calls_by_day ON calls(day, second, answered, ring_s, talk_s);"
    "CREATE TABLE adds("
    " id INTEGER PRIMARY KEY,"
    " added_at TEXT NOT NULL,"
    " records INTEGER NOT NULL,"
    " new_records INTEGER NOT NULL);";

std::string Quoted(const std::filesystem::path& file) { return file.string(); }

// The first bytes of a file; fewer (or none) when it is shorter or cannot be read.
std::string LeadingBytes(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // A short read still reports its count, so an unreadable file yields an empty string, which
    // Open then takes for a mismatch.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A missing file counts as 0, which lets Stats add the size of a -wal file that may not exist.
long long FileSize(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<long long>(size);
}

// Compares whole fields, so extension 10 does not match 100; a match in one of the three fields is
// enough.
bool MatchesExtension(const CallHistoryRecord& r, std::string_view extension) {
    return FieldText(r.CallerExtension) == extension || FieldText(r.CalledParty) == extension ||
           FieldText(r.AnsweringParty) == extension;
}

}  // namespace

// An empty host gets the common file name. Otherwise each byte outside letters, digits, '.', '-'
// and '_' becomes '_', so a slash cannot split the name into folders: host "pbx:80" gives
// callarchive-pbx_80.sqlite.
std::filesystem::path CallArchivePathForHost(const std::filesystem::path& dataFolder,
                                             std::string_view host) {
    if (host.empty()) return dataFolder / "callarchive.sqlite";
    std::string name = "callarchive-";
    for (const char c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        name.push_back(plain ? c : '_');
    }
    name += ".sqlite";
    return dataFolder / name;
}

CCallArchive::~CCallArchive() { Close(); }

// Can be called repeatedly, and on an archive that was never opened. m_file is kept, so later "not
// open" messages still name the file.
void CCallArchive::Close() {
    if (m_db != nullptr) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Always returns false, so callers can write "return Fail(...)". Open turns on extended result
// codes; the mask 0xFF cuts them back to the primary code, so every variant of SQLITE_CORRUPT is
// recognised as damage.
bool CCallArchive::Fail(std::string& error, std::string_view what) {
    const int code = m_db != nullptr ? sqlite3_extended_errcode(m_db) & 0xFF : SQLITE_ERROR;
    error = Quoted(m_file);
    error += ": ";
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        error += "the call-history archive is damaged (";
        error += m_db != nullptr ? sqlite3_errmsg(m_db) : "unreadable";
        error += "); it is left as it is";
        return false;
    }
    error += what;
    if (m_db != nullptr) {
        error += ": ";
        error += sqlite3_errmsg(m_db);
    }
    return false;
}

bool CCallArchive::Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message copy is not needed, since Fail reads the text from the connection, but SQLite
    // allocated it and it must be freed here.
    sqlite3_free(message);
    return Fail(error, "the call-history archive cannot be used");
}

// Closes the previous archive first, so after any failure no archive is open. A missing or
// zero-length file passes the checks and becomes a new archive.
bool CCallArchive::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    m_file = file;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            error = Quoted(file) + ": not a call-history archive (not a regular file)";
            return false;
        }
        // SQLite would take a file of another kind for an empty database and write over it.
        if (FileSize(file) > 0 && LeadingBytes(file, kSqliteMagic.size()) != kSqliteMagic) {
            error = Quoted(file) + ": not a call-history archive of this tool; it is left as it is";
            return false;
        }
    }
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one archive
    // object at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails, and it holds the error
        // text; Fail must read it before Close releases it.
        Fail(error, "the call-history archive cannot be opened");
        Close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // The choice is made once per Open, so m_onBusyWait has to be set before it. Both ways give up
    // after the same kCallArchiveBusyTimeoutMs.
    if (m_onBusyWait) {
        sqlite3_busy_handler(m_db, &CCallArchive::OnBusy, this);
    } else {
        sqlite3_busy_timeout(m_db, kCallArchiveBusyTimeoutMs);
    }
    if (!CreateOrCheckSchema(error)) {
        Close();
        return false;
    }
    return true;
}

// SQLite calls this while another connection holds a needed lock, with attempt 0 at the start of
// each wait, which restarts the clock. Returning 0 gives up and the statement fails as busy; 1
// tries again. The callback runs about every 5 ms inside a running statement, so it must not use
// this archive.
int CCallArchive::OnBusy(void* archive, int attempt) {
    auto* self = static_cast<CCallArchive*>(archive);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) self->m_busySince = now;
    if (now - self->m_busySince >= std::chrono::milliseconds(kCallArchiveBusyTimeoutMs)) return 0;
    self->m_onBusyWait();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 1;
}

// Open would create a missing file; this refuses instead, for callers that only want to read. The
// previously open archive is closed in that case too.
bool CCallArchive::OpenExisting(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Close();
        m_file = file;
        error = file.string() + ": no call-history archive here yet (nothing has been added)";
        return false;
    }
    return Open(file, error);
}

bool CCallArchive::CreateOrCheckSchema(std::string& error) {
    // Reads only, until the file is known to be an archive or a new, empty database.
    auto identify = [&](std::int64_t& applicationId, std::int64_t& objects, std::int64_t& version) {
        CSqliteStatement id(m_db, "PRAGMA application_id");
        if (!id.Prepared() || !id.Step()) return false;
        applicationId = id.Int(0);
        CSqliteStatement count(m_db, "SELECT count(*) FROM sqlite_master");
        if (!count.Prepared() || !count.Step()) return false;
        objects = count.Int(0);
        CSqliteStatement userVersion(m_db, "PRAGMA user_version");
        if (!userVersion.Prepared() || !userVersion.Step()) return false;
        version = userVersion.Int(0);
        return true;
    };
    std::int64_t applicationId = 0;
    std::int64_t objects = 0;
    std::int64_t version = 0;
    if (!identify(applicationId, objects, version)) {
        return Fail(error, "the call-history archive cannot be read");
    }
    // Both must be zero: a database without an application id but with tables belongs to another
    // program and is refused below.
    const bool fresh = applicationId == 0 && objects == 0;
    if (!fresh && applicationId != kArchiveApplicationId) {
        error = Quoted(m_file) + ": not a call-history archive of this tool (another database); " +
                "it is left as it is";
        return false;
    }
    if (!fresh && version > kArchiveSchemaVersion) {
        error = Quoted(m_file) + ": the call-history archive was written by a newer version of " +
                "the tool; it is left as it is";
        return false;
    }
    {
        // SQLite answers with the mode now in force and may keep the old one without an error, so
        // the text is compared. The switch cannot be made inside a transaction, hence its place
        // before BEGIN.
        CSqliteStatement mode(m_db, "PRAGMA journal_mode=WAL");
        if (!mode.Prepared() || !mode.Step() || mode.Text(0) != "wal") {
            return Fail(error, "the call-history archive cannot use its write-ahead log");
        }
    }
    // This setting belongs to the connection, not the file, so it is made at every open, also for
    // an existing archive.
    if (!Execute("PRAGMA synchronous=FULL", error)) return false;
    if (!fresh) return true;

    // Another process may be creating the same archive: decide again inside the transaction.
    if (!Execute("BEGIN IMMEDIATE", error)) return false;
    if (!identify(applicationId, objects, version)) {
        Execute("ROLLBACK", error);
        return Fail(error, "the call-history archive cannot be read");
    }
    // Another process finished creating the archive between the first look and the lock; nothing
    // is left to write.
    if (applicationId == kArchiveApplicationId) return Execute("COMMIT", error);
    if (objects != 0) {
        std::string ignored;
        Execute("ROLLBACK", ignored);
        error = Quoted(m_file) + ": not a call-history archive of this tool (another database); " +
                "it is left as it is";
        return false;
    }
    std::string pragmas = "PRAGMA application_id=";
    pragmas += std::to_string(kArchiveApplicationId);
    pragmas += ";PRAGMA user_version=";
    pragmas += std::to_string(kArchiveSchemaVersion);
    // The tables and both header numbers are committed together, so an interrupted creation leaves
    // a database that still counts as fresh. The rollback writes to its own string to keep the
    // first error.
    if (!Execute(kSchema, error) || !Execute(pragmas.c_str(), error) || !Execute("COMMIT", error)) {
        std::string ignored;
        Execute("ROLLBACK", ignored);
        return false;
    }
    return true;
}

// Returns how many records were new, 0 when the archive held them all, or -1 with nothing stored.
// The adds row is written even when nothing is new, and its records column counts the empty
// records that the loop skips.
int CCallArchive::AddRecords(const std::vector<CallHistoryRecord>& records, std::string& error) {
    if (m_db == nullptr) {
        error = Quoted(m_file) + ": the call-history archive is not open";
        return -1;
    }
    // IMMEDIATE takes the write lock before the held copies are counted, so no other process can
    // insert the same calls between the count and the inserts.
    if (!Execute("BEGIN IMMEDIATE", error)) return -1;
    int added = 0;
    bool ok = true;
    {
        CSqliteStatement addRow(m_db,
                                "INSERT INTO adds(added_at, records, new_records) "
                                "VALUES(strftime('%Y-%m-%dT%H:%M:%SZ','now'), ?, 0)");
        ok = addRow.Prepared();
        if (ok) {
            addRow.Bind(1, static_cast<std::int64_t>(records.size()));
            ok = addRow.Run();
        }
        // Must be read before the first call is inserted, since each insert changes the last row
        // id.
        const std::int64_t addId = sqlite3_last_insert_rowid(m_db);
        // The hash finds candidates through the index; comparing the content as well keeps two
        // records with the same hash apart.
        CSqliteStatement held(m_db,
                              "SELECT count(*) FROM calls WHERE content_hash=? AND content=?");
        CSqliteStatement insert(m_db,
                                "INSERT INTO calls(content_hash, content, day, second, answered, "
                                "ring_s, talk_s, add_id) VALUES(?,?,?,?,?,?,?,?)");
        ok = ok && held.Prepared() && insert.Prepared();
        // Per content: how many the archive held before this add, and how many of this add have
        // been seen so far. A copy is new once the add has seen more of it than were held.
        struct Seen {
            std::int64_t held = 0;
            std::int64_t seen = 0;
        };
        std::unordered_map<std::string, Seen> seen;
        seen.reserve(records.size());
        for (std::size_t i = 0; ok && i < records.size(); ++i) {
            const CallHistoryRecord& record = records[i];
            if (IsEmptyCallRecord(record)) continue;
            std::string content = CallContentKey(record);
            const std::int64_t hash = CallContentHash(content);
            // The key is moved into the map, so from here on the content is read through
            // entry->first.
            auto [entry, first] = seen.try_emplace(std::move(content));
            Seen& counts = entry->second;
            // Asked only at the first copy: a later query would also count the rows this add has
            // just inserted.
            if (first) {
                held.Bind(1, hash);
                held.BindBlob(2, entry->first);
                ok = held.Step();
                counts.held = held.Int(0);
                held.Reset();
                if (!ok) break;
            }
            // With 2 copies held and 3 in this add, seen reaches 1 and 2, which are skipped, then
            // 3, which is inserted. Adding the same file again then finds 3 held and inserts none.
            if (++counts.seen <= counts.held) continue;
            const CallFacts facts = CallFactsOf(record);
            insert.Bind(1, hash);
            insert.BindBlob(2, entry->first);
            insert.Bind(3, facts.day);
            insert.Bind(4, facts.second);
            insert.Bind(5, facts.answered ? 1 : 0);
            insert.Bind(6, facts.ringSeconds);
            insert.Bind(7, facts.talkSeconds);
            insert.Bind(8, addId);
            ok = insert.Run();
            insert.Reset();
            ++added;
        }
        if (ok) {
            // The row was inserted with 0 because the number is known only now.
            CSqliteStatement count(m_db, "UPDATE adds SET new_records=? WHERE id=?");
            ok = count.Prepared();
            if (ok) {
                count.Bind(1, added);
                count.Bind(2, addId);
                ok = count.Run();
            }
        }
    }
    if (!ok || !Execute("COMMIT", error)) {
        // Fail comes before the rollback because it reads the connection's last error. If COMMIT
        // failed, Execute has already filled in the message.
        if (!ok) Fail(error, "the records cannot be added to the call-history archive");
        std::string ignored;
        Execute("ROLLBACK", ignored);
        return -1;
    }
    return added;
}

// Compares the files themselves, not the spelling of the paths, so a link or relative path to the
// archive or one of SQLite's side files is recognised. A side file that does not exist simply does
// not match.
bool CCallArchive::IsArchiveFile(const std::filesystem::path& path) const {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        if (std::filesystem::equivalent(path, m_file.string() + suffix, ec)) return true;
    }
    return false;
}

int CCallArchive::AddFile(const std::filesystem::path& file, std::string& error) {
    if (IsArchiveFile(file)) {
        error = file.string() + ": is the call-history archive itself, not a call-history file";
        return -1;
    }
    std::vector<CallHistoryRecord> records;
    if (!ReadCallHistoryFileRecords(file, records, error)) return -1;
    return AddRecords(records, error);
}

long long CCallArchive::RecordCount(std::string& error) {
    CallArchiveStats stats;
    if (!Stats(stats, error)) return -1;
    return stats.records;
}

bool CCallArchive::Stats(CallArchiveStats& stats, std::string& error) {
    stats = CallArchiveStats{};
    if (m_db == nullptr) {
        error = Quoted(m_file) + ": the call-history archive is not open";
        return false;
    }
    // nullif hides day 0 from min, so undated calls do not become the first day; they are counted
    // by sum(day=0) instead.
    CSqliteStatement calls(m_db,
                           "SELECT count(*), coalesce(sum(answered),0), sum(day=0), "
                           "min(nullif(day,0)), max(day) FROM calls");
    if (!calls.Prepared() || !calls.Step()) return Fail(error, "the archive cannot be read");
    stats.records = calls.Int(0);
    stats.answered = calls.Int(1);
    stats.undated = calls.Int(2);
    stats.firstDay = static_cast<int>(calls.Int(3));
    stats.lastDay = static_cast<int>(calls.Int(4));
    CSqliteStatement adds(m_db, "SELECT count(*) FROM adds WHERE new_records>0");
    if (!adds.Prepared() || !adds.Step()) return Fail(error, "the archive cannot be read");
    stats.adds = adds.Int(0);
    // Committed rows can stay in the -wal file until a checkpoint, so the main file alone would
    // show too little.
    stats.fileBytes = FileSize(m_file) + FileSize(m_file.string() + "-wal");
    return true;
}

// A range starting at 0 includes undated calls, which sort first. Calls with the same day and
// second come in the order they were added.
bool CCallArchive::ListRecords(const CallArchiveFilter& filter,
                               std::vector<CallHistoryRecord>& records, std::string& error) {
    records.clear();
    if (m_db == nullptr) {
        error = Quoted(m_file) + ": the call-history archive is not open";
        return false;
    }
    CSqliteStatement select(m_db, filter.missedOnly
                                      ? "SELECT content FROM calls WHERE day BETWEEN ? AND ? "
                                        "AND answered=0 ORDER BY day, second, id"
                                      : "SELECT content FROM calls WHERE day BETWEEN ? AND ? "
                                        "ORDER BY day, second, id");
    if (!select.Prepared()) return Fail(error, "the archive cannot be read");
    select.Bind(1, filter.fromDay);
    select.Bind(2, filter.toDay);
    while (select.Step()) {
        CallHistoryRecord record = CallRecordFromContent(select.Blob(0), 0);
        // The extensions exist only inside the content, so this filter runs after decoding, not in
        // the SQL.
        if (!filter.extension.empty() && !MatchesExtension(record, filter.extension)) continue;
        // Item numbers are not stored; each record gets its position in this result, starting at
        // 1.
        record.ItemNo = static_cast<std::uint16_t>(records.size() + 1);
        records.push_back(record);
    }
    // Step returns false both at the end and on an error; only the result code tells them apart,
    // and a partial list is dropped.
    if (select.Result() != SQLITE_DONE) {
        records.clear();
        return Fail(error, "the archive cannot be read");
    }
    return true;
}

// The rows come in no promised order. Without withParties the content is neither read nor decoded,
// and calledParty and group keep their defaults.
bool CCallArchive::CallFactsBetween(int fromDay, int toDay, bool withParties,
                                    std::vector<CallFacts>& facts, std::string& error) {
    facts.clear();
    if (m_db == nullptr) {
        error = Quoted(m_file) + ": the call-history archive is not open";
        return false;
    }
    CSqliteStatement select(m_db, withParties
                                      ? "SELECT day, second, answered, ring_s, talk_s, content "
                                        "FROM calls WHERE day BETWEEN ? AND ?"
                                      : "SELECT day, second, answered, ring_s, talk_s "
                                        "FROM calls WHERE day BETWEEN ? AND ?");
    if (!select.Prepared()) return Fail(error, "the archive cannot be read");
    // Raising the start to 1 keeps undated calls, stored as day 0, out of the result.
    select.Bind(1, fromDay < 1 ? 1 : fromDay);
    select.Bind(2, toDay);
    while (select.Step()) {
        CallFacts f;
        f.day = static_cast<int>(select.Int(0));
        f.second = static_cast<int>(select.Int(1));
        f.answered = select.Int(2) != 0;
        f.ringSeconds = static_cast<int>(select.Int(3));
        f.talkSeconds = static_cast<int>(select.Int(4));
        if (withParties) {
            const CallHistoryRecord record = CallRecordFromContent(select.Blob(5), 0);
            f.calledParty = std::string(FieldText(record.CalledParty));
            // Only the low four bits are the group: flags 0x25 give 5.
            f.group = record.ResultFlags & 0x0F;
        }
        facts.push_back(std::move(f));
    }
    if (select.Result() != SQLITE_DONE) {
        facts.clear();
        return Fail(error, "the archive cannot be read");
    }
    return true;
}

// Checks the whole database before rewriting it, so a damaged file is reported and not touched.
bool CCallArchive::Vacuum(std::string& error) {
    if (m_db == nullptr) {
        error = Quoted(m_file) + ": the call-history archive is not open";
        return false;
    }
    {
        // The block ends this statement before VACUUM, which SQLite refuses while another
        // statement is still active.
        CSqliteStatement check(m_db, "PRAGMA integrity_check");
        if (!check.Prepared() || !check.Step()) return Fail(error, "the archive cannot be read");
        if (check.Text(0) != "ok") {
            error = Quoted(m_file) + ": the call-history archive is damaged (" +
                    std::string(check.Text(0)) + "); it is left as it is";
            return false;
        }
    }
    // In write-ahead mode the compacted pages go to the -wal file first; the checkpoint brings
    // them into the main file, which shrinks only then, and cuts the -wal file to zero length.
    return Execute("VACUUM", error) && Execute("PRAGMA wal_checkpoint(TRUNCATE)", error);
}
