// An address book file imported into CommittedBank's speed-dial table, in two steps so that the
// person sees the report before anything is stored (vornex-cli import, the desktop's 取り込み):
//
//   ContactImport import = PlanContactImportFile(path, std::nullopt, options);
//   for (const std::string& line : ContactImportReport(import)) ...;   // UTF-8
//   if (import.Error.empty() && import.Plan.Shortfall() == 0) ApplyContactImport(import.Plan);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contacts/address_book_reader.h"
#include "contacts/contact_placement.h"

struct ContactImport {
    AddressBookRead Read;
    ImportPlan Plan;
    std::string Error;  // why nothing can be imported (file, encoding, too few free numbers)
};

// Reads the file and plans its import into CommittedBank; nothing is stored.
ContactImport PlanContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding,
                                    const ContactImportOptions& options);

// One line a source record, "N NAME: what happened", N counting from 1.
std::vector<std::string> ContactImportReport(const ContactImport& import);

// "3 imported, 1 updated, 2 skipped, 1 refused".
std::string ContactImportSummary(const ImportPlan& plan);
