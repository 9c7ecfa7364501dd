/*
 * Checks the chosen work files of a phone book snapshot first and changes the model only when they
 * pass. The load itself is given just the folder, so a table that was not chosen is put back from
 * a copy of CommittedBank taken beforehand, and the working banks are reset last.
 */
#include "operations/snapshot_restore.h"

#include <memory>
#include <optional>

#include "operations/main_unit_operations.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_buffer.h"
#include "phonebook/record_file.h"
#include "phonebook/transfer_documents.h"
#include "phonebook/usage_group_list.h"
#include "platform/file_bytes.h"
#include "platform/path_text.h"

namespace {

// Why the work file cannot be written back; empty when it holds table lines.
std::string CheckWorkFile(const ReadSnapshot& snapshot, const std::string& name) {
    const std::optional<std::string> bytes = ReadWholeFile(snapshot.folder / name);
    if (!bytes) return snapshot.folder.string() + ": no " + name + " in the snapshot";
    if (RecordFileDataLines(*bytes).empty()) {
        return (snapshot.folder / name).string() + ": no table lines";
    }
    return {};
}

}  // namespace

std::string LoadSnapshotPhoneBook(const ReadSnapshot& snapshot, bool speedDial, bool extension) {
    if (snapshot.contents != "phonebook") {
        return snapshot.folder.string() + ": not a phone book snapshot";
    }
    // The wanted files are both checked before the load starts: a naisen.txt without table lines
    // stops everything even when sys-tan.txt is good.
    for (const auto& [wanted, name] :
         {std::pair{speedDial, "sys-tan.txt"}, std::pair{extension, "naisen.txt"}}) {
        if (!wanted) continue;
        std::string problem = CheckWorkFile(snapshot, name);
        if (!problem.empty()) return problem;
    }
    // Only the chosen tables: a write of the other one is not asked for.
    const std::unique_ptr<PhoneBookBank> before = std::make_unique<PhoneBookBank>(CommittedBank);
    LoadPhoneBookWorkFiles(snapshot.folder.string());
    // This must follow the load, which knows nothing of the choice and may have changed this table
    // too.
    if (!speedDial) CommittedBank.SpeedDial = before->SpeedDial;
    if (!extension) CommittedBank.Extension = before->Extension;
    ResetWorkingBanks();
    return {};
}
