#include "web/form_decoder.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/command_table.h"
#include "interpreter/interpreter_entry.h"
#include "phonebook/dial_code.h"
#include "phonebook/edit_check.h"
#include "phonebook/extension_directory.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"
#include "web/field_names.h"
#include "web/form_values.h"
#include "web/staged_speed_dial.h"

namespace {

constexpr int kSpeedDialItems = 6;
constexpr int kExtensionItems = 3;

// The body's pairs with an index by name, so that the items of an entry are found without
// walking the rest of the body again for each one.
class CFormWalk {
  public:
    explicit CFormWalk(std::string_view body) : m_pairs(SplitFormPairs(body)) {
        for (std::size_t i = 0; i < m_pairs.size(); ++i) m_byName[m_pairs[i].name].push_back(i);
    }

    const std::vector<FormPair>& Pairs() const { return m_pairs; }

    // The values of items 1 to `count` of the entry whose pair `at` is: the pair itself gives
    // the item named by its last digit, later pairs with the same prefix (the name without its
    // last character) the others. A missing item is nullptr.
    std::vector<const std::string_view*> CollectItems(std::size_t at, int count) const {
        std::vector<const std::string_view*> items(static_cast<std::size_t>(count), nullptr);
        std::string_view name = m_pairs[at].name;
        if (name.empty()) return items;
        int own = name.back() - '0';
        if (own >= 1 && own <= count) items[static_cast<std::size_t>(own - 1)] = &m_pairs[at].value;
        std::string other(name);
        for (int item = 1; item <= count; ++item) {
            if (items[static_cast<std::size_t>(item - 1)] != nullptr) continue;
            other.back() = static_cast<char>('0' + item);
            auto found = m_byName.find(other);
            if (found == m_byName.end()) continue;
            auto later = std::upper_bound(found->second.begin(), found->second.end(), at);
            if (later != found->second.end()) {
                items[static_cast<std::size_t>(item - 1)] = &m_pairs[*later].value;
            }
        }
        return items;
    }

    // The pair after `at` that begins another entry: its name has the same first five
    // characters and ends with "n1". The end of the pairs when there is none.
    std::size_t NextEntry(std::size_t at) const {
        std::string_view head = m_pairs[at].name.substr(0, 5);
        for (std::size_t i = at + 1; i < m_pairs.size(); ++i) {
            std::string_view name = m_pairs[i].name;
            if (name.substr(0, 5) == head && name.ends_with("n1")) return i;
        }
        return m_pairs.size();
    }

  private:
    std::vector<FormPair> m_pairs;
    std::unordered_map<std::string_view, std::vector<std::size_t>> m_byName;
};

std::string Item(const std::string_view* value, bool name) {
    if (value == nullptr) return std::string();
    return name ? NameDecode(*value) : PlainDecode(*value);
}

void StoreSpeedDialEntry(const CFormWalk& walk, std::size_t at) {
    auto items = walk.CollectItems(at, kSpeedDialItems);
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, Item(items[0], false).substr(0, kPhoneNumberLength));
    SetFieldText(record.Name, CutText(Item(items[1], true), 20));
    SetFieldText(record.Reading, CutText(Item(items[2], false), 20));
    SetFieldText(record.Usage, Item(items[3], false).substr(0, 4));
    SetFieldText(record.SpeedDialGroup, Item(items[4], false).substr(0, 3));
    record.TrunkGroup =
        static_cast<unsigned char>(std::max(0, LeadingNumber(Item(items[5], false))));

    const int number = NumberAfterUnderscore(walk.Pairs()[at].name, 4);
    if (DuplicateCheck != 0) {
        PutStagedSpeedDial(number, record);
    } else {
        PutSpeedDial(number, record);
    }
}

// The extension number is never taken from the form: the position keeps the one it has.
void StoreExtensionEntry(const CFormWalk& walk, std::size_t at) {
    auto items = walk.CollectItems(at, kExtensionItems);
    const int position = NumberAfterUnderscore(walk.Pairs()[at].name, 3);
    ExchangeRecord record = ExchangeRecord::Empty();
    if (!GetExtension(position, record)) return;
    SetFieldText(record.Name, CutText(Item(items[1], true), 10));
    SetFieldText(record.Reading, CutText(Item(items[2], true), 10));
    PutExtension(position, record);
}

// A "t" field names an extension position by its first three digits and gives its name (item
// 2); the position's extension number and reading stay as they are.
void StoreExtensionName(const CFormWalk& walk, std::size_t at) {
    auto items = walk.CollectItems(at, kExtensionItems);
    const int position = LeadingNumber(walk.Pairs()[at].name.substr(1), 3);
    ExchangeRecord record = ExchangeRecord::Empty();
    if (!GetExtension(position, record)) return;
    SetFieldText(record.Name, CutText(Item(items[1], true), 20));
    PutExtension(position, record);
}

void TypeSetting(std::string keys) {
    NormaliseCommand(keys);
    TypeKeys(kEntryTerminal, keys);
}

// "h" fields: settings typed into the interpreter on the setting terminal. Returns the next pair.
std::size_t StoreInterpreterField(const CFormWalk& walk, std::size_t at) {
    const FormPair& pair = walk.Pairs()[at];
    std::string_view digits = CommandDigitsOfName(pair.name);
    const CommandRow* command = FindCommand(digits.data(), static_cast<int>(digits.size()));
    const std::size_t size = pair.name.size();
    if (size >= 2 && pair.name[size - 2] == 'n') {
        // A command of several items: typed once all of them are present and fit their widths.
        const int count = CommandItemCount(command);
        if (count > 0) {
            auto items = walk.CollectItems(at, count);
            std::string keys = KeySequenceOfName(pair.name);
            bool complete = true;
            for (int i = 0; i < count && complete; ++i) {
                const std::uint8_t layout = command->Items[static_cast<std::size_t>(1 + i / 2)];
                const std::size_t width =
                    static_cast<std::size_t>(i % 2 == 0 ? layout >> 4 : layout & 0x0F);
                std::string value = Item(items[static_cast<std::size_t>(i)], false);
                complete = items[static_cast<std::size_t>(i)] != nullptr && value.size() <= width;
                keys += value + "#";
            }
            if (complete) TypeSetting(keys);
        }
        return walk.NextEntry(at);
    }
    // A single value, typed when the next pair belongs to another name.
    const bool last = at + 1 >= walk.Pairs().size() || walk.Pairs()[at + 1].name != pair.name;
    if (last) {
        std::string keys = KeySequenceOfName(pair.name);
        keys.pop_back();
        TypeSetting(keys + PlainDecode(pair.value) + "#");
    }
    return at + 1;
}

}  // namespace

int DecodeForm(std::string_view body) {
    ClearDuplicates();
    CFormWalk walk(body);
    const std::vector<FormPair>& pairs = walk.Pairs();
    std::size_t at = 0;
    while (at < pairs.size()) {
        std::string_view name = pairs[at].name;
        const char kind = name.empty() ? '\0' : name[0];
        const char fourth = name.size() > 3 ? name[3] : '\0';
        if ((kind == 'm' || kind == 's') && fourth == '0') {
            StoreSpeedDialEntry(walk, at);
            at = walk.NextEntry(at);
        } else if (kind == 'm' || kind == 's') {
            StoreExtensionEntry(walk, at);
            at = walk.NextEntry(at);
        } else if (kind == 't') {
            StoreExtensionName(walk, at);
            at = walk.NextEntry(at);
        } else if (kind == 'h') {
            at = StoreInterpreterField(walk, at);
        } else if (name.starts_with("i92")) {
            // The store behind "i92" and "i14" entries belongs to the interpreter's image, which
            // this build does not carry: the entry's items are passed over.
            at = walk.NextEntry(at);
        } else {
            ++at;
        }
    }
    return static_cast<int>(pairs.size());
}
