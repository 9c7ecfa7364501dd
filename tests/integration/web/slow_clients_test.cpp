// The editor's server while other programs of this computer hold connections open that send
// their requests slowly: the browser is still answered. Runs with the real clock for a few
// seconds, so it carries the label "slow"; the figures are measured in bench/.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "platform/clock.h"
#include "support/loopback_http.h"
#include "support/recording_ui_port.h"
#include "support/slow_senders.h"
#include "support/temp_dir.h"
#include "web/easy_http_server.h"

namespace {

using namespace std::chrono_literals;

}  // namespace

TEST(SlowClients, TheBrowserIsAnsweredWhileSlowSendersHoldConnections) {
    TempDir dir;
    WriteFileBytes(dir / "hoshu.html", "start");
    WriteFileBytes(dir / "16tansyuku_01m.html", "page");
    CRecordingUiPort ui;
    RealClock clock;
    std::mutex dataLock;
    CEasyHttpServer server(ui, clock, dataLock);
    server.SetPort(0);
    server.SetDocumentRoot(dir.Path().string());
    server.SetIndexFile("hoshu.html");
    ASSERT_EQ(server.Start(), 1);
    const int port = server.Port();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";

    // 64 that sent their headers and trickle a body of 1 MB, 200 that trickle their headers.
    CSlowSenders slow(port,
                      "POST /16tansyuku_01m.html HTTP/1.0\r\n" + host +
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 1024000\r\n\r\n",
                      64, 200, 2s);
    // Generous bounds: the point is that it is answered at all while they stay.
    for (int round = 0; round < 3; ++round) {
        std::string answer = HttpExchange(port, "GET / HTTP/1.0\r\n" + host + "\r\n", 8s);
        EXPECT_EQ(AnswerBody(answer), "start") << round;
    }
    server.Stop();
}
