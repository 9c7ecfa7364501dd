// An address book file imported into CommittedBank's speed-dial table, in two steps so that the
// person sees the report before anything is stored (vornex-cli import, the desktop's 取り込み):
//
//   ContactImport import = PlanContactImportFile(path, std::nullopt, options);
//   for (const std::string& line : ContactImportReport(import)) ...;   // UTF-8
//   if (import.Error.empty() && import.Plan.Shortfall() == 0) ApplyContactImport(import.Plan);
//
// The desktop reads first and plans once the range is chosen:
//   ContactImport import = ReadContactImportFile(path, std::nullopt);
//   if (import.Problem == ImportProblem::None) PlanReadContactImport(import, options);
#pragma once

#include <filesystem>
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

// "3 imported, 1 updated, 2 skipped, 1 refused".
std::string ContactImportSummary(const ImportPlan& plan);
