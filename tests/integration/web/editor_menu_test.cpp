/*
 * Drives CEditorMenu over real loopback connections through start, repeated display, commit,
 * close, restart and refusal to start. Each menu listens on port 0, serves pages from a temporary
 * folder and reports to a recording UI port, while the browser launcher only notes the address.
 * The phone book banks and DuplicateCheck live outside the fixture, so they are reset around each
 * fixture test. One marked character in a bank shows which bank was copied to which. The last test
 * needs none of this and checks the table of port choices.
 */
#include "web/editor_menu.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "phonebook/edit_check.h"
#include "phonebook/phone_book_bank.h"
#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"
#include "web/easy_http_server.h"
#include "web/editor_port.h"

namespace {

using namespace std::chrono_literals;

class EditorMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStartUpPhoneBook();
        DuplicateCheck = 1;
        // The two start pages differ in text, so the answer to "GET /" tells which kind of menu
        // served it.
        WriteFileBytes(m_dir / "hoshu.html", "phone book start");
        WriteFileBytes(m_dir / "hoshu_icmhst.html", "call history start");
        WriteFileBytes(m_dir / "16tansyuku_01m.html", "speed dial page");
    }
    void TearDown() override {
        SetStartUpPhoneBook();
        DuplicateCheck = 1;
    }

    std::unique_ptr<CEditorMenu> Menu(EditorMenuKind kind, EditorHooks hooks = {},
                                      Clock* clock = nullptr) {
        // FakeClock::Sleep returns at once, so a test that needs pauses to last passes a clock of
        // its own.
        auto menu = std::make_unique<CEditorMenu>(kind, m_ui, clock ? *clock : m_clock, m_dataLock,
                                                  std::move(hooks));
        // Port 0 lets the system pick a free port; the tests read the real one back with Port().
        menu->SetPort(0);
        menu->SetDocumentRoot(m_dir.Path());
        menu->SetOwnerWindow(7);
        menu->SetBrowserLauncher([this](const std::string& url) {
            m_opened.push_back(url);
            return true;
        });
        return menu;
    }

    // Marks and reads the same spot, the first character of entry 12; after SetStartUpPhoneBook
    // the tests expect it to be 0.
    static void MarkName(PhoneBookBank& bank, char mark) { bank.SpeedDial[12].Name[0] = mark; }
    static char NameMark(const PhoneBookBank& bank) { return bank.SpeedDial[12].Name[0]; }

    TempDir m_dir;
    CRecordingUiPort m_ui;
    FakeClock m_clock;
    std::mutex m_dataLock;
    std::vector<std::string> m_opened;
};

}  // namespace

TEST_F(EditorMenu, DisplayStartsOnceResetsTheBanksAndOpensTheBrowserEachTime) {
    auto menu = Menu(EditorMenuKind::PhoneBook);
    // The marks differ, so a 'C' in the working bank after the start can only have come from the
    // committed one.
    MarkName(CommittedBank, 'C');
    MarkName(WorkingBank, 'W');
    ASSERT_EQ(menu->OnDisplay(), 1);
    ASSERT_TRUE(menu->IsRunning());
    std::string address = "http://127.0.0.1:" + std::to_string(menu->Port()) + "/";
    EXPECT_EQ(menu->Address(), address);
    EXPECT_EQ(NameMark(WorkingBank), 'C');  // ResetWorkingBanks after the start
    EXPECT_EQ(NameMark(StagingBank), 'C');
    EXPECT_EQ(AnswerBody(HttpExchange(menu->Port(), "GET / HTTP/1.0\r\n\r\n")), "phone book start");
    // SetUp writes no file for this page, so finding it does not depend on the document root.
    EXPECT_EQ(menu->Server().FindPage("\\16tansyuku_12m.html"), 1);
    EXPECT_EQ(menu->Server().Config().szBindAddress, "127.0.0.1");

    // A second click: another browser window, the banks untouched.
    MarkName(WorkingBank, 'E');
    ASSERT_EQ(menu->OnDisplay(), 1);
    EXPECT_EQ(NameMark(WorkingBank), 'E');
    EXPECT_EQ(m_opened, (std::vector<std::string>{address, address}));
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(EditorMenu, ClosingThePhoneBookMenuStopsAndCommits) {
    auto menu = Menu(EditorMenuKind::PhoneBook);
    ASSERT_EQ(menu->StartServer(), 1);
    EXPECT_TRUE(m_opened.empty());  // StartServer opens no browser
    // Kept for the connection attempt after Close, which must be refused.
    int port = menu->Port();
    MarkName(WorkingBank, 'E');
    menu->Close();
    EXPECT_FALSE(menu->IsRunning());
    EXPECT_EQ(ConnectLoopback(port), -1);
    EXPECT_EQ(NameMark(CommittedBank), 'E');
    EXPECT_EQ(menu->OnDisplay(), 0);  // a closed menu does not start again

    // Without DuplicateCheck the working bank is not copied.
    SetStartUpPhoneBook();
    DuplicateCheck = 0;
    auto other = Menu(EditorMenuKind::PhoneBook);
    ASSERT_EQ(other->StartServer(), 1);
    MarkName(WorkingBank, 'F');
    other->Close();
    // The 'F' stays in the working bank, and the committed one still holds the 0 of the reset
    // above.
    EXPECT_EQ(NameMark(CommittedBank), 0);
}

TEST_F(EditorMenu, SaveCommitsFirstAndTheCallHistoryMenuNeverCommits) {
    auto phoneBook = Menu(EditorMenuKind::PhoneBook);
    // No server is started for this menu: CommitBeforeSave has to copy the bank without one.
    MarkName(WorkingBank, 'S');
    phoneBook->CommitBeforeSave();
    EXPECT_EQ(NameMark(CommittedBank), 'S');

    // Clears the 'S' just committed; otherwise the final check for 0 could not show that the call
    // history menu left the bank alone.
    SetStartUpPhoneBook();
    auto history = Menu(EditorMenuKind::CallHistory);
    ASSERT_EQ(history->OnDisplay(), 1);
    EXPECT_EQ(AnswerBody(HttpExchange(history->Port(), "GET / HTTP/1.0\r\n\r\n")),
              "call history start");
    MarkName(WorkingBank, 'H');
    history->CommitBeforeSave();
    history->Close();
    EXPECT_FALSE(history->IsRunning());
    EXPECT_EQ(NameMark(CommittedBank), 0);
}

TEST_F(EditorMenu, CloseWaitsForTheRequestInProgress) {
    // The two promises fix the order: inDecoder tells the test that the request is inside the
    // hook, userAnswered lets the hook return. Close is therefore called while the request is
    // surely in progress.
    std::promise<void> inDecoder;
    std::promise<void> userAnswered;
    std::shared_future<void> answered = userAnswered.get_future().share();
    EditorHooks hooks;
    hooks.DecodeForm = [&](const std::string&) {
        MarkName(WorkingBank, 'D');
        // A promise takes only one value, so this hook can serve a single POST.
        inDecoder.set_value();
        answered.wait();
    };
    auto menu = Menu(EditorMenuKind::PhoneBook, hooks);
    ASSERT_EQ(menu->StartServer(), 1);
    int port = menu->Port();
    // HttpExchange blocks until the answer ends, which cannot happen before userAnswered is set,
    // so it needs its own thread.
    auto request = std::async(std::launch::async, [port] {
        return HttpExchange(port,
                            "POST /16tansyuku_01m.html HTTP/1.0\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\nContent-Length: 1\r\n\r\na");
    });
    inDecoder.get_future().wait();
    auto closed = std::async(std::launch::async, [&menu] { menu->Close(); });
    EXPECT_EQ(closed.wait_for(200ms), std::future_status::timeout);
    EXPECT_GT(m_ui.PumpCalls(), 0);  // the closing thread keeps handling messages
    // Futures from std::async wait for their thread when destroyed, so the hook must be released
    // before this test can end.
    userAnswered.set_value();
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(request.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(NameMark(CommittedBank), 'D');  // the decoded edit is committed
}

// The descriptor of this process that listens on the port, or -1.
int ListeningHandle(int port) {
    // Linux lists each open descriptor of the process here, under its number as the file name.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int handle = std::atoi(entry.path().filename().c_str());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        // getsockname fails for descriptors that are not sockets, which skips them. The port alone
        // is not enough, because an accepted connection has the same local port as its listener;
        // SO_ACCEPTCONN tells them apart.
        if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
            getsockopt(handle, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening) {
            return handle;
        }
    }
    return -1;
}

TEST_F(EditorMenu, AListenerThatFailsIsStartedAgainByTheNextDisplay) {
    auto menu = Menu(EditorMenuKind::PhoneBook);
    ASSERT_EQ(menu->OnDisplay(), 1);
    const int handle = ListeningHandle(menu->Port());
    ASSERT_GE(handle, 0);
    // shutdown rather than close: the server still owns the descriptor, and its number cannot be
    // reused by another file behind its back.
    shutdown(handle, SHUT_RD);  // every later accept fails
    // Polls for up to 500 x 10 ms = 5 s, as the server notices the failure on its own time.
    for (int i = 0; i < 500 && menu->IsRunning(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(menu->IsRunning());
    EXPECT_EQ(menu->Address(), "");
    // The next display starts a fresh server, and the browser is opened on it.
    ASSERT_EQ(menu->OnDisplay(), 1);
    ASSERT_TRUE(menu->IsRunning());
    EXPECT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened.back(), menu->Address());
    EXPECT_EQ(AnswerBody(HttpGet(menu->Port(), "/")), "phone book start");
}

TEST_F(EditorMenu, ClosingComesBeforeTheRequestsThatWaitForTheLock) {
    std::atomic<int> decoded{0};
    std::atomic<bool> closing{false};
    std::atomic<int> decodedAfterClosing{0};
    EditorHooks hooks;
    hooks.DecodeForm = [&](const std::string&) {
        ++decoded;
        if (closing) ++decodedAfterClosing;
        // A user who takes a moment over the validation message: the lock is held meanwhile.
        std::this_thread::sleep_for(20ms);
    };
    // Pauses taken through the clock must last here, since real threads compete for the lock.
    RealClock clock;
    auto menu = Menu(EditorMenuKind::PhoneBook, hooks, &clock);
    ASSERT_EQ(menu->StartServer(), 1);
    const int port = menu->Port();
    const std::string post =
        "POST /16tansyuku_01m.html HTTP/1.0\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 1\r\n\r\na";
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    // With 20 ms in the hook for each post, 60 waiting posts are 1.2 s of work, so many are still
    // queued when Close is called.
    for (int i = 0; i < 60; ++i) {
        clients.emplace_back([&] {
            while (!done) HttpExchange(port, post, 5s);
        });
    }
    // Posts queue up at the lock behind the first decoded one.
    for (int i = 0; i < 500 && decoded == 0; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(500ms);
    // Set before Close is called, so a decode that starts between the two already counts as late;
    // the limit of 1 below leaves room for it.
    closing = true;
    auto closed = std::async(std::launch::async, [&menu] { menu->Close(); });
    // Kept in a variable instead of asserted here: leaving the test with unjoined client threads
    // would terminate the process.
    const bool ended = closed.wait_for(30s) == std::future_status::ready;
    done = true;
    for (std::thread& client : clients) client.join();
    ASSERT_TRUE(ended);
    EXPECT_GT(decoded.load(), 0);
    // At most the one request that had the lock when closing began.
    EXPECT_LE(decodedAfterClosing.load(), 1);
    EXPECT_FALSE(menu->IsRunning());
}

// A page of one menu cannot read the other's data: each server produces only its own scripts.
TEST_F(EditorMenu, EachMenuServesOnlyItsOwnScripts) {
    EditorHooks hooks;
    // Produces a script for whatever is asked, so a 404 can only come from the server's own choice
    // of scripts.
    hooks.ProduceScript = [](const std::string&, const std::string&, int&, std::string& script) {
        script = "var arVals=[];";
        return true;
    };
    struct Case {
        const char* path;
        bool phoneBook;
    };
    const Case cases[] = {
        {"/16tansyuku_01m.js?1", true},
        {"/hoshu/16tansyuku_01m.js?1", true},
        {"/23naisen_01m.js", true},
        {"/vx_find.js?%E5%B1%B1", true},
        {"/vx_count.js", true},
        {"/vx_free.js?0", true},
        {"/01hosyu_01m.js", true},
        {"/24history_01m.js?1", false},
        {"/hoshu/24history_01m.js?2", false},
    };
    auto phoneBook = Menu(EditorMenuKind::PhoneBook, hooks);
    auto history = Menu(EditorMenuKind::CallHistory, hooks);
    ASSERT_EQ(phoneBook->StartServer(), 1);
    ASSERT_EQ(history->StartServer(), 1);
    for (const Case& c : cases) {
        for (CEditorMenu* menu : {phoneBook.get(), history.get()}) {
            // True when menu and script belong together: for the call history menu and a history
            // script both sides are false, which compares equal.
            const bool own = (menu == phoneBook.get()) == c.phoneBook;
            std::string answer = HttpGet(menu->Port(), c.path);
            // Both expected texts are 15 characters long; the second stops inside "Not Found".
            EXPECT_EQ(answer.substr(0, 15), own ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 No")
                << c.path << (menu == phoneBook.get() ? " phone book" : " call history");
        }
    }
}

TEST_F(EditorMenu, StartFailuresAndTooLittleMemory) {
    auto menu = Menu(EditorMenuKind::PhoneBook);
    // One less than the 12288000 that gets past the memory check further down, so the two values
    // pin the limit exactly.
    menu->SetMemoryQuery([] { return std::optional<std::uint64_t>(12287999); });
    EXPECT_EQ(menu->OnDisplay(), 0);
    EXPECT_EQ(menu->OnDisplay(), 0);
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(m_ui.Messages()[1].text, "\nメモリ不足のため、\nサーバが起動できませんでした。\n");
    EXPECT_EQ(m_ui.Messages()[1].owner, 7u);
    EXPECT_FALSE(menu->IsRunning());

    menu->SetMemoryQuery([] { return std::optional<std::uint64_t>(12288000); });
    auto holder = Menu(EditorMenuKind::CallHistory);
    ASSERT_EQ(holder->StartServer(), 1);
    // The port is already held by the other menu's listener, so the bind fails with 98, EADDRINUSE
    // on Linux.
    menu->SetPort(holder->Port());
    MarkName(WorkingBank, 'W');
    EXPECT_EQ(menu->OnDisplay(), 0);
    // A failed bind adds two messages, its own and the general one about the start, to the two
    // from the memory check.
    ASSERT_EQ(m_ui.Messages().size(), 4u);
    EXPECT_EQ(m_ui.Messages()[2].text, "\nバインドに失敗しました。\nerr:98");
    EXPECT_EQ(m_ui.Messages()[3].text, "\nサーバの起動に失敗しました。\n");
    EXPECT_EQ(m_ui.Messages()[3].caption, "エラー");
    EXPECT_EQ(NameMark(WorkingBank), 'W');  // nothing reset
    EXPECT_TRUE(m_opened.empty());

    // Once the port is free again, the next click starts a fresh server.
    holder->Close();
    // SetPort is not called again: the menu keeps the requested port through the failed start.
    EXPECT_EQ(menu->OnDisplay(), 1);
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST(EditorPort, ChoiceOfPort) {
    struct Case {
        int requested;
        const char* environment;
        int port;
        bool fallback;
    };
    // A requested port other than the default wins over the environment: 9090 with "8080" gives
    // 9090, and an explicit 0 stays 0. With the default, the environment counts only as a number
    // from 0 to 65535, so "65535" is taken while "65536" gives 80. The fallback is allowed just in
    // the rows that end at 80.
    const Case cases[] = {
        {kEditorDefaultPort, nullptr, 80, true},
        {kEditorDefaultPort, "8080", 8080, false},
        {kEditorDefaultPort, "0", 0, false},
        {kEditorDefaultPort, "65535", 65535, false},
        {kEditorDefaultPort, "65536", 80, true},
        {kEditorDefaultPort, "http", 80, true},
        {kEditorDefaultPort, "", 80, true},
        {kEditorDefaultPort, "-1", 80, true},
        {9090, "8080", 9090, false},
        {0, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        EditorPortChoice choice = ChooseEditorPort(c.requested, c.environment);
        // A null environment is printed as "-", because a null character pointer must not be
        // streamed.
        EXPECT_EQ(choice.port, c.port)
            << c.requested << " " << (c.environment ? c.environment : "-");
        EXPECT_EQ(choice.freePortFallback, c.fallback);
    }
}
