/*
 * Turns what CheckLocalFile found into printed lines and an exit status; an unreadable file
 * returns before anything is printed on `out`.
 */
#include "cli/check_command.h"

#include "phonebook/load_check.h"

int RunCheckCommand(const std::string& path, int kind, std::ostream& out, std::ostream& err) {
    const LoadCheckResult result = CheckLocalFile(path, kind);
    if (!result.readable) {
        err << "vornex-cli: " << result.failure << ": " << path << "\n";
        return kCheckUnreadable;
    }
    for (const LoadFinding& finding : result.findings) {
        out << FormatLoadFinding(finding, kind) << "\n";
    }
    // Flushed before the summary, so that on a terminal showing both streams the findings come
    // first.
    out.flush();
    if (result.findings.empty()) {
        err << "vornex-cli: " << path << ": " << result.storedLines
            << " lines, all loaded as they stand\n";
        return kCheckClean;
    }
    err << "vornex-cli: " << path << ": " << result.findings.size() << " findings on "
        << result.affectedLines << " lines\n";
    return kCheckFindings;
}
