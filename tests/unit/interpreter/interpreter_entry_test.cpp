/*
 * Types keys into the interpreter and checks the display line that comes back and the state the
 * terminal is left in. KeyClass gives the column for a key and StateRow the row for a state, and
 * the two together pick the handler; the table tests check these lookups and the command groups
 * without typing anything. The terminals are global records, so the entry tests reset them before
 * they type.
 */
#include "interpreter/interpreter_entry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interpreter/command_table.h"
#include "interpreter/key_state_table.h"

namespace {

class InterpreterEntryTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetTerminals(); }

    // Pads to the full width of the display, since TypeKeys gives the line back with its trailing
    // blanks.
    static std::string Line(std::string_view start) {
        std::string line(start);
        line.resize(kDisplayWidth, ' ');
        return line;
    }
};

TEST_F(InterpreterEntryTest, StarAloneLeavesBlanksWithEqualsAtPositionThree) {
    EXPECT_EQ(TypeKeys(kEntryTerminal, "*"), Line("   ="));
    EXPECT_EQ(g_Terminals[kEntryTerminal].State, kStateCommandThree);
}

TEST_F(InterpreterEntryTest, DisplayLineHoldingDashDashPGivesNone) {
    // Idle: "#", "-" and "P" are ignored and the copied text stays on the display line.
    EXPECT_EQ(TypeKeys(kEntryTerminal, "#--P"), std::nullopt);
    // The text before it gave no line, but the terminal stays usable: "*" begins a fresh command
    // line.
    EXPECT_EQ(TypeKeys(kEntryTerminal, "*"), Line("   ="));
}

TEST_F(InterpreterEntryTest, CurrentTerminalIsRestoredWhateverTheTextDid) {
    g_Interpreter.CurrentTerminal = 5;
    g_Interpreter.CurrentTerminalCopy = 5;
    for (std::string_view keys : {"*03012#03#", "#--P", "*9", ""}) {
        TypeKeys(kDisplayTerminal, keys);
        EXPECT_EQ(g_Interpreter.CurrentTerminal, 5) << keys;
        EXPECT_EQ(g_Interpreter.CurrentTerminalCopy, 5) << keys;
    }
    // Neither 0 nor 256 is accepted as a terminal number, so even a plain "*" gives no line.
    EXPECT_EQ(TypeKeys(0, "*"), std::nullopt);
    EXPECT_EQ(TypeKeys(256, "*"), std::nullopt);
}

// The equals sign stands after three cells, or after four once the first digit is 9. In "*9\b12"
// the 9 widens the entry to four cells, the delete takes it back to three, and 12 then gives "12
// =". Deleting from an empty entry changes nothing, and a full number without a command stays on
// display although the state is idle.
TEST_F(InterpreterEntryTest, CommandNumberEntry) {
    struct Case {
        std::string keys, line;
        std::uint8_t state;
    } cases[] = {
        {"*0", "0  =", kStateCommandThree},    {"*03", "03 =", kStateCommandThree},
        {"*030", "030=", kStateIdle},  // three digits: no such command, back to idle
        {"*9", "9   =", kStateCommandFour},    {"*932", "932 =", kStateCommandFour},
        {"*9321", "9321=", kStateIdle},  // four digits after a leading 9
        {"*03\b", "0  =", kStateCommandThree}, {"*93\b", "9   =", kStateCommandFour},
        {"*9\b", "   =", kStateCommandThree},  // removing the 9 goes back to three digits
        {"*\b\b", "   =", kStateCommandThree}, {"*9\b12", "12 =", kStateCommandThree},
        {"*030*", "   =", kStateCommandThree},  // "*" starts again in any state
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case resets for itself; otherwise it would
        // begin in the state the one before left.
        ResetTerminals();
        EXPECT_EQ(TypeKeys(kEntryTerminal, c.keys), Line(c.line)) << c.keys;
        EXPECT_EQ(g_Terminals[kEntryTerminal].State, c.state) << c.keys;
    }
}

TEST_F(InterpreterEntryTest, ScrollOffsetFollowsTheCursor) {
    TerminalRecord& terminal = g_Terminals[kEntryTerminal];
    // A cursor at 25 must give an offset of 5, which leaves it 20 positions into the visible part.
    // The key typed is an ignored one, so the offset is updated even when no handler does any
    // work.
    terminal.Cursor = 25;
    g_Interpreter.CurrentTerminal = kEntryTerminal;
    g_Interpreter.KeyCode = 'x';
    InterpreterStep();
    EXPECT_EQ(terminal.ScrollOffset, 5);
    EXPECT_EQ(g_Interpreter.Accepted[0], 0);  // the ignore handler cleared the flags
}

TEST(KeyStateTable, KeyClassesAndStateRows) {
    EXPECT_EQ(KeyClass('0'), 0);
    EXPECT_EQ(KeyClass('9'), 0);
    EXPECT_EQ(KeyClass('*'), 1);
    EXPECT_EQ(KeyClass('#'), 2);
    EXPECT_EQ(KeyClass('A'), 3);
    EXPECT_EQ(KeyClass('F'), 3);
    EXPECT_EQ(KeyClass('G'), 8);
    EXPECT_EQ(KeyClass(0xB03C), 4);
    EXPECT_EQ(KeyClass(0xB03A), 5);
    EXPECT_EQ(KeyClass(0xB056), 6);
    EXPECT_EQ(KeyClass(8), 7);
    EXPECT_EQ(KeyClass(0xFFB0), 8);
    // Rows run on from one group of states to the next: 0x10 and 0x11 are rows 1 and 2, and 0x20
    // follows as row 3. A value without a row of its own, such as 0x12 or 0xB0, falls back to row
    // 0, where every key but "*" is ignored.
    const std::pair<std::uint8_t, int> rows[] = {
        {0x00, 0},  {0x10, 1},  {0x11, 2},  {0x20, 3},  {0x31, 5},  {0x42, 8}, {0x54, 13},
        {0x62, 16}, {0x73, 20}, {0x80, 21}, {0x90, 22}, {0xA3, 26}, {0x12, 0}, {0xB0, 0}};
    // The cast makes a failure print the state as a number; a uint8_t would be printed as a
    // character.
    for (auto [state, row] : rows) EXPECT_EQ(StateRow(state), row) << int(state);
}

TEST(KeyStateTable, FrameOfTheHandlerTable) {
    // The columns of each row that hold a handler other than the ignore handler, "*" aside.
    const std::set<int> own[kStateRows] = {{},
                                           {0, 7},
                                           {0, 7},
                                           {0, 2, 7},
                                           {0, 2, 3, 7},
                                           {2, 7},
                                           {0, 2},
                                           {0},
                                           {2},
                                           {0, 3, 6},
                                           {0, 3, 6},
                                           {0, 3, 4, 5, 6},
                                           {0, 3, 4, 5, 6},
                                           {2, 4, 5, 6},
                                           {0, 2, 7},
                                           {2},
                                           {2, 7},
                                           {0, 7},
                                           {2, 7},
                                           {0},
                                           {2, 7},
                                           {2},
                                           {2, 7},
                                           {0, 2},
                                           {2},
                                           {0},
                                           {2}};
    for (int row = 0; row < kStateRows; ++row) {
        EXPECT_EQ(StateHandlerAt(row, kKeyStar), &StartCommand) << row;
        EXPECT_EQ(StateHandlerAt(row, kKeyOther), &IgnoreKey) << row;
        for (int column : {0, 2, 3, 4, 5, 6, 7}) {
            // Checks both ways: a listed column must have a real handler and an unlisted one must
            // have the ignore handler. Columns 1 and 8 are missing from the loop because the two
            // lines above it cover them.
            EXPECT_EQ(StateHandlerAt(row, column) != &IgnoreKey, own[row].count(column) == 1)
                << row << "," << column;
        }
    }
    EXPECT_EQ(StateHandlerAt(1, kKeyDigit), &CommandDigit);
    EXPECT_EQ(StateHandlerAt(2, kKeyDelete), &CommandDelete);
    EXPECT_EQ(StateHandlerAt(9, kKeyDigit), StateHandlerAt(9, kKeyHex));
}

TEST(CommandTable, GroupsAreClosedAndHoldNoCommands) {
    int sizes = 0;
    for (int group = 0; group < kCommandGroupCount; ++group) {
        // An assertion that stops the test, because back() on an empty group would be undefined.
        ASSERT_FALSE(CommandGroup(group).empty());
        EXPECT_EQ(CommandGroup(group).back().Kind, kEndOfGroup);
        sizes += kCommandGroupSizes[static_cast<std::size_t>(group)];
    }
    EXPECT_EQ(sizes, 898);
    EXPECT_EQ(CommandGroupOf("030", 3), 0);
    EXPECT_EQ(CommandGroupOf("812", 3), 8);
    // A first digit of 0 to 8 is the group itself and needs three digits. A leading 9 needs four,
    // and the second digit counts on from 9: 9321 gives 9 + 3 = 12. A wrong length or a character
    // that is no digit gives -1.
    EXPECT_EQ(CommandGroupOf("9321", 4), 12);
    EXPECT_EQ(CommandGroupOf("912", 3), -1);
    EXPECT_EQ(CommandGroupOf("0321", 4), -1);
    EXPECT_EQ(CommandGroupOf("0a1", 3), -1);
    // 030 does belong to group 0, yet no command is found there, which is why "*030" ends in the
    // idle state.
    EXPECT_EQ(FindCommand("030", 3), nullptr);
    EXPECT_EQ(FindCommand("9799", 4), nullptr);  // group 97 has no room at all
}

TEST(NormaliseCommand, LeavesTheTextAsItIs) {
    // Held in a variable so that a change made in place would show.
    std::string keys = "*03012#03#";
    EXPECT_EQ(NormaliseCommand(keys), 0);
    EXPECT_EQ(keys, "*03012#03#");
}

}  // namespace
