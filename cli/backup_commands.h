// vornex-cli's fleet commands: "sites check FILE", "backup --sites FILE --to DIR ...", and the
// internal "backup-site" that the backup starts once per site.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CCipher;

// True for "sites", "backup" and "backup-site".
bool IsBackupCommand(const std::string& name);

// Runs the command (arguments[0] is its name). Exit status as each command's help says.
int RunBackupCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, CCipher* cipher);
