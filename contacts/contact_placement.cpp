/*
 * Plans which speed-dial numbers a list of contacts would take, and stores such a plan in a
 * separate step. CImportPlanner indexes the bank once; Place then handles one contact after
 * another, each seeing the free numbers, usage-list places and held keys left by those before it.
 * A refused record gives back what it took and adds nothing to the puts. Planning only reads the
 * bank, while ApplyContactImport writes by replaying the puts in their order.
 */
#include "contacts/contact_placement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "phonebook/dial_code.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"

namespace {

std::string FourDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

// Entries are duplicates when their numbers read the same and their usages are numerically equal.
std::string DuplicateKey(std::string_view phone, std::string_view usage) {
    // The bar keeps the two numbers apart: without it 031 with usage 2 and 03 with usage 12 would
    // both give 0312.
    return std::string(phone) + '|' + std::to_string(NumericUsage(usage));
}

std::optional<int> ParseNumber(std::string_view text) {
    // Four digits at most keep the value within 0 to 9999.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// An entry without a phone number is free for an import, whatever else it holds.
bool FreeForImport(const SpeedDialEntry& entry) { return entry.PhoneNumber[0] == '\0'; }

}  // namespace

std::optional<SpeedDialRange> SpeedDialRangeNamed(std::string_view text) {
    const std::size_t dash = text.find('-');
    const std::optional<int> first = ParseNumber(text.substr(0, dash));
    // Without a dash the first substr takes the whole text and its number serves as both ends:
    // "0123" is 123 to 123. "0100-" fails on its empty second half, "1-2-3" on the second dash.
    const std::optional<int> last =
        dash == std::string_view::npos ? first : ParseNumber(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return SpeedDialRange{*first, *last};
}

bool RecordPlacement::Refused() const { return !Refusal.empty(); }

RecordResult RecordPlacement::Result() const {
    if (Refused()) return RecordResult::Refused;
    auto any = [this](EntryOutcome outcome) {
        for (const EntryPlacement& entry : Entries) {
            if (entry.Outcome == outcome) return true;
        }
        return false;
    };
    // The order sets the precedence: a contact with one number imported and another left without a
    // free number is NoFreeNumber. A record with no entry at all falls through to Skipped.
    if (any(EntryOutcome::NoFreeNumber)) return RecordResult::NoFreeNumber;
    if (any(EntryOutcome::Imported)) return RecordResult::Imported;
    if (any(EntryOutcome::Updated)) return RecordResult::Updated;
    return RecordResult::Skipped;
}

std::string RecordPlacement::Report() const {
    std::string report;
    if (Refused()) {
        report = "refused (" + Refusal + ")";
    }
    for (const EntryPlacement& entry : Entries) {
        // A record refused part way still lists the entries placed before the refusal; their
        // numbers were given back, so they are not reported.
        if (Refused()) break;
        if (!report.empty()) report += "; ";
        switch (entry.Outcome) {
            case EntryOutcome::Imported:
                report += "imported at " + FourDigits(entry.Number);
                break;
            case EntryOutcome::Updated:
                report += "updated " + FourDigits(entry.Number);
                break;
            case EntryOutcome::Duplicate:
                report += "skipped (duplicate of " + FourDigits(entry.Number) + ")";
                break;
            case EntryOutcome::NoFreeNumber:
                report += "no free number left";
                break;
            case EntryOutcome::UsageListFull:
                break;
        }
    }
    for (const ContactNote& note : Notes) report += "; " + note.Text;
    return report;
}

int ImportPlan::Count(EntryOutcome outcome) const {
    int count = 0;
    for (const RecordPlacement& record : Records) {
        if (record.Refused()) continue;
        for (const EntryPlacement& entry : record.Entries) count += entry.Outcome == outcome;
    }
    return count;
}

int ImportPlan::RefusedRecords() const {
    int count = 0;
    for (const RecordPlacement& record : Records) count += record.Refused();
    return count;
}

int FreeImportNumbers(const PhoneBookBank& bank, SpeedDialRange range) {
    int count = 0;
    // Clamped to the table, so a range reaching past it cannot index outside.
    for (int number = std::max(range.First, 0); number <= std::min(range.Last, kSpeedDialCount - 1);
         ++number) {
        count += FreeForImport(bank.SpeedDial[static_cast<std::size_t>(number)]);
    }
    return count;
}

ImportPlan PlanContactImport(const PhoneBookBank& bank, const std::vector<Contact>& contacts,
                             const ContactImportOptions& options) {
    CImportPlanner planner(bank, options);
    std::vector<RecordPlacement> records;
    records.reserve(contacts.size());
    for (const Contact& contact : contacts) records.push_back(planner.Place(contact));
    ImportPlan plan = std::move(planner.Plan());
    plan.Records = std::move(records);
    return plan;
}

CImportPlanner::CImportPlanner(const PhoneBookBank& bank, const ContactImportOptions& options)
    : m_options(options) {
    // Goes through the whole table, since a duplicate may sit outside the range, while free
    // numbers are taken from inside it only. Going upwards makes emplace keep the lowest number
    // for a key and leaves m_freeNumbers ascending.
    for (int number = 0; number < kSpeedDialCount; ++number) {
        const SpeedDialEntry& entry = bank.SpeedDial[number];
        if (FreeForImport(entry)) {
            if (number >= options.Into.First && number <= options.Into.Last) {
                m_freeNumbers.push_back(number);
            }
            continue;
        }
        m_holders.emplace(
            DuplicateKey(UnpackPhoneNumber(entry.PhoneNumber), FieldText(entry.Usage)), number);
    }
    m_plan.FreeNumbers = static_cast<int>(m_freeNumbers.size());
}

RecordPlacement CImportPlanner::Place(const Contact& contact) {
    RecordPlacement record;
    record.Name = ContactName(contact);
    ContactEntries mapped = MapContact(contact, m_options.Entry);
    record.Notes = std::move(mapped.Notes);
    record.Refusal = std::move(mapped.Refusal);
    record.Why = std::move(mapped.Why);
    record.Phone = record.Why.Number;
    if (record.Phone.empty() && !mapped.Entries.empty()) {
        record.Phone = FieldText(mapped.Entries.front().PhoneNumber);
    }
    // What this record takes, given back when it ends up refused.
    const std::size_t firstFree = m_nextFree;
    const int needed = m_plan.NeededNumbers;
    const auto joined = m_joining;
    std::vector<std::string> keys;
    std::vector<PlannedPut> puts;
    for (const ExchangeRecord& entry : mapped.Entries) {
        const std::string phone(FieldText(entry.PhoneNumber));
        std::string key = DuplicateKey(phone, FieldText(entry.Usage));
        // The holder may be in the bank or may have been given its number earlier in this plan, so
        // a contact repeated in the source meets its own first import.
        if (auto holder = m_holders.find(key); holder != m_holders.end()) {
            if (m_options.Update) {
                puts.push_back({holder->second, entry, true});
                record.Entries.push_back({EntryOutcome::Updated, holder->second, phone});
            } else {
                record.Entries.push_back({EntryOutcome::Duplicate, holder->second, phone});
            }
            continue;
        }
        const int usage = UsageValue(FieldText(entry.Usage));
        if (usage >= kFirstGroupUsage && usage <= kLastGroupUsage) {
            const int list = usage - kFirstGroupUsage;
            // Members already in the list plus those this plan adds: with one place left, one new
            // entry fits and the next is refused. Updates and duplicates do not get here, as they
            // take no new place.
            if (UsageGroupList[list].Count + m_joining[list] >= kUsageGroupMembers) {
                record.Why = {RefusalKind::UsageListFull, {}, {}, usage, {}};
                record.Refusal = RefusalText(record.Why);
                break;
            }
            ++m_joining[list];
        }
        // Counted before looking for a free number, so that the shortfall shows: 5 needed with 3
        // free gives 2.
        ++m_plan.NeededNumbers;
        if (m_nextFree >= m_freeNumbers.size()) {
            record.Entries.push_back({EntryOutcome::NoFreeNumber, -1, phone});
            continue;
        }
        const int number = m_freeNumbers[m_nextFree++];
        m_holders.emplace(key, number);
        // Only what this record added; the find above failed for each key, so erasing them on a
        // refusal cannot remove an earlier holder.
        keys.push_back(std::move(key));
        puts.push_back({number, entry, false});
        record.Entries.push_back({EntryOutcome::Imported, number, phone});
    }
    if (record.Refused()) {
        m_nextFree = firstFree;
        m_plan.NeededNumbers = needed;
        m_joining = joined;
        for (const std::string& key : keys) m_holders.erase(key);
        return record;
    }
    for (PlannedPut& put : puts) {
        if (put.Update) {
            // An update takes only the name and reading, and nothing else puts to a number
            // once it is held: the last update of a number is the one that counts.
            const auto [place, first] = m_updatePuts.emplace(put.Number, m_plan.Puts.size());
            // emplace keeps an existing index: when 0123 already has its update at Puts[4], a
            // later one overwrites Puts[4] and the list does not grow.
            if (!first) {
                m_plan.Puts[place->second] = std::move(put);
                continue;
            }
        }
        m_plan.Puts.push_back(std::move(put));
    }
    return record;
}

void ImportTally::Add(const RecordPlacement& record) {
    if (record.Refused()) {
        ++Refused;
        return;
    }
    // NoFreeNumber is not counted here; it shows in the plan's shortfall.
    for (const EntryPlacement& entry : record.Entries) {
        Imported += entry.Outcome == EntryOutcome::Imported;
        Updated += entry.Outcome == EntryOutcome::Updated;
        Skipped += entry.Outcome == EntryOutcome::Duplicate;
    }
}

bool ApplyContactImport(const ImportPlan& plan) {
    bool stored = true;
    // The shortfall is not checked here: such a plan still holds puts for the entries that fit, so
    // the caller looks at Shortfall first. Order matters, because an update may concern a number
    // that an earlier put fills, and it reads that entry back.
    for (const PlannedPut& put : plan.Puts) {
        ExchangeRecord record = put.Record;
        if (put.Update) {
            // The entry keeps its number, usage, group and trunk group.
            stored = GetSpeedDial(CommittedBank, put.Number, record) && stored;
            // Turns a digit character into its value, '3' into 3, for the put below.
            record.TrunkGroup = static_cast<unsigned char>(record.TrunkGroup - '0');
            record.Name = put.Record.Name;
            record.Reading = put.Record.Reading;
        }
        // The put stands left of && so that it still runs after an earlier failure; one failure
        // makes the result false without stopping the rest.
        stored = PutSpeedDial(put.Number, record) && stored;
    }
    return stored;
}
