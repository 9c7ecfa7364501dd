// CAtomicFile: replaces a file only once every byte of its new content has been written.
//
//   CAtomicFile file(target);
//   if (!file.Open()) ...;            // temporary file in the target's folder
//   file.Write(bytes); ...            // false once any write failed
//   if (!file.Commit()) ...;          // flush, sync, rename over the target
//
// If Commit is not reached or fails, the temporary file is removed and the target is left
// exactly as it was.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

class CAtomicFile {
public:
    explicit CAtomicFile(std::filesystem::path target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file. False when the folder does not exist or is not writable.
    bool Open();
    // Appends bytes. False when this or an earlier write failed.
    bool Write(std::string_view bytes);
    // Makes the new content the target. False (and the target unchanged) on any failure.
    bool Commit();
    // Drops the new content; the target is unchanged.
    void Discard();

    const std::filesystem::path& Target() const { return m_target; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};
