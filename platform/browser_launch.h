// Opening an address in the user's web browser: the program VORNEX_BROWSER names, else the
// entries of BROWSER, else xdg-open; started with an argument vector and never waited for.
#pragma once

#include <string>
#include <vector>

// The command lines to try, in order, for opening the address. VORNEX_BROWSER, when set and not
// empty, is the only one; else each non-empty entry of BROWSER (entries separated by colons);
// else xdg-open. A command is split at blanks into the program and its arguments, without any
// shell: an argument "%s" becomes the address, and without one the address is added as the last
// argument.
std::vector<std::vector<std::string>> BrowserCommands(const std::string& url,
                                                      const char* vornexBrowser,
                                                      const char* browser);

// Starts the first command of BrowserCommands (with the process's environment) that can be
// started; the browser is not waited for and leaves no zombie. False when none could be started.
bool OpenUrlInBrowser(const std::string& url);
