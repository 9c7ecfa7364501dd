/*
 * Opens the archive of one host for a single call, adds one file to it, and turns the resulting
 * count or error into a line for the user.
 */
#include "operations/call_history_archiving.h"

#include "callarchive/call_archive.h"

int ArchiveCallHistoryFile(const std::filesystem::path& dataFolder, std::string_view host,
                           const std::filesystem::path& file, std::string& error,
                           std::function<void()> onBusyWait) {
    CCallArchive archive;
    // Set before Open so that it is in place for both the opening and the adding.
    archive.SetBusyWait(std::move(onBusyWait));
    if (!archive.Open(CallArchivePathForHost(dataFolder, host), error)) return -1;
    return archive.AddFile(file, error);
}

std::string ArchiveResultLine(int added, const std::string& error) {
    std::string line;
    // Zero is a success, a file with nothing new, and takes the other branch.
    if (added < 0) {
        line = "通話履歴アーカイブに追加できませんでした: ";
        line += error;
    } else {
        line = "通話履歴アーカイブに新しく追加した記録: ";
        line += std::to_string(added);
        line += "件";
    }
    line += "\n";
    return line;
}
