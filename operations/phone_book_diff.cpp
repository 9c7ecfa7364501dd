/*
 * Reads a main unit's phone book by way of the process-wide banks, puts those banks back, and
 * compares two captured phone books field by field. A read runs transfer, load into the banks,
 * capture into plain strings and snapshot in that order, inside one guard scope. From then on the
 * comparison and the report work on the captured tables and need neither the link nor the banks.
 * Texts stay CP932 bytes through the comparison and become UTF-8 only in the report.
 */
#include "operations/phone_book_diff.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "link/main_unit_link.h"
#include "operations/main_unit_operations.h"
#include "operations/read_snapshots.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_buffer.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/clock.h"
#include "platform/temp_folder.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kBlockSize = 500;
// The last selection entry stands for the extension directory; the entries before it are
// speed-dial blocks.
constexpr int kExtensionBlock = kWriteSelCount - 1;
// Names stand in the order in which CaptureCommittedTables fills the fields, because CompareEntry
// pairs name and value by index. Reordering one side alone would label values wrongly.
constexpr std::array<const char*, 6> kSpeedDialFields = {"電話番号", "名前",  "ヨミガナ",
                                                         "用途",     "短縮G", "外線G"};
constexpr std::array<const char*, 3> kExtensionFields = {"内線番号", "内線名称", "ヨミガナ"};

// Everything a read into CommittedBank changes, put back as it was when the guard ends.
class CModelStateGuard {
  public:
    // The state is copied at construction, so the guard must exist before the first call that
    // writes to a bank. The three banks are copied to the heap, which keeps the guard itself small
    // on the stack.
    CModelStateGuard()
        : m_committed(std::make_unique<PhoneBookBank>(CommittedBank)),
          m_working(std::make_unique<PhoneBookBank>(WorkingBank)),
          m_staging(std::make_unique<PhoneBookBank>(StagingBank)),
          m_lists(UsageGroupList),
          m_annotation(g_HeaderAnnotation) {}
    // Runs on a failed transfer as well as on success. Whatever the caller wants from the freshly
    // read banks has to be copied out before this point.
    ~CModelStateGuard() {
        CommittedBank = *m_committed;
        WorkingBank = *m_working;
        StagingBank = *m_staging;
        UsageGroupList = m_lists;
        g_HeaderAnnotation = m_annotation;
    }
    CModelStateGuard(const CModelStateGuard&) = delete;
    CModelStateGuard& operator=(const CModelStateGuard&) = delete;

  private:
    std::unique_ptr<PhoneBookBank> m_committed;
    std::unique_ptr<PhoneBookBank> m_working;
    std::unique_ptr<PhoneBookBank> m_staging;
    decltype(UsageGroupList) m_lists;
    HeaderAnnotation m_annotation;
};

// Only the first three fields decide. A speed dial with nothing but a usage or group set counts as
// absent, so such leftovers never show up as an added or removed entry.
template <std::size_t N>
bool Present(const std::array<std::string, N>& fields) {
    return !fields[0].empty() || !fields[1].empty() || !fields[2].empty();
}

// Appends at most one difference to out. Two present entries start as Changed and are dropped
// again when no field differs, so equal entries leave no trace.
template <std::size_t N>
void CompareEntry(int number, const std::array<std::string, N>& old,
                  const std::array<std::string, N>& now, const std::array<const char*, N>& names,
                  std::vector<EntryDifference>& out) {
    const bool before = Present(old);
    const bool after = Present(now);
    if (!before && !after) return;
    EntryDifference difference;
    difference.number = number;
    difference.change = !before  ? EntryChange::Added
                        : !after ? EntryChange::Removed
                                 : EntryChange::Changed;
    for (std::size_t f = 0; f < N; ++f) {
        const bool differs = old[f] != now[f];
        // A changed entry lists the fields that differ, including one that became empty. An added
        // or removed entry has only one side worth showing, so its empty fields are left out.
        const bool shown =
            difference.change == EntryChange::Changed
                ? differs
                : !(difference.change == EntryChange::Added ? now[f] : old[f]).empty();
        if (shown) difference.fields.push_back({names[f], old[f], now[f]});
    }
    if (difference.change != EntryChange::Changed || !difference.fields.empty()) {
        out.push_back(std::move(difference));
    }
}

// Block 3, for example, covers 3 * 500 = 1500 up to 1500 + 500 - 1 = 1999 and gives
// "ブロック3（1500～1999）".
std::string BlockHeading(int block) {
    if (block == kExtensionBlock) return "内線電話帳";
    char text[64];
    std::snprintf(text, sizeof text, "ブロック%d（%04d～%04d）", block, block * kBlockSize,
                  block * kBlockSize + kBlockSize - 1);
    return text;
}

}  // namespace

// Copies every text out of CommittedBank, so the tables stay valid when the bank is later
// overwritten or restored. One record is reused for all the reads.
PhoneBookTables CaptureCommittedTables() {
    PhoneBookTables tables;
    tables.speedDial.resize(kSpeedDialCount);
    ExchangeRecord record;
    for (int n = 0; n < kSpeedDialCount; ++n) {
        GetSpeedDial(CommittedBank, n, record);
        // The trunk group is a single byte, kept as a one-character string. That string is never
        // empty, even for a zero byte, unlike the other fields.
        std::string trunk(1, static_cast<char>(record.TrunkGroup));
        tables.speedDial[static_cast<std::size_t>(n)] = {
            std::string(FieldText(record.PhoneNumber)),    std::string(FieldText(record.Name)),
            std::string(FieldText(record.Reading)),        std::string(FieldText(record.Usage)),
            std::string(FieldText(record.SpeedDialGroup)), trunk};
    }
    // Rows are appended in the order of ExtensionPositions, and ComparePhoneBooks relies on this
    // to turn a row index back into a position.
    for (int position : ExtensionPositions()) {
        GetExtension(position, record);
        tables.extension.push_back({std::string(FieldText(record.PhoneNumber)),
                                    std::string(FieldText(record.Name)),
                                    std::string(FieldText(record.Reading))});
    }
    return tables;
}

// The tables are assigned only after a successful transfer; on -1 the caller's tables are
// unchanged.
int ReadMainUnitTables(CMainUnitLink& link, std::string_view workFolder, std::string_view password,
                       Clock& clock, std::string_view purpose, PhoneBookTables& tables) {
    const std::filesystem::path root(workFolder.empty() ? std::string_view(".") : workFolder);
    const std::filesystem::path scratch = CreateUniqueTempFolder(root, ".vornex-read-");
    if (scratch.empty()) return -1;
    const std::string linkFolder = link.WorkFolder();
    int result = -1;
    {
        // This inner scope ends before the link's folder is reset and the scratch folder removed,
        // so the banks are already restored by then.
        CModelStateGuard guard;
        link.SetWorkFolder(scratch.string());
        link.SetPassword(password);
        if (link.ReadPhoneBook() == 0) {
            SetStartUpPhoneBook();
            EmptyUsageGroupList();
            LoadPhoneBookWorkFiles(scratch.string());
            // Has to come after the load and before the guard ends, the only stretch in which
            // CommittedBank holds the main unit's data.
            tables = CaptureCommittedTables();
            // Copies the files while the scratch folder still exists. The returned folder is not
            // looked at, so a snapshot that could not be kept does not turn the read into a
            // failure.
            KeepReadSnapshot(root, scratch, {"sys-tan.txt", "naisen.txt"},
                             SnapshotSourceOf(link, "phonebook", purpose), clock.Now());
            result = 0;
        }
    }
    // The link outlives this call, so it gets its former folder back on success and on failure
    // alike, before the scratch folder disappears.
    link.SetWorkFolder(linkFolder);
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return result;
}

std::vector<BlockDifferences> ComparePhoneBooks(const PhoneBookTables& mainUnit,
                                                const PhoneBookTables& file,
                                                const int (&selection)[kWriteSelCount]) {
    std::vector<BlockDifferences> blocks;
    for (int block = 0; block < kWriteSelCount; ++block) {
        if (selection[block] == 0) continue;
        BlockDifferences differences;
        differences.block = block;
        if (block == kExtensionBlock) {
            const auto& positions = ExtensionPositions();
            for (std::size_t i = 0;
                 i < positions.size() && i < mainUnit.extension.size() && i < file.extension.size();
                 ++i) {
                CompareEntry(positions[i], mainUnit.extension[i], file.extension[i],
                             kExtensionFields, differences.entries);
            }
        } else {
            // Block 2 runs from 1000 to 1499. The check inside ends the block early when either
            // table is shorter.
            for (int n = block * kBlockSize; n < (block + 1) * kBlockSize; ++n) {
                const auto index = static_cast<std::size_t>(n);
                if (index >= mainUnit.speedDial.size() || index >= file.speedDial.size()) break;
                CompareEntry(n, mainUnit.speedDial[index], file.speedDial[index], kSpeedDialFields,
                             differences.entries);
            }
        }
        // Added even without entries, so the report can show a selected block with a count of 0.
        blocks.push_back(std::move(differences));
    }
    return blocks;
}

// Counts entries, not fields: one entry with three changed fields adds 1.
int CountDifferences(const std::vector<BlockDifferences>& blocks) {
    int count = 0;
    for (const BlockDifferences& block : blocks) count += static_cast<int>(block.entries.size());
    return count;
}

std::string FormatPhoneBookDifferences(const std::vector<BlockDifferences>& blocks) {
    std::string text;
    for (const BlockDifferences& block : blocks) {
        text += BlockHeading(block.block) + ": " + std::to_string(block.entries.size()) + " 件\n";
        for (const EntryDifference& entry : block.entries) {
            char number[16];
            // Extension positions are padded to three digits and speed-dial numbers to four, so
            // position 7 prints as 007 and speed dial 7 as 0007.
            std::snprintf(number, sizeof number, block.block == kExtensionBlock ? "%03d" : "%04d",
                          entry.number);
            text += number;
            text += entry.change == EntryChange::Added     ? "\t追加"
                    : entry.change == EntryChange::Removed ? "\t削除"
                                                           : "\t変更";
            for (const FieldChange& field : entry.fields) {
                // A changed field gives three columns: name, old value, new value. Added and
                // removed entries give one "name=value" column per field, taken from the side that
                // exists.
                if (entry.change == EntryChange::Changed) {
                    text += "\t" + field.field + "\t" + Cp932ToUtf8Lossy(field.oldValue) + "\t" +
                            Cp932ToUtf8Lossy(field.newValue);
                } else {
                    const std::string& value =
                        entry.change == EntryChange::Added ? field.newValue : field.oldValue;
                    text += "\t" + field.field + "=" + Cp932ToUtf8Lossy(value);
                }
            }
            text += "\n";
        }
    }
    const int total = CountDifferences(blocks);
    text += total == 0 ? "差異はありません。\n" : "合計: " + std::to_string(total) + " 件\n";
    return text;
}
