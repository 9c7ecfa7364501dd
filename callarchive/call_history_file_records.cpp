/*
 * Cuts the text of a call-history file into lines and keeps the records that carry an item number.
 * The file variant reads the whole file into memory first and then uses the text variant.
 */
#include "callarchive/call_history_file_records.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "callhistory/call_history_line.h"
#include "phonebook/header_record.h"
#include "platform/file_bytes.h"

std::vector<CallHistoryRecord> CallHistoryRecordsOfText(std::string_view text) {
    std::vector<CallHistoryRecord> records;
    bool firstLine = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline ends the loop here; it is still parsed below.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the first line can be a header, so a later line that looks like one is still parsed
        // as a record.
        const bool header = firstLine && HasFileHeaderRecord(line);
        firstLine = false;
        if (header) continue;
        const CallHistoryRecord record = ParseCallHistoryRecord(line);
        if (record.ItemNo != 0) records.push_back(record);
    }
    return records;
}

bool ReadCallHistoryFileRecords(const std::filesystem::path& file,
                                std::vector<CallHistoryRecord>& records, std::string& error) {
    records.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": not a call-history file (" +
                (std::filesystem::exists(file, ec) ? "not a regular file" : "no such file") + ")";
        return false;
    }
    // Cleared so that an error number left by an earlier call is not reported as the reason.
    errno = 0;
    const std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        error = file.string() + ": cannot be read";
        if (errno != 0) {
            error += ": ";
            error += std::strerror(errno);
        }
        return false;
    }
    records = CallHistoryRecordsOfText(*bytes);
    return true;
}
