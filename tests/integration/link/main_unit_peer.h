// An in-process stand-in for the main unit, for the link's integration tests. It listens on a
// free loopback port, answers the tool's connection.xml request, connects back to the tool's
// listening port and then runs a script: the standard download and upload exchanges, or a
// test's own steps. Everything after the connection request passes the peer's cipher.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/cipher.h"
#include "link/keystream_cipher.h"
#include "link/tcp_socket.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/recording_ui_port.h"

struct PeerResponse {
    int status = -1;
    int contentLength = -1;
    std::string body;
};

struct PeerRequest {
    std::string line;
    std::string path;
    std::string authorization;     // raw value
    long long atMilliseconds = 0;  // the tool's clock when the request arrived
};

class CMainUnitPeer;

// Reads and drops whatever comes until the other side closes (at most 10 s of silence).
void WaitForClose(CTcpSocket& socket);

// The main unit's side of the connection it opened to the tool.
class CPeerSession {
  public:
    CPeerSession(CMainUnitPeer& peer, CTcpSocket& socket) : m_peer(peer), m_socket(socket) {}

    // A request as the main unit sends it: request line, Host, and with a credential the
    // Authorization header "Basic <Base64 of credential>".
    bool Request(const std::string& requestLine, const std::string& credential);
    PeerResponse ReadResponse();
    // The request without credentials and, when that is answered 401, again with the
    // credential. The final answer.
    PeerResponse Ask(const std::string& requestLine, const std::string& credential);
    // Ask for "GET /<name> HTTP/1.1" with ":" + password; the peer keeps what it received.
    PeerResponse Fetch(const std::string& name);
    // A request of the tool on this connection.
    bool ReadToolRequest(PeerRequest& request);
    // An answer: status line, Content-Length (when withLength), empty line, body.
    bool Answer(int status, const std::string& body, bool withLength = true);
    // Answers the tool's file requests (401 first, the document on the authorised one) until
    // the tool closes the connection.
    void ServeDownload(int firstStatus = 401, int secondStatus = 200);
    // Closes the connection with a reset.
    void Reset();
    // Sends the text one byte at a time with the gap (real time) between bytes, as a peer that
    // wants to hold the tool would; stops when a send fails. True when all was sent.
    bool SendTrickled(const std::string& text, std::chrono::milliseconds gap);

    CTcpSocket& Socket() { return m_socket; }

  private:
    CMainUnitPeer& m_peer;
    CTcpSocket& m_socket;
};

class CMainUnitPeer {
  public:
    enum class Fault {
        None,
        Silent,              // reads the request, never answers
        Close,               // closes instead of answering
        ResetBeforeRequest,  // resets the connection before the tool's request arrives
        StallInBody,         // an answer without length whose body stops mid-line
        NoConnectBack,       // answers but never connects back
    };
    struct Options {
        std::string password = "1234";
        std::string deviceType = "QX/S";
        std::string firmware = "5.00";
        std::string statusLine = "HTTP/1.1 200 OK";
        bool contentLength = true;
        std::string connectionBody;  // replaces the generated body when not empty
        Fault fault = Fault::None;
        bool passwordElement = true;
        // Further header lines of the connection.xml answer ("X-Pad: n").
        int extraHeaderLines = 0;
        // When not zero, the connection.xml answer goes out one byte at a time with this gap.
        std::chrono::milliseconds trickleGap{0};
        // Fault::ResetBeforeRequest waits for this (when set) before it resets.
        std::shared_future<void> resetWhen;
    };
    using Script = std::function<void(CPeerSession&)>;

    // cipher: nullptr for the pass-through cipher. toolClock: the tool's clock, read when
    // a request of the tool arrives.
    CMainUnitPeer(CKeystreamCipher* cipher, Clock& toolClock);
    ~CMainUnitPeer();

    int Port() const { return m_port; }
    void Start(int toolPort, Script script);
    void Join();

    // The standard scripts.
    static void DownloadScript(CPeerSession& session);
    static void UploadScript(CPeerSession& session);

    Options options;
    // Set once the connection was reset (Fault::ResetBeforeRequest, CPeerSession::Reset).
    std::promise<void> resetDone;

    // Documents the peer serves and stores, by file name (CP932 XML text).
    std::string Document(const std::string& name);
    void SetDocument(const std::string& name, const std::string& document);
    // Lines of the speed-dial table and extension directory the peer holds, as uploaded.
    std::map<std::string, std::string> SpeedDialLines();
    std::map<std::string, std::string> ExtensionLines();

    std::vector<std::string> Problems();
    std::vector<PeerRequest> ToolRequests();
    std::vector<std::pair<std::string, int>> Fetches();  // name, final status
    std::string ListDocument();
    std::string CryptoKeyText();

  private:
    friend class CPeerSession;
    void Run(int toolPort, Script script);
    void AnswerConnection(CTcpSocket& socket);
    void Problem(const std::string& text);
    void StoreUpload(const std::string& name, const std::string& document);

    CRecordingUiPort m_ui;
    FakeClock m_clock;
    Clock& m_toolClock;
    CPassThroughCipher m_passThrough;
    CKeystreamCipher* m_keystream;
    CipherContext m_context;
    CTcpSocket m_listener;
    int m_port = 0;
    std::thread m_thread;

    std::mutex m_mutex;
    std::map<std::string, std::string> m_speedDial;   // number -> line without the comma
    std::map<std::string, std::string> m_extensions;  // position -> line
    std::map<std::string, std::string> m_documents;   // other documents served as they are
    std::vector<std::string> m_problems;
    std::vector<PeerRequest> m_toolRequests;
    std::vector<std::pair<std::string, int>> m_fetches;
    std::string m_listDocument;
    std::string m_cryptoKey;
};
