// vornex-mainunit-sim: the simulated main unit as a program. See --help.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/main_unit_sim.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    SimOptions options;
    std::string error;
    if (!ParseSimOptions(arguments, options, error)) {
        std::cerr << "vornex-mainunit-sim: " << error << "\n\n" << SimUsageText();
        return 2;
    }
    if (options.help) {
        std::cout << SimUsageText();
        return 0;
    }

    RealClock clock;
    CMainUnitSim::LogSink log;
    if (options.log) {
        log = [](std::string_view line) {
            std::cerr << "[mainunit] " << line << '\n';
            std::cerr.flush();
        };
    }
    CMainUnitSim sim(options, clock, log);
    if (!sim.Start(&error)) {
        std::cerr << "vornex-mainunit-sim: " << error << '\n';
        return 1;
    }
    // The first line on standard output says where to connect (the port may have been chosen).
    std::cout << "listening on " << options.listenAddress << ':' << sim.Port() << std::endl;
    sim.Run();
    return 0;
}
