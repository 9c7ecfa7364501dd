#include "web/easy_http_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"
#include "web/page_list.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class EditorServer : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_root / "sub");
        fs::create_directories(m_root / "hoshu");
        WriteFileBytes(m_root / "hoshu.html", "<html>start</html>\n");
        WriteFileBytes(m_root / "sub" / "hoshu.html", "<html>sub</html>\n");
        WriteFileBytes(m_root / "16tansyuku_01m.html", "line1\nline2\r\n\nend");
        WriteFileBytes(m_root / "17tel_01m.html", "tel\n");
        WriteFileBytes(m_root / "hoshu" / "16tansyuku_01m.html", "plain\n");
        WriteFileBytes(m_root / "common.js", "var common=1;\n");
        WriteFileBytes(m_root / "empty.txt", "");
        WriteFileBytes(m_root / "page.htm", "htm");
        WriteFileBytes(m_root / "style.css", "css");
        WriteFileBytes(m_dir / "x.txt", "outside the document root");
        WriteFileBytes(m_dir / "x.js", "outside the document root");
    }

    void TearDown() override {
        if (m_server) m_server->Stop();
    }

    EditorHooks RecordingHooks() {
        EditorHooks hooks;
        hooks.ProduceScript = [this](const std::string& path, const std::string& query,
                                     int& modified, std::string& script) {
            std::lock_guard lock(m_recordMutex);
            m_produced.push_back(path + "?" + query + " modified=" + std::to_string(modified));
            modified = 0;
            script = "var arVals=[\"" + query + "\"];\r\n";
            return true;
        };
        hooks.DecodeForm = [this](const std::string& body) {
            std::lock_guard lock(m_recordMutex);
            m_decoded.push_back(body);
        };
        return hooks;
    }

    void Start(EditorHooks hooks, HttpServerConfig config = {}) {
        m_server = std::make_unique<CEasyHttpServer>(m_ui, m_clock, m_dataLock, std::move(hooks));
        config.nPort = 0;
        config.szDocRoot = m_root.string();
        config.szIndexFile = "hoshu.html";
        m_server->SetConfig(config);
        for (const std::string& name : EditorPageNames()) m_server->AddPage(name);
        ASSERT_EQ(m_server->Start(), 1);
        ASSERT_EQ(m_server->IsRunning(), 1);
        m_port = m_server->Port();
        ASSERT_GT(m_port, 0);
    }

    std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\n"; }

    std::string Get(const std::string& target, const std::string& method = "GET") {
        return HttpExchange(
            m_port, method + " " + target + " HTTP/1.1\r\n" + Host() + "User-Agent: test\r\n\r\n");
    }

    std::string Post(const std::string& target, const std::string& body,
                     const std::string& extraHeaders = "") {
        return HttpExchange(m_port, "POST " + target + " HTTP/1.1\r\n" + Host() + extraHeaders +
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    std::vector<std::string> Decoded() {
        std::lock_guard lock(m_recordMutex);
        return m_decoded;
    }
    std::vector<std::string> Produced() {
        std::lock_guard lock(m_recordMutex);
        return m_produced;
    }

    // Every file below the document root with its bytes and modification time.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot() {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            files[entry.path().string()] = {
                entry.is_regular_file() ? ReadFileBytes(entry.path()) : std::string("(dir)"),
                entry.last_write_time()};
        }
        return files;
    }

    TempDir m_dir;
    fs::path m_root = m_dir / "HTMLFiles";
    CRecordingUiPort m_ui;
    FakeClock m_clock;
    std::mutex m_dataLock;
    std::unique_ptr<CEasyHttpServer> m_server;
    int m_port = 0;
    std::mutex m_recordMutex;
    std::vector<std::string> m_decoded;
    std::vector<std::string> m_produced;
};

// A decoder whose validation message stays on the screen until the user answers it.
class CMessageOnScreen {
  public:
    EditorHooks Hooks() {
        EditorHooks hooks;
        hooks.DecodeForm = [this](const std::string&) {
            m_shown.set_value();
            m_answered.wait();
        };
        return hooks;
    }
    void Shown() { m_shown.get_future().wait(); }
    void Answer() { m_answer.set_value(); }

  private:
    std::promise<void> m_shown;
    std::promise<void> m_answer;
    std::shared_future<void> m_answered = m_answer.get_future().share();
};

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// The threads of this process.
std::size_t ThreadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
}

}  // namespace

TEST_F(EditorServer, IndexFileForTheRootAndForASubfolder) {
    Start({});
    std::string root = Get("/");
    EXPECT_EQ(StatusLine(root), "HTTP/1.0 200 OK");
    EXPECT_NE(root.find("\r\nContent-Type: text/html\r\nContent-Length: 19\r\n"),
              std::string::npos);
    EXPECT_NE(root.find("\r\nServer: EasyHttpServer/1.0\r\n"), std::string::npos);
    EXPECT_EQ(AnswerBody(root), "<html>start</html>\n");  // a plain file goes out unchanged
    EXPECT_EQ(AnswerBody(Get("/sub/")), "<html>sub</html>\n");
    EXPECT_EQ(StatusLine(Get("/sub")), "HTTP/1.0 404 Not Found");  // a folder is no file
}

TEST_F(EditorServer, ListedPageThroughACopyWithCrLf) {
    Start({});
    std::string page = Get("/16tansyuku_01m.html");
    EXPECT_EQ(StatusLine(page), "HTTP/1.0 200 OK");
    EXPECT_NE(page.find("Content-Type: text/html\r\n"), std::string::npos);
    EXPECT_EQ(AnswerBody(page), "line1\r\nline2\r\r\n\r\nend");
    // Below a folder the same name is not a listed page: served as it is.
    EXPECT_EQ(AnswerBody(Get("/hoshu/16tansyuku_01m.html")), "plain\n");
    // A listed page without its template: 404.
    EXPECT_EQ(StatusLine(Get("/19one_10m.html")), "HTTP/1.0 404 Not Found");
}

TEST_F(EditorServer, ScriptsComeFromTheGeneratorAndPlainScriptsFromTheFolder) {
    Start(RecordingHooks());
    std::string script = Get("/hoshu/16tansyuku_01m.js?005");
    EXPECT_EQ(StatusLine(script), "HTTP/1.0 200 OK");
    EXPECT_NE(script.find("Content-Type: text/javascript; charset=Shift_JIS\r\n"),
              std::string::npos);
    EXPECT_NE(script.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
    EXPECT_EQ(AnswerBody(script), "var arVals=[\"005\"];\r\n");
    ASSERT_EQ(Produced().size(), 1u);
    EXPECT_EQ(Produced()[0], "\\hoshu\\16tansyuku_01m.js?005 modified=0");
    std::string plain = Get("/common.js");
    EXPECT_EQ(AnswerBody(plain), "var common=1;\n");
    EXPECT_NE(plain.find("Content-Type: text/javascript; charset=Shift_JIS\r\n"),
              std::string::npos);
    EXPECT_NE(plain.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
    EXPECT_EQ(Produced().size(), 1u);
    EXPECT_FALSE(fs::exists(m_root / "hoshu" / "16tansyuku_01m.js"));
}

// A page's scripts come as one answer made of their files in order (a part without a final line
// feed gets one), without the generator or the data lock; a bundle with a part missing is 404.
TEST_F(EditorServer, APagesScriptsComeAsOneAnswerOfTheirFiles) {
    fs::create_directories(m_root / "common");
    const std::pair<const char*, const char*> parts[] = {
        {"vornex_text.js", "var t=1;\n"},     {"vornex_values.js", "var v=2;"},
        {"vornex_common.js", "var c=3;\n"},   {"speed_dial_page.js", "var p=4;\r\n"},
        {"speed_dial_find.js", "var f=5;\n"}, {"extension_page.js", "var e=6;\n"},
    };
    for (const auto& [name, text] : parts) WriteFileBytes(m_root / "common" / name, text);
    Start(RecordingHooks());
    std::unique_lock held(m_dataLock);
    std::string bundle = Get("/common/speed_dial_editor.js");
    EXPECT_EQ(StatusLine(bundle), "HTTP/1.0 200 OK");
    EXPECT_NE(bundle.find("Content-Type: text/javascript; charset=Shift_JIS\r\n"),
              std::string::npos);
    EXPECT_NE(bundle.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
    const std::string joined = "var t=1;\nvar v=2;\nvar c=3;\nvar p=4;\r\nvar f=5;\n";
    EXPECT_EQ(AnswerBody(bundle), joined);
    EXPECT_EQ(AnswerBody(Get("/common/extension_editor.js")),
              "var t=1;\nvar v=2;\nvar c=3;\nvar e=6;\n");
    std::string head = Get("/common/speed_dial_editor.js", "HEAD");
    EXPECT_NE(head.find("Content-Length: " + std::to_string(joined.size()) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(AnswerBody(head), "");
    // history_page.js is not there.
    EXPECT_EQ(StatusLine(Get("/common/history_viewer.js")), "HTTP/1.0 404 Not Found");
    // The parts are still files of their own; the name with more after it is no bundle.
    EXPECT_EQ(AnswerBody(Get("/common/vornex_values.js")), "var v=2;");
    EXPECT_EQ(StatusLine(Get("/common/speed_dial_editor.js/")), "HTTP/1.0 404 Not Found");
    EXPECT_TRUE(Produced().empty());
}

TEST_F(EditorServer, WithoutHooksScriptsAre404AndFormsAreNotDecoded) {
    Start({});
    EXPECT_EQ(StatusLine(Get("/hoshu/16tansyuku_01m.js?1")), "HTTP/1.0 404 Not Found");
    std::string answer = Post("/16tansyuku_01m.html", "m070_0000n1=1");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.0 200 OK");  // no decoder: answered as a GET
    EXPECT_EQ(AnswerBody(answer), "line1\r\nline2\r\r\n\r\nend");
    EXPECT_EQ(m_clock.TotalSlept(), 0ms);  // no pause before the body nor after the answer
}

TEST_F(EditorServer, ExactAnswersForMissingEmptyAndHead) {
    Start({});
    std::string missing = Get("/nothing.html");
    std::string date = missing.substr(missing.find("Date: "), 35);
    EXPECT_EQ(missing, "HTTP/1.0 404 Not Found\r\n" + date +
                           "\r\nServer: EasyHttpServer/1.0\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_TRUE(date.ends_with(" GMT"));
    std::string empty = Get("/empty.txt");
    EXPECT_EQ(StatusLine(empty), "HTTP/1.0 200 OK");
    EXPECT_EQ(empty.find("Content-"), std::string::npos);
    std::string head = Get("/", "HEAD");
    EXPECT_NE(head.find("Content-Length: 19\r\n"), std::string::npos);
    EXPECT_TRUE(head.ends_with("\r\n\r\n"));
    EXPECT_EQ(AnswerBody(head), "");
    EXPECT_NE(Get("/page.htm").find("Content-Type: text/html\r\n"), std::string::npos);
    EXPECT_NE(Get("/style.css").find("Content-Type: application/octet-stream\r\n"),
              std::string::npos);
    // No blank in the request line: closed without an answer.
    EXPECT_EQ(HttpExchange(m_port, "GARBAGE\r\n\r\n"), "");
}

TEST_F(EditorServer, BodyLimitAndPostWithoutLength) {
    Start(RecordingHooks());
    std::string largest(1024000, 'a');
    std::string accepted = Post("/16tansyuku_01m.html", largest);
    EXPECT_EQ(StatusLine(accepted), "HTTP/1.0 303 See Other");
    ASSERT_EQ(Decoded().size(), 1u);
    EXPECT_EQ(Decoded()[0].size(), 1024000u);

    std::string refused =
        HttpExchange(m_port, "POST /16tansyuku_01m.html HTTP/1.1\r\n" + Host() +
                                 "Content-Type: application/x-www-form-urlencoded\r\n"
                                 "Content-Length: 1024001\r\n\r\n");
    EXPECT_EQ(refused, "");
    EXPECT_EQ(Decoded().size(), 1u);

    std::string noLength =
        HttpExchange(m_port, "POST / HTTP/1.1\r\n" + Host() +
                                 "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
    EXPECT_EQ(AnswerBody(noLength), "<html>start</html>\n");
    EXPECT_EQ(Decoded().size(), 1u);
    // A charset parameter makes it another type: not decoded, and the browser is told so.
    std::string withCharset = HttpExchange(
        m_port, "POST / HTTP/1.1\r\n" + Host() +
                    "Content-Type: application/x-www-form-urlencoded; charset=Shift_JIS\r\n"
                    "Content-Length: 3\r\n\r\na=1");
    EXPECT_EQ(StatusLine(withCharset), "HTTP/1.0 400 Bad Request");
    EXPECT_EQ(Decoded().size(), 1u);
}

TEST_F(EditorServer, FormsOnlyByPostToAnEditorPage) {
    Start(RecordingHooks());
    struct Case {
        std::string requestLine;
        std::string type;
        std::string status;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const Case cases[] = {
        {"PUT /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"PATCH /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"DELETE /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"GET /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"post /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"POSTX /16tansyuku_01m.html", form, "HTTP/1.0 400 Bad Request"},
        {"POST /nonexistent.html", form, "HTTP/1.0 400 Bad Request"},
        {"POST /19one_10m.html", form, "HTTP/1.0 400 Bad Request"},  // listed, no template
        {"POST /common.js", form, "HTTP/1.0 400 Bad Request"},
        {"POST /hoshu/16tansyuku_01m.js?1", form, "HTTP/1.0 400 Bad Request"},
        {"POST /16tansyuku_01m.html", "text/plain", "HTTP/1.0 400 Bad Request"},
        {"POST /16tansyuku_01m.html", "multipart/form-data; boundary=x",
         "HTTP/1.0 400 Bad Request"},
        {"POST /16tansyuku_01m.html", "", "HTTP/1.0 400 Bad Request"},
    };
    for (const Case& c : cases) {
        std::string type = c.type.empty() ? "" : "Content-Type: " + c.type + "\r\n";
        std::string answer = HttpExchange(m_port, c.requestLine + " HTTP/1.1\r\n" + Host() + type +
                                                      "Content-Length: 3\r\n\r\na=1");
        EXPECT_EQ(StatusLine(answer), c.status) << c.requestLine << " " << c.type;
    }
    EXPECT_TRUE(Decoded().empty());
    EXPECT_TRUE(Produced().empty());
    // Header names in any case; a plain .html file of the document root is an editor page too.
    EXPECT_EQ(StatusLine(HttpExchange(m_port, "POST /16tansyuku_01m.html HTTP/1.1\r\n" + Host() +
                                                  "content-type: " + form +
                                                  "\r\nCONTENT-LENGTH: 3\r\n\r\na=1")),
              "HTTP/1.0 303 See Other");
    EXPECT_EQ(StatusLine(Post("/hoshu/16tansyuku_01m.html", "b=2")), "HTTP/1.0 303 See Other");
    EXPECT_EQ(Decoded(), (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(EditorServer, ABodyThatDoesNotArriveWholeIsNeverDecoded) {
    HttpServerConfig config;
    config.requestTimeout = 500ms;
    Start(RecordingHooks(), config);
    const std::string head = "POST /16tansyuku_01m.html HTTP/1.1\r\n" + Host() +
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 40\r\n\r\n";
    const std::string cut = "m070_0001n1=0312345678&m070_0001n6=";
    for (bool senderCloses : {true, false}) {
        int handle = ConnectLoopback(m_port);
        ASSERT_GE(handle, 0);
        SendAllBytes(handle, head + cut);
        if (senderCloses) shutdown(handle, SHUT_WR);  // else it stalls past the deadline
        bool timedOut = false;
        EXPECT_EQ(ReceiveUntilClosed(handle, 10s, &timedOut), "") << senderCloses;
        EXPECT_FALSE(timedOut);
        close(handle);
    }
    EXPECT_TRUE(Decoded().empty());
}

TEST_F(EditorServer, ALineLongerThanTheLimitEndsTheRequest) {
    Start(RecordingHooks());
    const std::string port = std::to_string(m_port);
    // A Referer padded so that what follows it would begin at byte 1023 of its line.
    auto padded = [](const std::string& hidden) {
        std::string line = "Referer: http://127.0.0.1/";
        line += std::string(1023 - line.size(), 'a');
        return line + hidden + "\r\n";
    };
    const std::string read = "GET /hoshu/16tansyuku_01m.js?1 HTTP/1.1\r\n" + Host() +
                             "Sec-Fetch-Site: cross-site\r\n" +
                             padded("Sec-Fetch-Site:same-origin") + "\r\n";
    EXPECT_EQ(HttpExchange(m_port, read), "");
    const std::string post = "POST /16tansyuku_01m.html HTTP/1.1\r\n" + Host() +
                             "Origin: http://attacker.example\r\n" +
                             padded("Origin:http://127.0.0.1:" + port) +
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 3\r\n\r\na=1";
    EXPECT_EQ(HttpExchange(m_port, post), "");
    EXPECT_EQ(HttpExchange(m_port, "GET /" + std::string(1100, 'a') + " HTTP/1.1\r\n\r\n"), "");
    EXPECT_TRUE(Produced().empty());
    EXPECT_TRUE(Decoded().empty());
    // A line of 1023 bytes is still one line.
    std::string longest = "X-Pad: ";
    longest += std::string(1023 - longest.size(), 'p');
    EXPECT_EQ(
        StatusLine(HttpExchange(m_port, "GET / HTTP/1.1\r\n" + Host() + longest + "\r\n\r\n")),
        "HTTP/1.0 200 OK");
}

TEST_F(EditorServer, DecodedFormIsAnsweredSeeOtherBackToThePage) {
    Start(RecordingHooks());
    std::string answer = Post("/16tansyuku_01m.html?3", "m070_0001n1=0312345678&x=%82%A0");
    ASSERT_EQ(Decoded().size(), 1u);
    EXPECT_EQ(Decoded()[0], "m070_0001n1=0312345678&x=%82%A0");
    std::string date = answer.substr(answer.find("Date: "), 35);
    // Exactly the header block: no body, and nothing after it.
    EXPECT_EQ(answer, "HTTP/1.0 303 See Other\r\n" + date +
                          "\r\nServer: EasyHttpServer/1.0\r\n"
                          "Location: /16tansyuku_01m.html?3\r\n"
                          "Content-Length: 0\r\nCache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(m_clock.TotalSlept(), 0ms);  // the server made no pause of its own
    {
        std::lock_guard lock(m_dataLock);
        EXPECT_EQ(m_server->Modified(), 1);
    }
    // The generator reads (and clears) the flag with the next script.
    Get("/hoshu/16tansyuku_01m.js?1");
    EXPECT_EQ(Produced().back(), "\\hoshu\\16tansyuku_01m.js?1 modified=1");
    // A form to another page decodes without setting the flag, and goes back to its own page.
    std::string other = Post("/17tel_01m.html", "a=1");
    EXPECT_NE(other.find("\r\nLocation: /17tel_01m.html\r\n"), std::string::npos);
    std::lock_guard lock(m_dataLock);
    EXPECT_EQ(m_server->Modified(), 0);
}

// The validation message is the user's own wait: the browser gets its See Other only after the
// answer, and then at once.
TEST_F(EditorServer, SeeOtherFollowsTheUsersAnswerToTheValidationMessage) {
    CMessageOnScreen message;
    Start(message.Hooks());
    int handle = ConnectLoopback(m_port);
    ASSERT_GE(handle, 0);
    SendAllBytes(handle, "POST /16tansyuku_01m.html?2 HTTP/1.0\r\n" + Host() +
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Content-Length: 3\r\n\r\na=1");
    message.Shown();
    bool timedOut = false;
    EXPECT_EQ(ReceiveUntilClosed(handle, 200ms, &timedOut), "");
    EXPECT_TRUE(timedOut);  // nothing yet while the message waits
    message.Answer();
    std::string answer = ReceiveUntilClosed(handle, 10s);
    close(handle);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.0 303 See Other");
    EXPECT_NE(answer.find("\r\nLocation: /16tansyuku_01m.html?2\r\n"), std::string::npos);
    EXPECT_EQ(AnswerBody(answer), "");
}

TEST_F(EditorServer, ParentSegmentsAre404AndTouchNothing) {
    Start(RecordingHooks());
    auto before = Snapshot();
    EXPECT_EQ(StatusLine(Get("/../x.txt")), "HTTP/1.0 404 Not Found");
    EXPECT_EQ(StatusLine(Get("/a/../../x.js")), "HTTP/1.0 404 Not Found");
    EXPECT_EQ(StatusLine(Get("/%2e%2e/x.txt")), "HTTP/1.0 404 Not Found");
    EXPECT_EQ(StatusLine(Get("/..%5Cx.txt")), "HTTP/1.0 404 Not Found");
    EXPECT_TRUE(Produced().empty());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFileBytes(m_dir / "x.js"), "outside the document root");
}

TEST_F(EditorServer, FilesAndPagesGoOutWithoutPauses) {
    // Sizes around the pieces the files are read in, with bytes that show a piece out of place.
    std::string big;
    for (int i = 0; i < 200 * 1024 + 7; ++i) big += static_cast<char>('a' + i % 23);
    WriteFileBytes(m_root / "big.txt", big);
    WriteFileBytes(m_root / "piece.txt", big.substr(0, 64 * 1024));
    WriteFileBytes(m_root / "ten.txt", std::string(10 * 1024, 't'));
    WriteFileBytes(m_root / "17tel_01m.html", std::string(30 * 1024, 'p'));
    Start(RecordingHooks());
    EXPECT_EQ(AnswerBody(Get("/big.txt")), big);
    EXPECT_EQ(AnswerBody(Get("/piece.txt")), big.substr(0, 64 * 1024));
    EXPECT_EQ(AnswerBody(Get("/ten.txt")), std::string(10 * 1024, 't'));
    EXPECT_EQ(AnswerBody(Get("/17tel_01m.html")).size(), 30u * 1024);
    EXPECT_EQ(AnswerBody(Get("/big.txt", "HEAD")), "");
    EXPECT_EQ(m_clock.TotalSlept(), 0ms);
}

TEST_F(EditorServer, IdleConnectionsDoNotDelayARealRequest) {
    HttpServerConfig config;
    config.requestTimeout = 60s;  // far beyond the wait below: idle ones must not matter
    Start({}, config);
    std::vector<int> idle;
    for (int i = 0; i < 50; ++i) {
        int handle = ConnectLoopback(m_port);
        ASSERT_GE(handle, 0);
        idle.push_back(handle);
    }
    SendAllBytes(idle[0], "GET / HT");  // one has started a request and stalls
    std::string answer = HttpExchange(m_port, "GET / HTTP/1.1\r\n" + Host() + "\r\n", 10s);
    EXPECT_EQ(AnswerBody(answer), "<html>start</html>\n");
    for (int handle : idle) close(handle);
}

TEST_F(EditorServer, ARequestThatDoesNotArriveIsClosedWithoutAnswer) {
    HttpServerConfig config;
    config.requestTimeout = 300ms;
    Start({}, config);
    int handle = ConnectLoopback(m_port);
    ASSERT_GE(handle, 0);
    SendAllBytes(handle, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // no empty line
    bool timedOut = false;
    EXPECT_EQ(ReceiveUntilClosed(handle, 10s, &timedOut), "");
    EXPECT_FALSE(timedOut);  // the server closed it
    close(handle);
}

TEST_F(EditorServer, ForeignHostOriginAndSitesAreRefused) {
    Start(RecordingHooks());
    std::string port = std::to_string(m_port);
    auto request = [&](const std::string& headers) {
        return StatusLine(HttpExchange(m_port, "POST /16tansyuku_01m.html HTTP/1.1\r\n" + headers +
                                                   "Content-Type: "
                                                   "application/x-www-form-urlencoded\r\n"
                                                   "Content-Length: 3\r\n\r\na=1"));
    };
    EXPECT_EQ(request("Host: attacker.example:" + port + "\r\n"), "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nHost: attacker.example\r\n"),
              "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nOrigin: http://attacker.example\r\n"),
              "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nOrigin: null\r\n"),
              "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nSec-Fetch-Site: cross-site\r\n"),
              "HTTP/1.0 403 Forbidden");
    // Two lines of one name that differ: refused whichever comes last.
    EXPECT_EQ(request("Host: attacker.example\r\nhost: 127.0.0.1:" + port + "\r\n"),
              "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nOrigin: http://attacker.example\r\n" +
                      "ORIGIN: http://127.0.0.1:" + port + "\r\n"),
              "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(request("Host: 127.0.0.1:" + port +
                      "\r\nSec-Fetch-Site: cross-site\r\nsec-fetch-site: same-origin\r\n"),
              "HTTP/1.0 403 Forbidden");
    // Any request that carries a form is checked, whatever its method.
    EXPECT_EQ(StatusLine(HttpExchange(m_port, "PUT /16tansyuku_01m.html HTTP/1.1\r\n" + Host() +
                                                  "Origin: http://attacker.example\r\n"
                                                  "Content-Length: 3\r\n\r\na=1")),
              "HTTP/1.0 403 Forbidden");
    EXPECT_TRUE(Decoded().empty());
    // A script of the phone book is no more readable from another site's page.
    EXPECT_EQ(StatusLine(HttpExchange(m_port, "GET /hoshu/16tansyuku_01m.js?1 HTTP/1.1\r\n" +
                                                  Host() + "Sec-Fetch-Site: cross-site\r\n\r\n")),
              "HTTP/1.0 403 Forbidden");
    EXPECT_TRUE(Produced().empty());

    EXPECT_EQ(request("Host: localhost:" + port + "\r\nOrigin: http://127.0.0.1:" + port +
                      "\r\nSec-Fetch-Site: same-origin\r\n"),
              "HTTP/1.0 303 See Other");
    EXPECT_EQ(request(""), "HTTP/1.0 303 See Other");  // no Host at all: an HTTP/1.0 client
    EXPECT_EQ(request("Host: 127.0.0.1:" + port + "\r\nhost: 127.0.0.1:" + port + "\r\n"),
              "HTTP/1.0 303 See Other");  // the same twice
    EXPECT_EQ(Decoded().size(), 3u);
}

// A browser that sends neither Sec-Fetch-Site nor Origin still names the including page in
// Referer: a foreign one is refused like a foreign Origin; with none of the three (a command-line
// client) the script is served.
TEST_F(EditorServer, AForeignRefererAloneIsRefused) {
    Start(RecordingHooks());
    const std::string port = std::to_string(m_port);
    const std::string own = "http://127.0.0.1:" + port;
    struct Case {
        std::string headers;
        const char* status;
    };
    const Case cases[] = {
        {"Referer: http://evil.example/", "HTTP/1.0 403 Forbidden"},
        {"Referer: http://evil.example/page?x=" + own + "/", "HTTP/1.0 403 Forbidden"},
        {"Referer: " + own + ".evil.example/", "HTTP/1.0 403 Forbidden"},
        {"Referer: " + own + "@evil.example/", "HTTP/1.0 403 Forbidden"},
        {"Referer: https://127.0.0.1:" + port + "/", "HTTP/1.0 403 Forbidden"},
        {"Referer: http://127.0.0.1:1/", "HTTP/1.0 403 Forbidden"},
        {"Referer: " + own + "/16tansyuku_01m.html\r\nReferer: http://evil.example/",
         "HTTP/1.0 403 Forbidden"},
        {"Referer: " + own + "/16tansyuku_01m.html?3", "HTTP/1.0 200 OK"},
        {"Referer: " + own, "HTTP/1.0 200 OK"},
        {"Referer: http://localhost:" + port + "/hoshu.html", "HTTP/1.0 200 OK"},
        // Sec-Fetch-Site and Origin, when sent, are what counts.
        {"Sec-Fetch-Site: same-origin\r\nReferer: http://evil.example/", "HTTP/1.0 200 OK"},
        {"Origin: " + own + "\r\nReferer: http://evil.example/", "HTTP/1.0 200 OK"},
        {"", "HTTP/1.0 200 OK"},
    };
    for (const Case& c : cases) {
        std::string extra = c.headers.empty() ? "" : c.headers + "\r\n";
        std::string answer = HttpExchange(
            m_port, "GET /vx_find.js?%E5%B1%B1 HTTP/1.0\r\n" + Host() + extra + "\r\n");
        EXPECT_EQ(StatusLine(answer), c.status) << c.headers;
    }
    EXPECT_EQ(Produced().size(), 6u);
    // A form with a foreign Referer alone is never decoded either.
    EXPECT_EQ(StatusLine(Post("/16tansyuku_01m.html", "a=1", "Referer: http://evil.example/\r\n")),
              "HTTP/1.0 403 Forbidden");
    EXPECT_TRUE(Decoded().empty());
}

TEST_F(EditorServer, DocumentRootUnchangedAfterARunOfRequests) {
    Start(RecordingHooks());
    auto before = Snapshot();
    for (int round = 0; round < 3; ++round) {
        Get("/");
        Get("/16tansyuku_01m.html");
        Get("/01hosyu_01m.html");
        Get("/hoshu/16tansyuku_01m.js?2");
        Get("/hoshu/17tel_01m.js");
        Post("/16tansyuku_01m.html", "a=1");
        Get("/missing.txt");
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditorServer, StopWhileRequestsWaitAtTheLockLeavesNoThread) {
    // A thread started and ended first, so that helper threads a sanitizer starts with the
    // first thread are counted in the baseline.
    std::thread([] {}).join();
    std::size_t threadsBefore = ThreadCount();
    Start(RecordingHooks());
    std::vector<int> waiting;
    {
        std::lock_guard lock(m_dataLock);  // a long request of someone else
        for (int i = 0; i < 3; ++i) {
            int handle = ConnectLoopback(m_port);
            ASSERT_GE(handle, 0);
            // Generated scripts are made under the lock (files and pages are not).
            SendAllBytes(handle, "GET /hoshu/16tansyuku_01m.js?" + std::to_string(i + 1) +
                                     " HTTP/1.1\r\n" + Host() + "\r\n");
            waiting.push_back(handle);
        }
        std::this_thread::sleep_for(100ms);  // they have read their requests and wait
        auto stopped = std::async(std::launch::async, [this] { m_server->Stop(); });
        ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    }
    EXPECT_EQ(m_server->IsRunning(), 0);
    EXPECT_EQ(ThreadCount(), threadsBefore);  // listener and workers have ended
    for (int handle : waiting) {
        EXPECT_EQ(ReceiveUntilClosed(handle, 5s), "");  // closed without an answer
        close(handle);
    }
    EXPECT_EQ(ConnectLoopback(m_port), -1);  // nobody listens any more
    EXPECT_EQ(m_server->Start(), 0);         // and it never starts again
}

// Files and page templates are the document root's, not the tool's data: they are answered
// while someone else (the GUI, the link) holds the data lock. Generated scripts and forms wait
// for it, and are answered as soon as it is let go.
TEST_F(EditorServer, OnlyScriptsAndFormsWaitForTheDataLock) {
    Start(RecordingHooks());
    std::unique_lock held(m_dataLock);
    const std::pair<const char*, const char*> plain[] = {
        {"/", "HTTP/1.0 200 OK"},
        {"/16tansyuku_01m.html?2", "HTTP/1.0 200 OK"},
        {"/common.js", "HTTP/1.0 200 OK"},
        {"/style.css", "HTTP/1.0 200 OK"},
        {"/missing.txt", "HTTP/1.0 404 Not Found"},
    };
    for (const auto& [target, status] : plain) {
        EXPECT_EQ(StatusLine(Get(target)), status) << target;
    }
    auto script =
        std::async(std::launch::async, [this] { return Get("/hoshu/16tansyuku_01m.js?4"); });
    auto form = std::async(std::launch::async,
                           [this] { return Post("/16tansyuku_01m.html?4", "m070_0150n1=1"); });
    EXPECT_EQ(script.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(form.wait_for(0ms), std::future_status::timeout);
    EXPECT_TRUE(Produced().empty());
    EXPECT_TRUE(Decoded().empty());
    held.unlock();
    ASSERT_EQ(script.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(form.wait_for(10s), std::future_status::ready);
    std::string answer = script.get();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.0 200 OK");
    EXPECT_EQ(AnswerBody(answer), "var arVals=[\"4\"];\r\n");
    EXPECT_EQ(StatusLine(form.get()), "HTTP/1.0 303 See Other");
    EXPECT_EQ(Decoded(), std::vector<std::string>{"m070_0150n1=1"});
}

// A browser that does not read its answer keeps its own worker waiting at the socket, not the
// data lock: the GUI still gets the lock, and the next script is answered.
TEST_F(EditorServer, AnAnswerNobodyReadsHoldsNoLock) {
    EditorHooks hooks = RecordingHooks();
    auto produce = hooks.ProduceScript;
    hooks.ProduceScript = [produce](const std::string& path, const std::string& query,
                                    int& modified, std::string& script) {
        if (query != "big") return produce(path, query, modified, script);
        script.assign(48u << 20, 'v');  // far more than the sockets' buffers hold
        return true;
    };
    Start(std::move(hooks));
    int stuck = ConnectLoopback(m_port);
    ASSERT_GE(stuck, 0);
    ASSERT_TRUE(
        SendAllBytes(stuck, "GET /hoshu/16tansyuku_01m.js?big HTTP/1.1\r\n" + Host() + "\r\n"));
    // The answer starts to arrive; the rest stays in the worker's send.
    pollfd entry{stuck, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 10000), 1);
    std::unique_lock lock(m_dataLock, std::defer_lock);
    for (int i = 0; i < 1000 && !lock.try_lock(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(lock.owns_lock());
    if (lock.owns_lock()) lock.unlock();
    EXPECT_EQ(AnswerBody(Get("/hoshu/16tansyuku_01m.js?5")), "var arVals=[\"5\"];\r\n");
    close(stuck);
}

TEST_F(EditorServer, StopWhileARequestWaitsForTheUser) {
    CMessageOnScreen message;
    Start(message.Hooks());
    auto request = std::async(std::launch::async, [this] { return Post("/17tel_01m.html", "a"); });
    message.Shown();
    auto stopped = std::async(std::launch::async, [this] { m_server->Stop(); });
    EXPECT_EQ(stopped.wait_for(200ms), std::future_status::timeout);  // waits for the request
    message.Answer();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(request.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(request.get(), "");  // not sent back to an editor that has gone
    EXPECT_EQ(m_server->IsRunning(), 0);
}

TEST_F(EditorServer, StartFailuresShowTheirMessages) {
    Start({});
    EXPECT_EQ(m_server->Start(), 0);  // a second Start
    CEasyHttpServer second(m_ui, m_clock, m_dataLock);
    second.SetPort(m_port);
    EXPECT_EQ(second.Start(), 0);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, "\nバインドに失敗しました。\nerr:98");
    EXPECT_EQ(m_ui.Messages()[0].caption, "エラー");
    // The fallback to a free port is for missing privileges only, not for a port in use.
    CEasyHttpServer third(m_ui, m_clock, m_dataLock);
    HttpServerConfig config;
    config.nPort = m_port;
    config.bFreePortFallback = true;
    third.SetConfig(config);
    EXPECT_EQ(third.Start(), 0);
    EXPECT_EQ(m_ui.Messages().size(), 2u);
}
