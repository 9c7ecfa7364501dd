// The frame of the interpreter's key-input state machine: the state encoding, the key classes
// and the 27 x 9 table of state handlers, indexed row * 9 + column.
#pragma once

#include <array>
#include <cstdint>

#include "interpreter/terminal_record.h"

constexpr int kStateRows = 27;
constexpr int kKeyClasses = 9;

// Key classes (table columns).
enum KeyColumn : int {
    kKeyDigit = 0,      // "0" to "9"
    kKeyStar = 1,       // "*"
    kKeyHash = 2,       // "#"
    kKeyHex = 3,        // "A" to "F"
    kKeyTerminalA = 4,  // 0xB03C, a key of the real terminal
    kKeyTerminalB = 5,  // 0xB03A
    kKeyTerminalC = 6,  // 0xB056
    kKeyDelete = 7,     // 8: delete the last character
    kKeyOther = 8,
};

constexpr std::uint16_t kKeyDeleteCode = 8;

int KeyClass(std::uint16_t keyCode);

// The table row of a state byte: base(major) + minor. A state outside the encoding gives row 0.
int StateRow(std::uint8_t state);

constexpr std::uint8_t kStateIdle = 0x00;
constexpr std::uint8_t kStateCommandThree = 0x10;  // command number, three digits
constexpr std::uint8_t kStateCommandFour = 0x11;   // command number, four digits (first "9")

using StateHandler = void (*)(TerminalRecord&);

// The handler for a row and a column.
StateHandler StateHandlerAt(int row, int column);

// The handlers every table cell is compared with by the tests and the frame.
void IgnoreKey(TerminalRecord& terminal);
void StartCommand(TerminalRecord& terminal);
void CommandDigit(TerminalRecord& terminal);
void CommandDelete(TerminalRecord& terminal);
