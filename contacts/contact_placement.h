// Placing mapped contacts into the free speed-dial numbers of a range, in the source's order,
// through the banks' own put (field rules, usage lists). A number already in the book with the
// same usage is a duplicate: skipped, or with `Update` the entry holding it takes the new name
// and reading. Nothing outside the range changes; when the range has too few free numbers,
// nothing is stored.
//
//   ImportPlan plan = PlanContactImport(CommittedBank, book.Contacts, options, {100, 499});
//   if (plan.Shortfall() == 0) ApplyContactImport(plan);   // then ResetWorkingBanks, save
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contacts/contact.h"
#include "contacts/contact_entry.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/usage_group_list.h"

struct SpeedDialRange {
    int First = 0;
    int Last = kSpeedDialCount - 1;
};

// "0100-0499" (or a single number); nullopt for anything else or a range outside 0000-9999.
std::optional<SpeedDialRange> SpeedDialRangeNamed(std::string_view text);

enum class EntryOutcome { Imported, Updated, Duplicate, NoFreeNumber, UsageListFull };

struct EntryPlacement {
    EntryOutcome Outcome;
    int Number = -1;    // the number stored into, or the number that holds the duplicate
    std::string Phone;  // the phone number as the entry holds it ("0312345678")
};

// What happened to a record as a whole, for a list that shows one kind a row.
enum class RecordResult {
    Imported,      // at least one entry stored into a free number
    Updated,       // (Update) entries already in the table took the name and reading
    Skipped,       // every entry a duplicate
    NoFreeNumber,  // the range ran out of free numbers (the plan has a shortfall)
    Refused,       // Refusal says why; no entry
};

struct RecordPlacement {
    int SourceLine = 0;  // the file's line (from 1) where the record begins; 0 when not known
    std::string Name;    // UTF-8, for the report
    std::string Phone;   // the number the refusal is about, else the first entry's; UTF-8
    std::vector<EntryPlacement> Entries;
    std::vector<ContactNote> Notes;
    std::string Refusal;  // the mapping's, or "usage list full"; empty when not refused
    ContactRefusal Why;   // the same as a value

    bool Refused() const;
    RecordResult Result() const;
    // "imported at 0100", "skipped (duplicate of 0123)", "refused (reason)", with the notes.
    std::string Report() const;
};

struct ContactImportOptions {
    ContactEntryOptions Entry;
    SpeedDialRange Into;
    bool Update = false;
};

// One put of the plan: a new entry, or (Update) the name and reading of an entry kept otherwise.
struct PlannedPut {
    int Number;
    ExchangeRecord Record;
    bool Update = false;
};

struct ImportPlan {
    std::vector<RecordPlacement> Records;
    std::vector<PlannedPut> Puts;  // in order; one update a number, with the last name given
    int FreeNumbers = 0;           // in the range, before the import
    int NeededNumbers = 0;

    int Shortfall() const { return NeededNumbers > FreeNumbers ? NeededNumbers - FreeNumbers : 0; }
    int Count(EntryOutcome outcome) const;
    int RefusedRecords() const;
};

// How many numbers of the range an import may store into (those without a phone number).
int FreeImportNumbers(const PhoneBookBank& bank, SpeedDialRange range);

// What an import would do to the bank's speed-dial table; nothing is changed.
ImportPlan PlanContactImport(const PhoneBookBank& bank, const std::vector<Contact>& contacts,
                             const ContactImportOptions& options);

// PlanContactImport one contact at a time, so that a large book is planned as it is read: each
// contact takes what is left after those before it (free numbers, usage-list places), as a plan
// of all of them would give it.
class CImportPlanner {
  public:
    CImportPlanner(const PhoneBookBank& bank, const ContactImportOptions& options);

    // The contact's record; its puts join Plan().Puts.
    RecordPlacement Place(const Contact& contact);
    // The puts and figures so far; Records is the caller's to keep or not.
    ImportPlan& Plan() { return m_plan; }

  private:
    ContactImportOptions m_options;
    ImportPlan m_plan;
    std::unordered_map<std::string, int> m_holders;  // duplicate key -> the lowest number
    std::vector<int> m_freeNumbers;
    std::size_t m_nextFree = 0;
    std::array<int, kUsageGroupCount> m_joining{};  // members each usage list gains
    // For each number an update put is planned for, that put's place in Puts: a later update
    // of the same number replaces it, so that Puts stays as long as the range, not the book.
    std::unordered_map<int, std::size_t> m_updatePuts;
};

// The figures of the summary line, counted record by record.
struct ImportTally {
    int Imported = 0;  // entries
    int Updated = 0;
    int Skipped = 0;
    int Refused = 0;  // records

    void Add(const RecordPlacement& record);
};

// Stores the plan's entries into CommittedBank with PutSpeedDial. False when a put failed.
bool ApplyContactImport(const ImportPlan& plan);
