/*
 * Reads an address book file and plans where its contacts go in the speed-dial table, by two
 * routes. One reads the whole book and then plans it, and can plan the same book again with other
 * options. The other decodes the text and places the contacts one by one as they are parsed,
 * without keeping them all. Both plan against CommittedBank and leave failures in Problem and
 * Error of the ContactImport. For the second route the rejects CSV is made by parsing the kept
 * text again.
 */
#include "contacts/contact_import.h"

#include <cstdio>

#include "contacts/address_book_text.h"
#include "contacts/contact_text.h"
#include "contacts/csv_address_book.h"
#include "contacts/import_rejects.h"
#include "phonebook/column_lines.h"
#include "platform/file_bytes.h"

namespace {

std::string RangeText(SpeedDialRange range) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%04d", range.First, range.Last);
    return text;
}

// The tool's own speed-dial or extension CSV: its column line first, or after the header record.
bool IsPhoneBookFile(const std::vector<std::string>& columns, const Contact* first) {
    // The fields are joined again with commas and compared as one line, so the columns must match
    // exactly and in the same order.
    const auto isColumnLine = [](const std::vector<std::string>& fields) {
        std::string line;
        for (const std::string& field : fields) {
            if (!line.empty()) line += ',';
            line += field;
        }
        return line == kSpeedDialColumnLine || line == kExtensionColumnLine;
    };
    // When a header record comes first, it is read as the column line, and the real column line
    // turns up as the first contact's fields.
    return isColumnLine(columns) || (first && isColumnLine(first->SourceFields));
}

// Why a book read without an encoding error cannot be imported (Problem and Error), given its
// column line and its first contact (nullptr when it has none).
void CheckReadBook(ContactImport& import, const std::filesystem::path& path, const Contact* first) {
    const bool csv = import.Read.Format == AddressBookFormat::Csv;
    const std::vector<std::string>& columns = import.Read.Book.Columns;
    // Tested before the column check, so that the phone book's own file gets its own message
    // whatever its columns are. A vCard has no columns and can fail here only for having no
    // contact.
    if (csv && IsPhoneBookFile(columns, first)) {
        import.Problem = ImportProblem::PhoneBookFile;
        import.Error = path.string() +
                       ": the phone book's own file, not an address book (load it as a phone "
                       "book file)";
    } else if (csv && !columns.empty() && !HasAddressBookColumns(columns)) {
        import.Problem = ImportProblem::NoColumns;
        import.Error = path.string() + ": no address-book columns found (name, phone number)";
    } else if (!first) {
        import.Problem = ImportProblem::NoContact;
        import.Error = path.string() + ": no contact found";
    }
}

// The file's bytes, or Unreadable with its Error.
std::optional<std::string> ImportFileBytes(const std::filesystem::path& path,
                                           ContactImport& import) {
    std::error_code ec;
    std::optional<std::string> bytes;
    // The error_code overload does not throw and gives false for a directory or a missing path, so
    // these end as Unreadable too.
    if (std::filesystem::is_regular_file(path, ec)) bytes = ReadWholeFile(path);
    if (!bytes) {
        import.Problem = ImportProblem::Unreadable;
        import.Error = path.string() + ": cannot be read";
    }
    return bytes;
}

// Sets TooFewNumbers when the plan is short of free numbers, else clears the problem.
void CheckShortfall(ContactImport& import, const ContactImportOptions& options) {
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

}  // namespace

ContactImport ReadContactImportFile(const std::filesystem::path& path,
                                    std::optional<TextCharset> encoding) {
    ContactImport import;
    const std::optional<std::string> bytes = ImportFileBytes(path, import);
    if (!bytes) return import;
    import.Read = ReadAddressBook(*bytes, path, encoding);
    const AddressBook& book = import.Read.Book;
    if (!import.Read.Error.empty()) {
        import.Problem = ImportProblem::NotDecoded;
        import.Error = path.string() + ": " + import.Read.Error;
    } else {
        CheckReadBook(import, path, book.Contacts.empty() ? nullptr : &book.Contacts.front());
    }
    return import;
}

// Expects a book that was read without a Problem, since CheckShortfall overwrites Problem and
// Error. For the same reason a TooFewNumbers from earlier options does not linger when the book is
// planned again.
void PlanReadContactImport(ContactImport& import, const ContactImportOptions& options) {
    import.Plan = PlanContactImport(CommittedBank, import.Read.Book.Contacts, options);
    const std::vector<int>& lines = import.Read.Book.SourceLines;
    // Record i of the plan is taken to belong to contact i of the book, and so to line i; the
    // second bound covers a book with fewer lines than records.
    for (std::size_t i = 0; i < import.Plan.Records.size() && i < lines.size(); ++i) {
        import.Plan.Records[i].SourceLine = lines[i];
    }
    CheckShortfall(import, options);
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
        lines.push_back(ContactImportReportLine(i + 1, import.Plan.Records[i]));
    }
    return lines;
}

std::string ContactImportReportLine(std::size_t ordinal, const RecordPlacement& record) {
    return PrintableText(std::to_string(ordinal) + " " + record.Name + ": " + record.Report());
}

std::string ContactImportSummary(const ImportPlan& plan) {
    ImportTally tally;
    for (const RecordPlacement& record : plan.Records) tally.Add(record);
    return ContactImportSummary(tally);
}

std::string ContactImportSummary(const ImportTally& tally) {
    return std::to_string(tally.Imported) + " imported, " + std::to_string(tally.Updated) +
           " updated, " + std::to_string(tally.Skipped) + " skipped, " +
           std::to_string(tally.Refused) + " refused";
}

StreamedContactImport StreamContactImportFile(
    const std::filesystem::path& path, std::optional<TextCharset> encoding,
    const ContactImportOptions& options, const std::function<void(const std::string&)>& report) {
    StreamedContactImport streamed;
    streamed.Options = options;
    ContactImport& import = streamed.Import;
    AddressBookRead& read = import.Read;
    {
        // The bytes are let go once decoded: the text is the one copy kept.
        const std::optional<std::string> bytes = ImportFileBytes(path, import);
        if (!bytes) return streamed;
        AddressBookText text = DecodeAddressBookText(*bytes, encoding);
        read.Charset = text.Charset;
        read.Note = std::move(text.Note);
        if (!text.Error.empty()) {
            read.Error = std::move(text.Error);
            import.Problem = ImportProblem::NotDecoded;
            import.Error = path.string() + ": " + read.Error;
            return streamed;
        }
        streamed.Text = std::move(text.Utf8);
    }
    read.Format = AddressBookFormatOf(path, streamed.Text);
    CImportPlanner planner(CommittedBank, options);
    // The column line must be in Columns before the first contact arrives, since CheckReadBook
    // looks at it then.
    ReadAddressBookTextEach(
        streamed.Text, read.Format, read.Charset, read.Book.Columns,
        [&](Contact& contact, int line) {
            // Counted before the early return, so Contacts is the number parsed even when the book
            // is refused at its first contact; the later ones are then neither placed nor
            // reported.
            const std::size_t index = streamed.Contacts++;
            if (index == 0) CheckReadBook(import, path, &contact);
            if (import.Problem != ImportProblem::None) return;
            RecordPlacement record = planner.Place(contact);
            record.SourceLine = line;
            streamed.Tally.Add(record);
            // FullUsage keeps the usage number when its list was full and is 0 for other refusals.
            // A full list depends on the plan so far and could not be found again from the contact
            // alone.
            if (record.Refused()) {
                streamed.Refused.push_back(
                    {index, record.Why.Kind == RefusalKind::UsageListFull ? record.Why.Usage : 0});
            }
            // Lines go out during the reading, before the shortfall is known, so a complete report
            // can still be followed by TooFewNumbers.
            report(ContactImportReportLine(index + 1, record));
        });
    // With no contact the callback never ran, so the check is made here.
    if (streamed.Contacts == 0) CheckReadBook(import, path, nullptr);
    // Must come before CheckShortfall, which would clear a Problem found at the first contact.
    if (import.Problem != ImportProblem::None) return streamed;
    import.Plan = std::move(planner.Plan());
    CheckShortfall(import, options);
    return streamed;
}

std::string StreamedImportRejectsCsv(const StreamedContactImport& streamed) {
    const AddressBookRead& read = streamed.Import.Read;
    return ImportRejectsCsv(read.Book.Columns, [&](const RejectedRecordSink& take) {
        std::size_t index = 0;
        auto next = streamed.Refused.begin();
        std::vector<std::string> columns;
        ReadAddressBookTextEach(
            streamed.Text, read.Format, read.Charset, columns, [&](Contact& contact, int) {
                // Refused was filled while reading, so its indexes rise and one iterator is
                // enough. With refused indexes 1 and 4, contact 0 only raises index, contact 1
                // matches and moves next on, contacts 2 and 3 are passed over and contact 4
                // matches. After the last match index stops counting, which no longer matters.
                if (next == streamed.Refused.end() || next->Index != index++) return;
                // The reason again: the mapping gives the same for the same contact; a full
                // usage list is the plan's own.
                const std::string refusal =
                    next->FullUsage > 0
                        ? RefusalText({RefusalKind::UsageListFull, {}, {}, next->FullUsage, {}})
                        : MapContact(contact, streamed.Options.Entry).Refusal;
                // MapContact took the contact by const reference, so it is handed on whole, with
                // its source fields.
                take(contact, refusal);
                ++next;
            });
    });
}
