#include "contacts/contact_import.h"

#include <cstdio>

#include "contacts/contact_text.h"
#include "contacts/csv_address_book.h"
#include "phonebook/column_lines.h"
#include "platform/file_bytes.h"

namespace {

std::string RangeText(SpeedDialRange range) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%04d", range.First, range.Last);
    return text;
}

// The tool's own speed-dial or extension CSV: its column line first, or after the header record.
bool IsPhoneBookFile(const AddressBook& book) {
    const auto isColumnLine = [](const std::vector<std::string>& fields) {
        std::string line;
        for (const std::string& field : fields) {
            if (!line.empty()) line += ',';
            line += field;
        }
        return line == kSpeedDialColumnLine || line == kExtensionColumnLine;
    };
    return isColumnLine(book.Columns) ||
           (!book.Contacts.empty() && isColumnLine(book.Contacts.front().SourceFields));
}

}  // namespace

ContactImport ReadContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding) {
    ContactImport import;
    std::error_code ec;
    std::optional<std::string> bytes;
    if (std::filesystem::is_regular_file(path, ec)) bytes = ReadWholeFile(path);
    if (!bytes) {
        import.Problem = ImportProblem::Unreadable;
        import.Error = path.string() + ": cannot be read";
        return import;
    }
    import.Read = ReadAddressBook(*bytes, path, encoding);
    const AddressBook& book = import.Read.Book;
    if (!import.Read.Error.empty()) {
        import.Problem = ImportProblem::NotDecoded;
        import.Error = path.string() + ": " + import.Read.Error;
    } else if (import.Read.Format == AddressBookFormat::Csv && IsPhoneBookFile(book)) {
        import.Problem = ImportProblem::PhoneBookFile;
        import.Error = path.string() +
                       ": the phone book's own file, not an address book (load it as a phone "
                       "book file)";
    } else if (import.Read.Format == AddressBookFormat::Csv && !book.Columns.empty() &&
               !HasAddressBookColumns(book.Columns)) {
        import.Problem = ImportProblem::NoColumns;
        import.Error = path.string() + ": no address-book columns found (name, phone number)";
    } else if (book.Contacts.empty()) {
        import.Problem = ImportProblem::NoContact;
        import.Error = path.string() + ": no contact found";
    }
    return import;
}

void PlanReadContactImport(ContactImport& import, const ContactImportOptions& options) {
    import.Plan = PlanContactImport(CommittedBank, import.Read.Book.Contacts, options);
    const std::vector<int>& lines = import.Read.Book.SourceLines;
    for (std::size_t i = 0; i < import.Plan.Records.size() && i < lines.size(); ++i) {
        import.Plan.Records[i].SourceLine = lines[i];
    }
    import.Problem = ImportProblem::None;
    import.Error.clear();
    if (const int shortfall = import.Plan.Shortfall(); shortfall > 0) {
        import.Problem = ImportProblem::TooFewNumbers;
        import.Error = "too few free numbers in " + RangeText(options.Into) + ": " +
                       std::to_string(import.Plan.NeededNumbers) + " needed, " +
                       std::to_string(import.Plan.FreeNumbers) + " free (" +
                       std::to_string(shortfall) + " short); nothing stored";
    }
}

ContactImport PlanContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding,
                                    const ContactImportOptions& options) {
    ContactImport import = ReadContactImportFile(path, encoding);
    if (import.Problem == ImportProblem::None) PlanReadContactImport(import, options);
    return import;
}

std::vector<std::string> ContactImportReport(const ContactImport& import) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < import.Plan.Records.size(); ++i) {
        const RecordPlacement& record = import.Plan.Records[i];
        lines.push_back(
            PrintableText(std::to_string(i + 1) + " " + record.Name + ": " + record.Report()));
    }
    return lines;
}

std::string ContactImportSummary(const ImportPlan& plan) {
    return std::to_string(plan.Count(EntryOutcome::Imported)) + " imported, " +
           std::to_string(plan.Count(EntryOutcome::Updated)) + " updated, " +
           std::to_string(plan.Count(EntryOutcome::Duplicate)) + " skipped, " +
           std::to_string(plan.RefusedRecords()) + " refused";
}
