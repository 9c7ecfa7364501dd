// vornex-cli: the file commands of the maintenance tool for scripts and batch work.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunVornexCli(arguments, std::cout, std::cerr);
}
