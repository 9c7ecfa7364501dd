// vornex-cli import and export: address books (vCard, CSV) into and out of a speed-dial table.
//
//   import [--speed-dial IN] --from FILE --into A-B --out OUT [--dry-run] [--rejects FILE]
//          [--encoding E] [--usage U] [--group G] [--trunk T] [--phones P] [--update]
//   export --speed-dial IN --format vcard|csv --out FILE [--range A-B]
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Exit status of import: every record imported or skipped, some refused, nothing done.
constexpr int kImportDone = 0;
constexpr int kImportSomeRefused = 1;
constexpr int kImportNothingDone = 2;

// True for "import" and "export".
bool IsContactCommand(std::string_view name);

// Runs the command (arguments after its name) with the data image in its start-up state: the
// report on `out` (one line a source record), messages on `err`. Import exits as above; export
// 0, or 1 after a message.
int RunContactCommand(std::string_view command, const std::vector<std::string>& arguments,
                      std::ostream& out, std::ostream& err);
