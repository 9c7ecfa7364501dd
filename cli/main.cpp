// vornex-cli: the file commands of the maintenance tool for scripts and batch work.
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/console_ui_port.h"
#include "link/cipher_library.h"
#include "platform/pending_files.h"

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails as on a full disk, and the partial file is
    // removed, instead of the program being ended in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    // A save cut short by SIGINT, SIGTERM or SIGHUP leaves no partial file beside OUT.
    RemovePendingFilesOnSignals();
    // The cipher library VORNEX_CIPHER_LIBRARY names is loaded first: without it the tool
    // does not run.
    std::unique_ptr<CCipherLibrary> cipher;
    {
        CConsoleUiPort startup(std::cerr);
        if (!LoadStartupCipher(startup, cipher)) return 1;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunVornexCli(arguments, std::cout, std::cerr, cipher.get());
}
