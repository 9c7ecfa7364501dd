// vornex-cli edit and view-history: the browser editor served from the command line, for users
// who keep phone books as files, and for the tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs "edit ..." or "view-history ..." (arguments[0] is the command): loads the files, serves
// the editor, prints its address as the first line of `out`, and ends at the end of standard
// input, the interrupt key or SIGTERM; then stops, commits and saves. 0 on success, else 1.
int RunEditorCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
