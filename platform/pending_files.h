// Files the process is in the middle of writing beside a user's file (a save's ".part" file, an
// intermediate record file): a program that calls RemovePendingFilesOnSignals has them removed
// when SIGINT, SIGTERM or SIGHUP ends it, so that an interrupted save leaves nothing behind.
//
//   CPendingFile pending(temp);   // watched from here ...
//   ... rename(temp, target) ...
//   pending.Release();            // ... to here (or until it is destroyed)
#pragma once

#include <filesystem>

class CPendingFile {
  public:
    CPendingFile() = default;
    explicit CPendingFile(const std::filesystem::path& path) { Watch(path); }
    ~CPendingFile() { Release(); }
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    // Watches the path (after Release of what was watched before). Best effort: a path when
    // every place is taken, or one too long to keep, is not watched.
    void Watch(const std::filesystem::path& path);
    // Stops watching; the file itself is left alone.
    void Release();

  private:
    int m_slot = -1;
};

// Removes every watched file. Safe to call from a signal handler.
void RemovePendingFiles() noexcept;

// Installs a handler for SIGINT, SIGTERM and SIGHUP, each unless the signal is ignored, that
// removes the watched files and then ends the process by that signal as before.
void RemovePendingFilesOnSignals();
