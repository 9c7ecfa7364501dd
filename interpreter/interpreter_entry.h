// The entry of the data-setting interpreter: key texts such as "*03012#03#" are typed into a
// terminal, one key at a time through the state handlers, and the terminal's display line comes
// back. The page generator reads values on the display terminal; the form decoder stores
// submitted settings on the setting terminal.
//
// Not reentrant: callers hold the application's data lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interpreter/terminal_record.h"

// Types the text into terminal `terminal` (1-255): the text without its first character is copied
// onto the display line, then every character is handled as a key. The terminal that was current
// before is current again afterwards. The display line, or nullopt when it contains "--P" or the
// terminal number is outside 1-255.
std::optional<std::string> TypeKeys(int terminal, std::string_view keys);

// Command-specific preparation of a submitted setting before it is typed. The commands of this
// build have none: the text is left as it is. Returns 0.
int NormaliseCommand(std::string& keys);

// One key (g_Interpreter.KeyCode) for the current terminal.
void InterpreterStep();
