#include "operations/data_set_file.h"

#include <cstdio>
#include <optional>

#include "platform/file_bytes.h"

namespace {

constexpr std::size_t kChunkSize = 192;

// White space as the C library's isspace sees it in the "C" locale.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The records of one dset file: each 192-byte chunk after the header, without its leading white
// space and cut at its first zero byte.
std::string DsetRecords(const std::string& path) {
    const std::optional<std::string> file = ReadWholeFile(path);
    if (!file) return {};
    const std::string& bytes = *file;
    std::string records;
    for (std::size_t at = kDataSetHeaderSize; at < bytes.size(); at += kChunkSize) {
        std::string_view chunk = std::string_view(bytes).substr(at, kChunkSize);
        while (!chunk.empty() && IsWhiteSpace(chunk.front())) chunk.remove_prefix(1);
        chunk = chunk.substr(0, chunk.find('\0'));
        records.append(chunk);
    }
    return records;
}

}  // namespace

std::string FormatDataSetHeader(const LocalTime& time) {
    char header[kDataSetHeaderSize] = {};
    std::snprintf(header, sizeof header,
                  "%04d%02d%02d%02d%02d,                        ,                        ,        "
                  "                ,                        ,                                      "
                  "                                  ,    \n",
                  time.year, time.month, time.day, time.hour, time.minute);
    return std::string(header, sizeof header);
}

int BuildDataSetFile(std::string_view folder, const LocalTime& time) {
    const std::string prefix = std::string(folder) + "/";
    std::string content = FormatDataSetHeader(time);
    for (int i = 0; i <= 9; ++i) {
        const std::string name =
            i < 9 ? "dset-" + std::to_string(i) + "00.txt" : std::string("dset-9000.txt");
        content += DsetRecords(prefix + name);
    }
    return WriteWholeFile(prefix + "data-set.txt", content) ? 1 : 0;
}
