// Every call-history read and every call-history file loaded goes into the call-history archive:
// a read into the archive of its main unit, a file into the default archive of the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Adds the records of the file (a read's naityaklog.txt, a loaded call-history CSV file) to the
// archive of the host in the data folder (the default archive for an empty host). The number of
// records new to the archive, or -1 with the message (UTF-8, naming the file) in error. While
// another process holds the archive, onBusyWait (when given) is called between short waits.
int ArchiveCallHistoryFile(const std::filesystem::path& dataFolder, std::string_view host,
                           const std::filesystem::path& file, std::string& error,
                           std::function<void()> onBusyWait = {});

// The line a read's completion message ends with: how many records were new to the archive, or
// why the archive could not take them (UTF-8, ending in a line end).
std::string ArchiveResultLine(int added, const std::string& error);
