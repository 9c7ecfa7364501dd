// CAtomicFile: replaces a file only once every byte of its new content has been written.
//
//   CAtomicFile file(target);
//   if (!file.Open()) ...;            // temporary file in the target's folder
//   file.Write(bytes); ...            // false once any write failed
//   if (!file.Commit()) ...;          // flush, sync, rename over the target
//
// If Commit is not reached or fails, the temporary file is removed and the target is left
// exactly as it was; also when SIGINT, SIGTERM or SIGHUP ends a program that called
// RemovePendingFilesOnSignals. A target that is a symbolic link is written through: the file it
// leads to is replaced and the link stays a link. Anything but a regular file (a folder, a device,
// a FIFO) is never replaced.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/pending_files.h"

class CAtomicFile {
  public:
    explicit CAtomicFile(std::filesystem::path target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file beside the file the target leads to. False when the folder
    // does not exist or is not writable, or the target is there but is no regular file.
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
    std::filesystem::path m_final;  // the target with its symbolic links followed
    std::filesystem::path m_temp;
    CPendingFile m_pending;  // the temporary file, removed if a signal ends the process
    std::FILE* m_file = nullptr;
    bool m_failed = false;
};
