/*
 * Writes a page's script: an array arVals with the values of its fields, preceded for a page of
 * several sub-pages by the arrays that describe the names. GenerateScript finds the page's
 * descriptors, CExpander turns each into field names and looks up their values, and CScriptWriter
 * appends them to the caller's string within the limit. The names themselves are not sent with the
 * values, so the order and number of values must match the descriptors.
 */
#include "web/script_generator.h"

#include <cstdio>

#include "phonebook/field_rules.h"
#include "web/page_table.h"
#include "web/script_string.h"
#include "web/value_sources.h"

namespace {

constexpr std::string_view kOpening = "<!--\r\n";
constexpr std::string_view kArrayStart = "arVals=[ \"";
constexpr std::string_view kSeparator = "\",\"";
constexpr std::string_view kClosing = "];\r\n//-->";

// The output with its limit: a piece that does not fit is left out and marks the script
// incomplete.
class CScriptWriter {
  public:
    CScriptWriter(std::string& out, int limit) : m_out(out), m_limit(limit) {}

    int Remaining() const { return m_limit - static_cast<int>(m_out.size()); }
    bool Complete() const { return m_complete; }

    // Writes a piece whole or not at all. Unlike a left-out value, a left-out piece does not stop
    // later, shorter ones.
    bool Put(std::string_view text) {
        if (static_cast<int>(text.size()) > Remaining()) {
            m_complete = false;
            return false;
        }
        m_out.append(text);
        return true;
    }

    // A value followed by its separator, when both fit with room left for the closing. Once a
    // value is left out, so is every later one: the values that are written keep their places.
    void PutValue(std::string_view value) {
        m_escaped.clear();
        AppendScriptString(m_escaped, value);
        // Room for the closing is kept back with each value: 3 escaped characters need 3 + 3 + 8 =
        // 14 left, although only 6 are appended.
        const int need = static_cast<int>(m_escaped.size() + kSeparator.size()) + kClosingRoom;
        if (m_valuesStopped || need > Remaining()) {
            m_valuesStopped = true;
            m_complete = false;
            return;
        }
        m_out.append(m_escaped);
        m_out.append(kSeparator);
    }

    // "];\r\n//-->" over the last two characters: the comma and quote of the last separator, or
    // the blank and quote of the opening.
    void Close() {
        // The closing has 9 characters and replaces 2, so it adds 7; with 8 left, at least one
        // remains and a complete script never reports 0. One value a turns [ "a"," into [ "a"];
        // and no value at all gives an empty array.
        if (Remaining() < kClosingRoom || m_out.size() < 2) {
            m_complete = false;
            return;
        }
        m_out.resize(m_out.size() - 2);
        m_out.append(kClosing);
    }

  private:
    std::string& m_out;
    int m_limit;
    // The closing is written when more than 7 characters are left.
    static constexpr int kClosingRoom = 8;
    bool m_complete = true;
    bool m_valuesStopped = false;
    std::string m_escaped;
};

// Expands descriptors into names and their values, fetching a key's values once.
class CExpander {
  public:
    explicit CExpander(CScriptWriter& writer) : m_writer(writer) {}

    // subPage has two meanings: with nSubPages of 2 or more it is the offset of the block in
    // ranges, with 0 or less the query number that replaces one variable. With nSubPages 1 it is
    // not used.
    void Expand(const FieldDescriptor& descriptor, int subPage) {
        if (descriptor.nSets == 0) {
            AddValueOf(descriptor.pszFormat);
            return;
        }
        const int vars = std::min(descriptor.nVars, 4);
        // Reset for each descriptor, because one expander serves all descriptors of a page; the
        // fetched list is kept on purpose.
        m_fixed = -1;
        if (descriptor.nSubPages <= 0 && subPage >= 0 && -descriptor.nSubPages < vars) {
            m_fixed = -descriptor.nSubPages;
        }
        const std::size_t block = descriptor.nSubPages >= 2 ? static_cast<std::size_t>(subPage) : 0;
        for (int set = 0; set < descriptor.nSets; ++set) {
            const std::size_t first = block + static_cast<std::size_t>(set * vars);
            // Each set takes vars pairs in a row; a set whose pairs are not all there ends the
            // expansion rather than reading past the ranges.
            if (first + static_cast<std::size_t>(vars) > descriptor.ranges.size()) return;
            m_values = {0, 0, 0, 0};
            for (int v = 0; v < vars; ++v) {
                m_values[static_cast<std::size_t>(v)] =
                    v == m_fixed ? subPage
                                 : descriptor.ranges[first + static_cast<std::size_t>(v)].first;
            }
            Loop(descriptor, first, vars - 1);
        }
    }

  private:
    // Goes from the outermost variable down to level -1, where a name is complete. With seq {1, 0}
    // variable 1 runs fastest: m070_0100n1 to m070_0100n6, then m070_0101n1. A fixed variable gets
    // no loop and keeps the value Expand gave it.
    void Loop(const FieldDescriptor& descriptor, std::size_t first, int level) {
        if (level < 0) {
            char name[96];
            // Four values are passed whatever the format holds; printf ignores arguments beyond
            // its placeholders.
            std::snprintf(name, sizeof name, descriptor.pszFormat, m_values[0], m_values[1],
                          m_values[2], m_values[3]);
            AddValueOf(name);
            return;
        }
        const int var = descriptor.seq[static_cast<std::size_t>(level)];
        if (var >= descriptor.nVars || var == m_fixed) {
            Loop(descriptor, first, level - 1);
            return;
        }
        const auto& range = descriptor.ranges[first + static_cast<std::size_t>(var)];
        for (int value = range.first; value <= range.second; ++value) {
            m_values[static_cast<std::size_t>(var)] = value;
            Loop(descriptor, first, level - 1);
        }
    }

    void AddValueOf(std::string_view name) {
        // These names take no place in the array, while the empty value written below for other
        // names does, so the two cases must not be swapped.
        if (name.empty() || name[0] == 't' || name[0] == 'v') return;
        if (name[0] == 'm' && !(name.size() > 3 && name[3] >= '0' && name[3] <= '3')) {
            // Items of the interpreter's data-item table, which this build does not carry.
            m_writer.PutValue("");
            return;
        }
        std::string_view key = ValueKeyOf(name);
        // Only the last key's list is kept, which is enough while names with the same key follow
        // each other. m_cached tells an empty key from nothing fetched yet, and the key is copied
        // because it may point into the name buffer of Loop.
        if (!m_cached || key != m_key) {
            m_list = FetchValueList(name);
            m_key.assign(key);
            m_cached = true;
        }
        const int index = ValueIndexOf(name);
        if (index >= 0 && static_cast<std::size_t>(index) < m_list.values.size()) {
            m_writer.PutValue(m_list.values[static_cast<std::size_t>(index)]);
        } else if (index >= 0 && m_list.failed) {
            m_writer.PutValue("");
        }
    }

    CScriptWriter& m_writer;
    std::array<int, 4> m_values{};
    int m_fixed = -1;
    bool m_cached = false;
    std::string m_key;
    ValueList m_list;
};

// The literal pieces of a format: the text before each placeholder, with as many "0" as the
// width of a zero-padded placeholder.
std::vector<std::string> FormatPieces(std::string_view format) {
    std::vector<std::string> pieces;
    std::string piece;
    // "m070_%04dn%d" gives "m070_0000" and "n". After the digits i stands on the conversion
    // letter, which the loop's own step skips. Text after the last placeholder is not returned.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            piece += format[i];
            continue;
        }
        ++i;
        bool zero = i < format.size() && format[i] == '0';
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            width = width * 10 + (format[i] - '0');
            ++i;
        }
        if (zero) piece.append(static_cast<std::size_t>(width), '0');
        pieces.push_back(piece);
        piece.clear();
    }
    return pieces;
}

// For the third sub-page of the speed-dial table, block 4, this writes arFormat=["m070_0000","n"],
// arSeq=[1,0,0] and arParam=[100,149,1,6].
void PutPagingArrays(CScriptWriter& writer, const FieldDescriptor& descriptor, std::size_t block) {
    std::string line = "var arFormat=[\"";
    std::vector<std::string> pieces = FormatPieces(descriptor.pszFormat);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) line += "\",\"";
        line += pieces[i];
    }
    line += "\"];\r\n";
    writer.Put(line);

    line = "var arSeq=[";
    for (int v = 0; v < descriptor.nVars && v < 4; ++v) {
        line += std::to_string(descriptor.seq[static_cast<std::size_t>(v)] % 10) + ",";
    }
    line += "0];\r\n";
    writer.Put(line);

    line = "var arParam=[";
    const std::size_t pairs = static_cast<std::size_t>(descriptor.nSets * descriptor.nVars);
    for (std::size_t i = block; i < block + pairs && i < descriptor.ranges.size(); ++i) {
        line += std::to_string(descriptor.ranges[i].first) + "," +
                std::to_string(descriptor.ranges[i].second) + ",";
    }
    // Without any pair the line ends with "[" and nothing is removed.
    if (line.back() == ',') line.pop_back();
    line += "];\r\n\r\n";
    writer.Put(line);
}

// The decimal value of the text's leading digits; 0 when there are none.
int LeadingValue(std::string_view text) { return std::max(0, LeadingNumber(text)); }

}  // namespace

// Returns the characters left below the limit, or -1 when there is no such page or something was
// left out. out may hold text even with -1.
int GenerateScript(std::string_view pageName, std::string& out, int limit,
                   std::optional<std::string_view> query) {
    out.clear();
    // The opening (6 characters) and the array start (10) alone take 16.
    if (pageName.empty() || limit <= 16) return -1;
    const std::size_t underscore = pageName.find('_');
    if (underscore == std::string_view::npos) return -1;
    const int group = LeadingNumber(pageName);
    const int page = LeadingNumber(pageName.substr(underscore + 1));
    const std::vector<FieldDescriptor>* descriptors = PageDescriptors(group, page);
    if (descriptors == nullptr) return -1;
    const int queryNumber = query ? LeadingValue(*query) : 0;

    CScriptWriter writer(out, limit);
    CExpander expander(writer);
    writer.Put(kOpening);
    if (descriptors->empty() || descriptors->front().nSubPages < 2) {
        // A page of one fixed block has no sub-page to choose, so a query number other than 0 is
        // turned down.
        if (!descriptors->empty() && descriptors->front().nSubPages == 1 && queryNumber != 0) {
            return -1;
        }
        writer.Put(kArrayStart);
        for (const FieldDescriptor& descriptor : *descriptors) {
            expander.Expand(descriptor, queryNumber);
        }
    } else {
        const FieldDescriptor& table = descriptors->front();
        // Query numbers count from 1. Query 3 of a table with one set of two variables gives index
        // 2 and block 2 * 1 * 2 = 4. Without a query, or past the last sub-page, the first block's
        // values are written without the paging arrays.
        const int index = queryNumber - 1;
        std::size_t block = 0;
        if (index >= 0 && index < table.nSubPages) {
            block = static_cast<std::size_t>(index * table.nSets * table.nVars);
            PutPagingArrays(writer, table, block);
        }
        writer.Put(kArrayStart);
        expander.Expand(table, static_cast<int>(block));
    }
    writer.Close();
    return writer.Complete() ? writer.Remaining() : -1;
}
