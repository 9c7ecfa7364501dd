// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/temp_file.h"

// Claims a folder name through a unique marker file, creates the folder beside it and deletes the
// whole tree in the destructor. Tests form paths below it with operator/ and fill or check them
// with the free functions that follow. Copying is disabled because two owners would each delete
// the same folder.
class TempDir {
  public:
    TempDir() {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            std::filesystem::path marker = CreateUniqueTempFile(base, "vornex-test-", "");
            std::filesystem::path dir = marker.string() + ".d";
            std::error_code ec;
            // create_directory returns false for a folder that already exists, so an existing one
            // is not taken over; the loop then tries a new name, up to 100 times.
            if (std::filesystem::create_directory(dir, ec)) m_path = dir;
            std::filesystem::remove(marker, ec);
        }
    }
    ~TempDir() {
        // The error code keeps a failed removal from throwing out of the destructor, which would
        // end the test program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of what a folder holds, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
