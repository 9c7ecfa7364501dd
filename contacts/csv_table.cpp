/*
 * One pass over the characters splits CSV text into records, and CsvLine writes a record of one or
 * more fields so that the same pass gives those fields back. ReadCsvRows only collects what
 * ReadCsvRowsEach hands over, so both follow the same rules.
 */
#include "contacts/csv_table.h"

namespace {

bool RowIsEmpty(const CsvRow& row) { return row.size() == 1 && row[0].empty(); }

}  // namespace

std::vector<CsvRow> ReadCsvRows(std::string_view text, std::vector<int>* startLines) {
    std::vector<CsvRow> rows;
    ReadCsvRowsEach(text, [&](CsvRow& row, int line) {
        rows.push_back(std::move(row));
        if (startLines) startLines->push_back(line);
    });
    return rows;
}

void ReadCsvRowsEach(std::string_view text,
                     const std::function<void(CsvRow& row, int line)>& take) {
    CsvRow row(1);
    bool quoted = false;
    bool fieldWasQuoted = false;
    int line = 1;
    int rowLine = 1;
    auto endRow = [&] {
        // A blank line and a line holding only "" both leave one empty field; the flag tells them
        // apart, so that the second is still handed over.
        if (!RowIsEmpty(row) || fieldWasQuoted) take(row, rowLine);
        // The callback may have moved the row away; this restores the one field that row.back()
        // needs.
        row.assign(1, std::string());
        fieldWasQuoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A line break inside a quoted field: CR LF counts once, at its LF.
            if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
            if (c != '"') {
                row.back().push_back(c);
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                row.back().push_back('"');
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
            fieldWasQuoted = true;
        } else if (c == ',') {
            row.emplace_back();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
            rowLine = ++line;
        } else {
            row.back().push_back(c);
        }
    }
    // Hands over a last record without a line break; after a final line break the row is empty and
    // nothing is given.
    endRow();
}

std::string CsvLine(const CsvRow& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        const std::string& field = fields[i];
        // A row of one empty field is written "" so that it is not read as an empty line.
        const bool quote = field.find_first_of(",\"\r\n") != std::string::npos ||
                           (field.empty() && fields.size() == 1) ||
                           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote) {
            line += field;
            continue;
        }
        line.push_back('"');
        for (char c : field) {
            if (c == '"') line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    line += "\r\n";
    return line;
}
