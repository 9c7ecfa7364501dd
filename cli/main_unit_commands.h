// The main-unit commands of vornex-cli: read-phonebook, write-phonebook and read-history. They
// run the same operation code as the desktop tool's buttons, with the console's UiPort: the
// messages of the tool (and of the link) go to the error stream, and so does the progress bar
// when the port draws one.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/main_unit_arguments.h"

class CCipher;
class CConsoleUiPort;
class Clock;

// Runs the command with the process's data image in its start-up state and the password
// already read (nullopt: none could be read), enciphering with the cipher (nullptr: the
// pass-through cipher); what the command prints (the differences of diff and --verify) goes to
// `out`. The exit status: 0 on success, 1 after a message (diff: 0 equal, 1 different, 2 failed;
// --verify: 1 when the main unit holds something else).
int RunMainUnitCommand(const MainUnitArguments& arguments,
                       const std::optional<std::string>& password, CConsoleUiPort& ui, Clock& clock,
                       std::ostream& out, CCipher* cipher = nullptr);
