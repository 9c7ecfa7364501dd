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
    const bool ownColumns = !book.Columns.empty();
    CsvRow columns = ownColumns
                         ? book.Columns
                         : CsvRow(std::begin(kExportCsvColumns), std::end(kExportCsvColumns));
    const std::size_t width = columns.size();
    columns.push_back("理由");
    std::string text = "\xEF\xBB\xBF" + CsvLine(columns);
    for (std::size_t i = 0; i < plan.Records.size() && i < book.Contacts.size(); ++i) {
        if (!plan.Records[i].Refused()) continue;
        const Contact& contact = book.Contacts[i];
        CsvRow row = ownColumns ? contact.SourceFields : ExportCsvFields(contact);
        row.resize(width);
        row.push_back(plan.Records[i].Refusal);
        for (std::string& field : row) field = SpreadsheetSafe(field);
        text += CsvLine(row);
    }
    return text;
}
