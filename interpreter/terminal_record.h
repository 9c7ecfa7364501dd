// The terminals of the data-setting interpreter and the interpreter's context: which terminal is
// current, the key being handled and the two acceptance flags.
//
// Touched only under the application's data lock: the interpreter is not reentrant.
#pragma once

#include <array>
#include <cstdint>

constexpr int kDisplayWidth = 27;
constexpr int kTerminalSlots = 256;    // terminal numbers 1-255 (a byte); slot 0 is unused
constexpr int kEntryTerminal = 1;      // the setting terminal: submitted values are typed here
constexpr int kDisplayTerminal = 129;  // the display terminal: current values are read here

// One terminal: its state, what its display line shows, and where entry stands.
struct TerminalRecord {
    std::uint8_t State;         // major state in the high four bits, minor in the low four
    std::uint8_t ScrollOffset;  // cursor - 20 when the cursor is above 20, else 0
    std::uint8_t Cursor;        // characters on the display line
    std::array<char, kDisplayWidth> DisplayLine;
    // Entry fields used by the state handlers.
    std::uint8_t ValueStart;    // position of the current value
    std::uint8_t ItemStart;     // position of the current item
    std::uint8_t ItemCounter;   // items entered
    std::uint8_t Completion;    // completion flags
    std::int16_t CommandIndex;  // the command's place in its group, -1 when none
    std::uint8_t FourDigitCommand;
};

struct InterpreterContext {
    std::uint8_t CurrentTerminal;  // kept in two places by the interpreter
    std::uint8_t CurrentTerminalCopy;
    std::uint16_t KeyCode;
    std::array<std::uint8_t, 2> Accepted;  // set before each handler, cleared by the ignore handler
};

extern std::array<TerminalRecord, kTerminalSlots> g_Terminals;
extern InterpreterContext g_Interpreter;

// Every terminal idle with a blank display line; terminal 1 current.
void ResetTerminals();

// Clears the display line to blanks and the entry fields, cursor at 0.
void ClearEntry(TerminalRecord& terminal);
