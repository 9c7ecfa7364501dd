/*
 * Runs key texts through the state machine on one of the terminal records. TypeKeys selects the
 * terminal through g_Interpreter, and InterpreterStep picks the handler from that terminal's state
 * and the class of the key. The selection and the key code are shared globals, so one text must
 * finish before another starts.
 */
#include "interpreter/interpreter_entry.h"

#include <algorithm>

#include "interpreter/key_state_table.h"

std::array<TerminalRecord, kTerminalSlots> g_Terminals;
InterpreterContext g_Interpreter;

// State is left alone, so the caller sets it: idle after a reset, command entry after "*".
void ClearEntry(TerminalRecord& terminal) {
    terminal.DisplayLine.fill(' ');
    terminal.Cursor = 0;
    terminal.ScrollOffset = 0;
    terminal.ValueStart = 0;
    terminal.ItemStart = 0;
    terminal.ItemCounter = 0;
    terminal.Completion = 0;
    terminal.CommandIndex = -1;
    terminal.FourDigitCommand = 0;
}

void ResetTerminals() {
    for (TerminalRecord& terminal : g_Terminals) {
        ClearEntry(terminal);
        terminal.State = kStateIdle;
    }
    g_Interpreter = InterpreterContext{kEntryTerminal, kEntryTerminal, 0, {0, 0}};
}

void InterpreterStep() {
    TerminalRecord& terminal = g_Terminals[g_Interpreter.CurrentTerminal];
    int row = StateRow(terminal.State);
    int column = KeyClass(g_Interpreter.KeyCode);
    // Set before the handler runs, because IgnoreKey reports a refused key by clearing it.
    g_Interpreter.Accepted = {1, 1};
    StateHandlerAt(row, column)(terminal);
    // Cursor 25 gives offset 5; up to 20 it stays 0.
    terminal.ScrollOffset =
        terminal.Cursor > 20 ? static_cast<std::uint8_t>(terminal.Cursor - 20) : 0;
}

std::optional<std::string> TypeKeys(int number, std::string_view keys) {
    if (number < 1 || number >= kTerminalSlots) return std::nullopt;
    const std::uint8_t savedCurrent = g_Interpreter.CurrentTerminal;
    const std::uint8_t savedCopy = g_Interpreter.CurrentTerminalCopy;
    g_Interpreter.CurrentTerminal = static_cast<std::uint8_t>(number);
    g_Interpreter.CurrentTerminalCopy = static_cast<std::uint8_t>(number);

    TerminalRecord& terminal = g_Terminals[static_cast<std::size_t>(number)];
    // substr(1) throws on an empty view, hence the test.
    if (!keys.empty()) {
        std::string_view shown = keys.substr(1, kDisplayWidth);
        std::copy(shown.begin(), shown.end(), terminal.DisplayLine.begin());
    }
    for (char key : keys) {
        // The key code is the character's byte value, sign-extended as the terminal's keys are.
        g_Interpreter.KeyCode = static_cast<std::uint16_t>(static_cast<signed char>(key));
        InterpreterStep();
    }

    // Restored before the "--P" test so that both returns below leave the caller's terminal
    // selected.
    g_Interpreter.CurrentTerminal = savedCurrent;
    g_Interpreter.CurrentTerminalCopy = savedCopy;
    std::string line(terminal.DisplayLine.data(), terminal.DisplayLine.size());
    if (line.find("--P") != std::string::npos) return std::nullopt;
    return line;
}

int NormaliseCommand(std::string&) { return 0; }
