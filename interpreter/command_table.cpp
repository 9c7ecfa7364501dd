/*
 * Turns the digit text of a command number into a group and a position, then walks the group's
 * rows to that position. The table is a compile-time constant, so a span handed out stays valid
 * for the whole run. With the end row alone in each group, the walk ends at its first step with
 * nullptr.
 */
#include "interpreter/command_table.h"

namespace {

constexpr CommandRow kEndRow{kEndOfGroup, {}, 0, kEndOfGroup, {}};

// Every group holds its end row only: the commands themselves are not part of this build.
constexpr std::array<std::array<CommandRow, 1>, kCommandGroupCount> kGroups = [] {
    std::array<std::array<CommandRow, 1>, kCommandGroupCount> groups{};
    for (auto& group : groups) group[0] = kEndRow;
    return groups;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const CommandRow> CommandGroup(int group) {
    if (group < 0 || group >= kCommandGroupCount) return {};
    return kGroups[static_cast<std::size_t>(group)];
}

int CommandGroupOf(const char* digits, int count) {
    if (digits == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(digits[i])) return -1;
    }
    if (count == 3 && digits[0] != '9') return digits[0] - '0';
    if (count == 4 && digits[0] == '9') return 9 + (digits[1] - '0');
    return -1;
}

const CommandRow* FindCommand(const char* digits, int count) {
    int group = CommandGroupOf(digits, count);
    if (group < 0) return nullptr;
    // The last two digits give the position: "9321" becomes group 12, index 21, which the size
    // check refuses because that group has 20 places.
    int index = (digits[count - 2] - '0') * 10 + (digits[count - 1] - '0');
    if (index >= kCommandGroupSizes[static_cast<std::size_t>(group)]) return nullptr;
    // The rows of a group are in number order; the end row closes it.
    std::span<const CommandRow> rows = CommandGroup(group);
    for (int i = 0; i <= index && static_cast<std::size_t>(i) < rows.size(); ++i) {
        if (rows[static_cast<std::size_t>(i)].Kind == kEndOfGroup) return nullptr;
        if (i == index) return &rows[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

int CommandItemCount(const CommandRow* row) { return row == nullptr ? 0 : row->Items[0] >> 4; }
