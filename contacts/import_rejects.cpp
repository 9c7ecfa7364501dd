/*
 * Builds the whole CSV in memory: the column line, then one line for each refused contact that the
 * caller's function pushes into the sink. The overload for a book supplies such a function,
 * pairing plan records with contacts by index.
 */
#include "contacts/import_rejects.h"

#include "contacts/address_book_writer.h"
#include "contacts/csv_address_book.h"
#include "contacts/csv_table.h"

namespace {

// A field a spreadsheet would take as a formula (or whose first character it would swallow)
// gets a leading "'", which the CSV reader of import takes away again.
std::string SpreadsheetSafe(const std::string& field) {
    if (field.empty() || !IsFormulaStart(field.front())) return field;
    std::string safe = "'";
    safe += field;
    return safe;
}

}  // namespace

std::string ImportRejectsCsv(const AddressBook& book, const ImportPlan& plan) {
    return ImportRejectsCsv(book.Columns, [&](const RejectedRecordSink& take) {
        for (std::size_t i = 0; i < plan.Records.size() && i < book.Contacts.size(); ++i) {
            if (plan.Records[i].Refused()) take(book.Contacts[i], plan.Records[i].Refusal);
        }
    });
}

std::string ImportRejectsCsv(const std::vector<std::string>& columns,
                             const std::function<void(const RejectedRecordSink&)>& each) {
    const bool ownColumns = !columns.empty();
    CsvRow titles =
        ownColumns ? columns : CsvRow(std::begin(kExportCsvColumns), std::end(kExportCsvColumns));
    const std::size_t width = titles.size();
    titles.push_back("理由");
    std::string text = "\xEF\xBB\xBF" + CsvLine(titles);
    each([&](const Contact& contact, const std::string& refusal) {
        CsvRow row = ownColumns ? contact.SourceFields : ExportCsvFields(contact);
        // Pads a short row and cuts a long one, so that the reason lands under its own title: with
        // 4 columns, a row of 2 gains two empty fields and the reason becomes the fifth.
        row.resize(width);
        row.push_back(refusal);
        // Runs after the reason is added, so that it is guarded like the source's fields.
        for (std::string& field : row) field = SpreadsheetSafe(field);
        text += CsvLine(row);
    });
    return text;
}
