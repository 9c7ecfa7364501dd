// CommandTable: the data-setting commands, in 19 groups chosen by the leading digits of the
// command number, each group closed by a row whose first byte is 255.
//
// The meaning of the individual commands belongs to the rest of the interpreter, which this build
// does not carry: every group holds only its end row, so a command number finds no command.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// One 13-byte row of the table.
struct CommandRow {
    std::uint8_t Kind;  // the entry state the command continues in; 255 ends a group
    std::array<std::uint8_t, 7> Items;    // nibbles: number of items, characters per item
    std::uint8_t FollowUpItem;            // follow-up item number
    std::uint8_t HandlerSelector;         // 0-215 into both command handler tables; 255 = none
    std::array<std::uint8_t, 3> Further;  // further bytes of the command
};
static_assert(sizeof(CommandRow) == 13);

constexpr std::uint8_t kEndOfGroup = 255;
constexpr int kCommandGroupCount = 19;

// How many commands each group has room for, in table order: groups 0-8 take the three-digit
// numbers by their first digit, groups 9-18 the four-digit numbers 90xx-99xx by their second.
inline constexpr std::array<int, kCommandGroupCount> kCommandGroupSizes = {
    100, 92, 97, 32, 27, 100, 34, 61, 73, 20, 20, 18, 20, 18, 93, 51, 0, 2, 40};

// The rows of one group, its end row included.
std::span<const CommandRow> CommandGroup(int group);

// The group of a command number given as its digit text ("030", "9321"); -1 for a text that is
// not three digits, or four digits beginning with 9.
int CommandGroupOf(const char* digits, int count);

// The row of a command number's digit text; nullptr when no command has that number.
const CommandRow* FindCommand(const char* digits, int count);

// The number of items of a command (the high nibble of its first item byte); 0 without one.
int CommandItemCount(const CommandRow* row);
