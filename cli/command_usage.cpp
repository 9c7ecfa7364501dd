/*
 * Help is tested before the parse error, so a command line with both prints its help and succeeds;
 * status stays untouched when the command runs.
 */
#include "cli/command_usage.h"

bool CommandShouldRun(std::string_view command, bool help, std::string_view helpText,
                      const std::string& error, std::ostream& out, std::ostream& err, int& status) {
    if (help) {
        out << helpText;
        status = 0;
        return false;
    }
    if (!error.empty()) {
        err << "vornex-cli: " << error << "\n";
        err << "Run 'vornex-cli " << command << " --help' for help.\n";
        status = 1;
        return false;
    }
    return true;
}
