// One read with the real clock: the protocol's pauses really happen.
#include <gtest/gtest.h>

#include <chrono>

#include "sim_transfer_fixture.h"

namespace {

TEST(SimRealClock, CallHistoryReadTakesTheProtocolsPauses) {
    TempDir toolDir;
    TempDir simDir;
    RealClock clock;
    CRecordingUiPort ui;
    ui.AddWindow(std::string(kCommProgressCaption));
    int toolPort = FreePort();

    SimOptions options;
    options.listenPort = 0;
    options.password = "4321";
    options.callbackPort = static_cast<std::uint16_t>(toolPort);
    options.dataFolder = simDir.Path();
    CMainUnitSim sim(options, clock);
    std::string error;
    ASSERT_EQ(sim.Start(&error), 1) << error;
    sim.StartThread();

    CMainUnitLink link(ui, clock);
    link.SetHost("127.0.0.1", sim.Port());
    link.SetListenPort(toolPort);
    link.SetPassword("4321");
    link.SetWorkFolder(toolDir.Path().string());
    link.SetHelperStarter([](const std::vector<std::string>&) { return true; });

    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(link.ReadCallHistory(), 0);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(DataLines(toolDir / "naityaklog.txt").size(), 120u);

    // The tool's own pauses: serving file_list.xml (3 s, 30 x 250 ms, 30 x 200 ms), fetching
    // the file (3 s after the 401, 10 x 1 s, 1 s before the body) and the end (10 x 200 ms).
    EXPECT_GE(seconds, 16.5 + 14.0 + 2.0);
    EXPECT_LT(seconds, 60.0);
    sim.Stop();
}

}  // namespace
