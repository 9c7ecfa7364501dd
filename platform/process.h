// Starting helper programs.
#pragma once

#include <string>
#include <vector>

// Starts the program arguments[0] with the given argument vector; no shell is involved, so no
// argument is ever interpreted as anything but itself. A name without a slash is looked up in
// PATH and then in /usr/sbin and /sbin. The program's standard input and output go to
// /dev/null. It is not waited for, and no zombie is left behind: the program runs as a
// grandchild that the system reaps.
// True when the program was found and its exec succeeded; false otherwise, also when the system
// refused to run it (callers for which the helper is optional treat that as no error).
bool StartHelperProgram(const std::vector<std::string>& arguments);
