// The commands of vornex-cli, run from their parsed arguments.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CCipher;

// Runs the command line (the arguments after the program name) with the process's data image
// in its start-up state: output on `out` in UTF-8, messages and errors on `err`. 0 when the
// command succeeded, 1 after any error message.
// The main-unit commands encipher with the given cipher (nullptr: the pass-through cipher).
int RunVornexCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 CCipher* cipher = nullptr);
