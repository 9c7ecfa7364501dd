/*
 * Turns the outcome of one site into a readable text block or a single JSON line. Both forms look
 * first at whether the site was read and use its changes only then. The names and numbers of the
 * entries are converted from CP932 to UTF-8 on the way out, while the site name and failure text
 * are copied without conversion. Labels, change words and row loops are shared helpers, so the two
 * forms describe the same rows.
 */
#include "operations/backup_report.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace {

// Pads to at least three or four digits: 12 gives "0012", extension 7 gives "E007". The longest
// int with its sign takes 11 characters, so the buffer holds it with the letter and the end mark.
std::string EntryLabel(int number, bool extension) {
    char text[16];
    std::snprintf(text, sizeof text, extension ? "E%03d" : "%04d", number);
    return text;
}

// These words appear in the text and as JSON values, so a changed word also changes what a JSON
// reader receives.
const char* ChangeWord(EntryChange change) {
    switch (change) {
        case EntryChange::Added:
            return "added";
        case EntryChange::Removed:
            return "removed";
        case EntryChange::Changed:
            break;
    }
    return "changed";
}

std::string NameAndNumber(const std::string& name, const std::string& number) {
    std::string text = Cp932ToUtf8Lossy(name);
    text += " (";
    text += Cp932ToUtf8Lossy(number);
    text += ')';
    return text;
}

void AppendRowsText(const std::vector<EntryChangeRow>& rows, bool extension, std::string& text) {
    for (const EntryChangeRow& row : rows) {
        text += "  ";
        text += EntryLabel(row.number, extension);
        text += ' ';
        text += ChangeWord(row.change);
        text += ": ";
        // An added row has only a new side and a removed row only an old one; a changed row prints
        // both with the arrow between them.
        if (row.change != EntryChange::Added) text += NameAndNumber(row.oldName, row.oldNumber);
        if (row.change == EntryChange::Changed) text += " -> ";
        if (row.change != EntryChange::Removed) text += NameAndNumber(row.newName, row.newNumber);
        text += '\n';
    }
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // The bytes are taken as unsigned because those of a multi-byte UTF-8 character are 0x80 or
    // more; as negative values they would pass the test for control characters below.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

// Writes both the old and the new side for every row, whatever the change, so the objects have the
// same shape. No rows give an empty array. The separator is empty before the first row and a comma
// afterwards.
void AppendRowsJson(const std::vector<EntryChangeRow>& rows, bool extension, std::string& json) {
    json += '[';
    const char* separator = "";
    for (const EntryChangeRow& row : rows) {
        json += separator;
        separator = ",";
        json += "{\"";
        json += extension ? "position" : "number";
        json += "\":";
        json += std::to_string(row.number);
        json += ",\"change\":\"";
        json += ChangeWord(row.change);
        json += "\",\"old\":{\"name\":";
        json += JsonString(Cp932ToUtf8Lossy(row.oldName));
        json += ",\"number\":";
        json += JsonString(Cp932ToUtf8Lossy(row.oldNumber));
        json += "},\"new\":{\"name\":";
        json += JsonString(Cp932ToUtf8Lossy(row.newName));
        json += ",\"number\":";
        json += JsonString(Cp932ToUtf8Lossy(row.newNumber));
        json += "}}";
    }
    json += ']';
}

// Counts entries only: one speed-dial row and two extension rows give 3, and new call records are
// reported beside that number.
int ChangeCount(const SiteChanges& changes) {
    return static_cast<int>(changes.speedDial.size() + changes.extension.size());
}

}  // namespace

std::string FormatSiteReportText(const SiteReport& report) {
    std::string text = report.name;
    text += ": ";
    if (!report.read) {
        text += "failed: ";
        text += report.failure;
        text += '\n';
        return text;
    }
    const SiteChanges& changes = report.changes;
    // Tested before the other cases, so a first backup gets one short line in place of a list of
    // its entries.
    if (changes.firstBackup) {
        text += "first backup\n";
    } else if (!changes.Any()) {
        text += "unchanged\n";
    } else {
        text += std::to_string(ChangeCount(changes));
        text += ChangeCount(changes) == 1 ? " entry changed" : " entries changed";
        text += ", ";
        text += std::to_string(changes.newCallRecords);
        text += " new call-history records\n";
        AppendRowsText(changes.speedDial, false, text);
        AppendRowsText(changes.extension, true, text);
    }
    // Zero still prints a line, as it means that an archive was there and had nothing to gain;
    // only a negative count leaves the line out.
    if (report.archivedCallRecords >= 0) {
        text += "  call-history archive: ";
        text += std::to_string(report.archivedCallRecords);
        text += " new records\n";
    }
    return text;
}

std::string FormatSiteReportJson(const SiteReport& report) {
    std::string json = "{\"site\":";
    json += JsonString(report.name);
    if (!report.read) {
        json += ",\"status\":\"failed\",\"failure\":";
        json += JsonString(report.failure);
        json += '}';
        return json;
    }
    const SiteChanges& changes = report.changes;
    json += ",\"status\":\"ok\",\"changed\":";
    json += changes.Any() ? "true" : "false";
    json += ",\"first_backup\":";
    json += changes.firstBackup ? "true" : "false";
    json += ",\"speed_dial\":";
    AppendRowsJson(changes.speedDial, false, json);
    json += ",\"extension\":";
    AppendRowsJson(changes.extension, true, json);
    json += ",\"new_call_records\":";
    json += std::to_string(changes.newCallRecords);
    // The key is left out when no archive was involved, so a reader never meets the -1.
    if (report.archivedCallRecords >= 0) {
        json += ",\"archived_call_records\":";
        json += std::to_string(report.archivedCallRecords);
    }
    json += '}';
    return json;
}
