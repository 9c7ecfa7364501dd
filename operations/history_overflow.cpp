/*
 * Counts the records of a call-history file by its lines alone, without parsing them, and words
 * the excess over the table's capacity as a note for the user.
 */
#include "operations/history_overflow.h"

#include <optional>
#include <string>
#include <string_view>

#include "callhistory/call_history_table.h"
#include "phonebook/header_record.h"
#include "platform/file_bytes.h"

int CallHistoryRecordsLeftOut(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return 0;
    std::string_view text = *bytes;
    int lineIndex = 0;
    int records = 0;
    const int skipped = HasFileHeaderRecord(text) ? 2 : 1;  // header record and column line
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed has end at npos; end + 1 would wrap to 0 and the loop
        // would take the same text forever, so the text is emptied instead.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (lineIndex++ >= skipped && !line.empty()) ++records;
    }
    const int capacity = static_cast<int>(kCallHistoryCapacity);
    // With a capacity of 1000, 1003 records give 3 and 1000 give 0; the note adds the capacity
    // back to show 1003.
    return records > capacity ? records - capacity : 0;
}

std::string CallHistoryLeftOutNote(const std::filesystem::path& path) {
    const int left = CallHistoryRecordsLeftOut(path);
    if (left == 0) return {};
    const int capacity = static_cast<int>(kCallHistoryCapacity);
    return path.string() + ": " + std::to_string(left + capacity) + " records; the table holds " +
           std::to_string(capacity) + ", the last " + std::to_string(left) + " were left out";
}
