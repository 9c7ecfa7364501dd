// An address book file imported into CommittedBank's speed-dial table, in two steps so that the
// person sees the report before anything is stored (vornex-cli import, the desktop's 取り込み):
//
//   ContactImport import = PlanContactImportFile(path, std::nullopt, options);
//   for (const std::string& line : ContactImportReport(import)) ...;   // UTF-8
//   if (import.Error.empty() && import.Plan.Shortfall() == 0) ApplyContactImport(import.Plan);
//
// vornex-cli streams a large file instead (StreamContactImportFile below).
// The desktop reads first and plans once the range is chosen:
//   ContactImport import = ReadContactImportFile(path, std::nullopt);
//   if (import.Problem == ImportProblem::None) PlanReadContactImport(import, options);
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contacts/address_book_reader.h"
#include "contacts/contact_placement.h"

// Why nothing can be imported, as a value (Error holds the command line's English text).
enum class ImportProblem {
    None,
    Unreadable,     // no such file, or not a regular file
    NotDecoded,     // the reader's error (encoding)
    NoContact,      // the file holds no contact
    NoColumns,      // a CSV without a column of names or phone numbers
    PhoneBookFile,  // the tool's own speed-dial or extension CSV, not an address book
    TooFewNumbers,  // the range has fewer free numbers than the import needs
};

struct ContactImport {
    AddressBookRead Read;
    ImportPlan Plan;
    std::string Error;  // why nothing can be imported (file, encoding, too few free numbers)
    ImportProblem Problem = ImportProblem::None;
};

// Reads the file and plans its import into CommittedBank; nothing is stored.
ContactImport PlanContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding,
                                    const ContactImportOptions& options);

// Reads the file only: Read, and Error and Problem when it cannot be imported.
ContactImport ReadContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding);

// Plans a file read without a problem into CommittedBank (Plan, and TooFewNumbers); nothing is
// stored. Planning again with other options replaces the plan.
void PlanReadContactImport(ContactImport& import, const ContactImportOptions& options);

// One line a source record, "N NAME: what happened", N counting from 1.
std::vector<std::string> ContactImportReport(const ContactImport& import);

// The line of ContactImportReport for the record at `ordinal` (from 1).
std::string ContactImportReportLine(std::size_t ordinal, const RecordPlacement& record);

// "3 imported, 1 updated, 2 skipped, 1 refused".
std::string ContactImportSummary(const ImportPlan& plan);
std::string ContactImportSummary(const ImportTally& tally);

// A record the streamed import refused, found again by its place when the rejects are written.
struct RefusedRecord {
    std::size_t Index = 0;  // among the file's records, from 0
    int FullUsage = 0;      // the usage whose list was full; 0 when the mapping refused it
};

// An import planned while its file is read, one record at a time (vornex-cli import): what
// ContactImport holds without the contacts and the plan's records, so that a book of a million
// records is imported in a few times the file's size.
struct StreamedContactImport {
    ContactImport Import;  // Read without contacts (Book.Columns only); Plan without Records
    std::string Text;      // the file's text in UTF-8, read again for the rejects file
    std::size_t Contacts = 0;
    ImportTally Tally;
    std::vector<RefusedRecord> Refused;  // in the file's order
    ContactImportOptions Options;
};

// Reads and plans the file as PlanContactImportFile does; each record's report line
// (ContactImportReportLine) goes to `report` as soon as it is planned. Nothing is stored.
StreamedContactImport StreamContactImportFile(
    const std::filesystem::path& path, std::optional<TextCharset> encoding,
    const ContactImportOptions& options, const std::function<void(const std::string&)>& report);

// The rejects file (import_rejects.h) of a streamed import: its refused records read again.
std::string StreamedImportRejectsCsv(const StreamedContactImport& streamed);
