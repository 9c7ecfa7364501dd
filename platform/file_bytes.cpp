#include "platform/file_bytes.h"

#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    CAtomicFile file(path);
    return file.Open() && file.Write(bytes) && file.Commit();
}
