/*
 * Lists the read snapshots under one folder as TAB-separated lines, in the order ListReadSnapshots
 * returns them. The arguments are parsed in full and the folder is checked before anything is
 * listed, so a mistake leaves `out` empty and gives 1. A folder without snapshots is no error: it
 * prints nothing and gives 0.
 */
#include "cli/snapshot_list.h"

#include <filesystem>

#include "operations/read_snapshots.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kHelp =
    R"(Usage: vornex-cli snapshots [--folder DIR]

Lists the read snapshots kept under DIR/snapshots (default: the current folder), newest first.
Every successful phone book or call-history read, from the desktop tool (its start-up folder)
or from vornex-cli (its --folder), keeps a copy of the files the main unit sent there, with a
note of the host, device type and firmware version; the newest 50 are kept.

One line a snapshot, fields separated by TABs: name, time, host, device type, firmware
version, contents (phonebook or history), purpose (read, diff or verify).

Write a phone book snapshot back with 'vornex-cli restore --snapshot NAME'.
)";

}  // namespace

bool IsSnapshotsCommand(const std::string& name) { return name == "snapshots"; }

// Here `arguments` starts after the command name, while RunSearchCommand expects the command
// itself at index 0.
int RunSnapshotsCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
    std::string folder = ".";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            out << kHelp;
            return 0;
        }
        // A "--folder" in last place has no value to take and falls through to the
        // unknown-argument message; when the option is repeated, the last one counts.
        if (argument == "--folder" && i + 1 < arguments.size()) {
            folder = arguments[++i];
        } else if (argument.starts_with("--folder=")) {
            // "--folder=" is nine characters long, so the rest is the path.
            folder = argument.substr(9);
        } else {
            err << "vornex-cli: unknown argument '" << argument << "' for snapshots\n"
                << "Run 'vornex-cli snapshots --help' for help.\n";
            return 1;
        }
    }
    std::error_code ec;
    // With `ec` a path that cannot be examined gives false instead of an exception, and gets the
    // same message as a missing one.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "vornex-cli: " << folder << ": no such folder\n";
        return 1;
    }
    for (const ReadSnapshot& snapshot : ListReadSnapshots(folder)) {
        // Host, device type and firmware are held in CP932 and need converting; the other fields
        // are written as they are.
        out << snapshot.folder.filename().string() << '\t' << snapshot.time << '\t'
            << Cp932ToUtf8Lossy(snapshot.host) << '\t' << Cp932ToUtf8Lossy(snapshot.deviceType)
            << '\t' << Cp932ToUtf8Lossy(snapshot.firmware) << '\t' << snapshot.contents << '\t'
            << snapshot.purpose << '\n';
    }
    out.flush();
    return 0;
}
