/*
 * Decides what a key does in a given state and carries it out on the terminal record. StateRow and
 * KeyClass reduce the state byte and key code to a row and column, and StateHandlerAt fetches the
 * handler from a table built on first use. A "*" starts a command, digits fill in its number, and
 * the completed number is looked up; a row found supplies the state for value entry, while a miss
 * returns the terminal to idle. Handlers read g_Interpreter.KeyCode, so it must be set before they
 * run.
 */
#include "interpreter/key_state_table.h"

#include "interpreter/command_table.h"

namespace {

// First row of each major state 0-10.
constexpr std::array<int, 11> kRowBase = {0, 1, 3, 4, 6, 9, 14, 17, 21, 22, 23};
// Number of minor states of each major state.
constexpr std::array<int, 11> kMinorCount = {1, 2, 1, 2, 3, 5, 3, 4, 1, 1, 4};

constexpr int kEqualsThree = 3;  // "=" after a three-digit command number
constexpr int kEqualsFour = 4;   // "=" after a four-digit one

// Positions outside the line are dropped here, so CommandDigit needs no width test of its own.
void PutAt(TerminalRecord& terminal, int position, char c) {
    if (position >= 0 && position < kDisplayWidth) {
        terminal.DisplayLine[static_cast<std::size_t>(position)] = c;
    }
}

// Value entry after the command number. What a command accepts and stores belongs to its command
// handlers; the frame only keeps the display line: characters are written at the cursor, "#"
// closes an item with ",", delete takes back a character of the current value.
void ValueCharacter(TerminalRecord& terminal) {
    if (terminal.Cursor >= kDisplayWidth) return;
    PutAt(terminal, terminal.Cursor, static_cast<char>(g_Interpreter.KeyCode & 0xFF));
    ++terminal.Cursor;
}

void ValueHash(TerminalRecord& terminal) {
    // Counted before the width test: on a full line the item still closes, though no comma is
    // written and ItemStart stays.
    ++terminal.ItemCounter;
    if (terminal.Cursor >= kDisplayWidth) return;
    PutAt(terminal, terminal.Cursor, ',');
    ++terminal.Cursor;
    terminal.ItemStart = terminal.Cursor;
}

void ValueDelete(TerminalRecord& terminal) {
    // ItemStart is the floor: with "12,3" entered, delete removes the 3 but not the comma or the
    // closed item before it.
    if (terminal.Cursor <= terminal.ItemStart) return;
    --terminal.Cursor;
    PutAt(terminal, terminal.Cursor, ' ');
}

// The keys of the real terminal: accepted, with no effect on the display line.
void TerminalKey(TerminalRecord&) {}

using Table = std::array<StateHandler, kStateRows * kKeyClasses>;

void Set(Table& table, int row, int column, StateHandler handler) {
    table[static_cast<std::size_t>(row * kKeyClasses + column)] = handler;
}

Table BuildTable() {
    Table table;
    table.fill(&IgnoreKey);
    for (int row = 0; row < kStateRows; ++row) Set(table, row, kKeyStar, &StartCommand);
    for (int row : {1, 2}) {
        Set(table, row, kKeyDigit, &CommandDigit);
        Set(table, row, kKeyDelete, &CommandDelete);
    }
    // The cells of the value-entry states that have a handler of their own.
    struct Cells {
        std::initializer_list<int> rows;
        std::initializer_list<int> columns;
    };
    const Cells cells[] = {
        {{3}, {0, 2, 7}},
        {{4}, {0, 2, 3, 7}},
        {{5}, {2, 7}},
        {{6}, {0, 2}},
        {{7}, {0}},
        {{8}, {2}},
        {{9, 10}, {0, 3, 6}},
        {{11, 12}, {0, 3, 4, 5, 6}},
        {{13}, {2, 4, 5, 6}},
        {{14}, {0, 2, 7}},
        {{15, 21, 24, 26}, {2}},
        {{16, 18, 20, 22}, {2, 7}},
        {{17}, {0, 7}},
        {{19, 25}, {0}},
        {{23}, {0, 2}},
    };
    for (const Cells& group : cells) {
        for (int row : group.rows) {
            for (int column : group.columns) {
                // Stays in place for columns matching none of the tests below; such a key changes
                // nothing but counts as accepted, unlike one in an unlisted cell, which keeps
                // IgnoreKey.
                StateHandler handler = &TerminalKey;
                if (column == kKeyDigit || column == kKeyHex) handler = &ValueCharacter;
                if (column == kKeyHash) handler = &ValueHash;
                if (column == kKeyDelete) handler = &ValueDelete;
                Set(table, row, column, handler);
            }
        }
    }
    return table;
}

const Table& StateHandlerTable() {
    static const Table table = BuildTable();
    return table;
}

// The number typed so far: the display line up to the cursor.
void LookUpCommand(TerminalRecord& terminal) {
    // Cursor is 3 or 4 here, the length of the number. For "030" a found row gives CommandIndex 30
    // and moves Cursor to 4, past the "=" at position 3. On a miss the digits and the "=" stay on
    // the line.
    const CommandRow* row = FindCommand(terminal.DisplayLine.data(), terminal.Cursor);
    if (row == nullptr) {
        terminal.State = kStateIdle;
        terminal.CommandIndex = -1;
        return;
    }
    terminal.FourDigitCommand = terminal.Cursor == 4 ? 1 : 0;
    const char* digits = terminal.DisplayLine.data() + terminal.Cursor - 2;
    terminal.CommandIndex = static_cast<std::int16_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
    terminal.State = row->Kind;
    terminal.Cursor = static_cast<std::uint8_t>(terminal.Cursor + 1);  // past the "="
    terminal.ValueStart = terminal.Cursor;
    terminal.ItemStart = terminal.Cursor;
}

}  // namespace

int KeyClass(std::uint16_t keyCode) {
    // Typed bytes from 0x80 up arrive sign-extended as 0xFF80 to 0xFFFF, so they cannot match the
    // 0xB0xx codes below.
    if (keyCode >= '0' && keyCode <= '9') return kKeyDigit;
    if (keyCode == '*') return kKeyStar;
    if (keyCode == '#') return kKeyHash;
    if (keyCode >= 'A' && keyCode <= 'F') return kKeyHex;
    if (keyCode == 0xB03C) return kKeyTerminalA;
    if (keyCode == 0xB03A) return kKeyTerminalB;
    if (keyCode == 0xB056) return kKeyTerminalC;
    if (keyCode == kKeyDeleteCode) return kKeyDelete;
    return kKeyOther;
}

// The high nibble is the major state, the low one the minor: 0x52 gives 9 + 2 = row 11, while 0x13
// has no such minor state and falls back to row 0.
int StateRow(std::uint8_t state) {
    int major = state >> 4;
    int minor = state & 0x0F;
    if (major >= static_cast<int>(kRowBase.size()) ||
        minor >= kMinorCount[static_cast<std::size_t>(major)]) {
        return 0;
    }
    return kRowBase[static_cast<std::size_t>(major)] + minor;
}

StateHandler StateHandlerAt(int row, int column) {
    if (row < 0 || row >= kStateRows || column < 0 || column >= kKeyClasses) return &IgnoreKey;
    return StateHandlerTable()[static_cast<std::size_t>(row * kKeyClasses + column)];
}

void IgnoreKey(TerminalRecord&) { g_Interpreter.Accepted = {0, 0}; }

void StartCommand(TerminalRecord& terminal) {
    // Clearing comes first because it blanks the line the "=" is then written on.
    ClearEntry(terminal);
    PutAt(terminal, kEqualsThree, '=');
    terminal.State = kStateCommandThree;
}

void CommandDigit(TerminalRecord& terminal) {
    char digit = static_cast<char>(g_Interpreter.KeyCode & 0xFF);
    PutAt(terminal, terminal.Cursor, digit);
    ++terminal.Cursor;
    // A leading 9 means a four-digit number, whose last digit needs position 3, so the "=" moves
    // to 4.
    if (terminal.State == kStateCommandThree && terminal.Cursor == 1 && digit == '9') {
        terminal.State = kStateCommandFour;
        PutAt(terminal, kEqualsThree, ' ');
        PutAt(terminal, kEqualsFour, '=');
        return;
    }
    if ((terminal.State == kStateCommandThree && terminal.Cursor == 3) ||
        (terminal.State == kStateCommandFour && terminal.Cursor == 4)) {
        LookUpCommand(terminal);
    }
}

void CommandDelete(TerminalRecord& terminal) {
    if (terminal.Cursor == 0) return;
    --terminal.Cursor;
    PutAt(terminal, terminal.Cursor, ' ');
    // Deleting the leading 9 undoes the switch to four digits, since the next digit may begin a
    // three-digit number.
    if (terminal.State == kStateCommandFour && terminal.Cursor == 0) {
        terminal.State = kStateCommandThree;
        PutAt(terminal, kEqualsFour, ' ');
        PutAt(terminal, kEqualsThree, '=');
    }
}
