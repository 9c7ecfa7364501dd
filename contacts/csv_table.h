// Comma-separated text as RFC 4180 writes it: fields in double quotes may hold commas, quotes
// (doubled) and line breaks; records end in CR LF, LF or CR.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using CsvRow = std::vector<std::string>;

// Every record of the text, empty lines left out. Never fails: a quote left open runs to the
// end of the text.
// With `startLines`, the line (from 1) where each record begins is added to it.
std::vector<CsvRow> ReadCsvRows(std::string_view text, std::vector<int>* startLines = nullptr);

// The same records handed over one at a time with the line (from 1) each begins on, so that a
// large text is read without holding every record; `row` may be moved from.
void ReadCsvRowsEach(std::string_view text, const std::function<void(CsvRow& row, int line)>& take);

// One record with its CR LF: fields that hold a comma, a quote, a line break or a blank at an
// end are quoted, and so is the field of a row that has one empty field.
std::string CsvLine(const CsvRow& fields);
