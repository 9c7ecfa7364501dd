// vornex-cli history-archive (add, list, stats, vacuum) and history-report: the call-history
// archive of a main unit from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs "history-archive ..." or "history-report ..." (arguments[0] is the command). Output on
// `out`, messages on `err`. 0 done, 1 when a file of add could not be added (the others were),
// 2 when the command line is wrong or the archive cannot be used.
int RunArchiveCommand(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
