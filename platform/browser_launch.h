// Opening an address in the user's web browser: the program VORNEX_BROWSER names, else each
// entry of BROWSER, else xdg-open; started with an argument vector and never waited for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"

// The command lines to try, in order, for opening the address: VORNEX_BROWSER when set and not
// empty, then each non-empty entry of BROWSER (entries separated by colons), then xdg-open; a
// command already in the list is not repeated. A command is split at blanks into the program and
// its arguments, without any shell: every "%s" in an argument (also inside a word, "--app=%s")
// becomes the address, and without one the address is added as the last argument.
std::vector<std::vector<std::string>> BrowserCommands(const std::string& url,
                                                      const char* vornexBrowser,
                                                      const char* browser);

// Starts the first command of BrowserCommands (with the process's environment) that can be
// started: one that is missing, not executable or whose start fails counts as not started and
// the next is tried. The browser is not waited for and leaves no zombie. False when none started.
// With a watch, the started program is watched for kBrowserWatchSeconds, so that the caller
// learns when it reports failure (an opener that finds no browser exits non-zero).
bool OpenUrlInBrowser(const std::string& url, std::unique_ptr<CHelperWatch>* watch = nullptr);

inline constexpr int kBrowserWatchSeconds = 10;
