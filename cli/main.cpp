// vornex-cli: the file commands of the maintenance tool for scripts and batch work.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails as on a full disk, and the partial file is
    // removed, instead of the program being ended in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunVornexCli(arguments, std::cout, std::cerr);
}
