/*
 * Plays the main unit on a thread of its own. Run accepts one connection, reads the key from its
 * headers in plain text, turns the cipher on, answers, connects back and hands that second
 * connection to the script as a CPeerSession. Sessions fill the peer's tables and logs, which one
 * mutex guards because the test's thread reads them too. The options have no lock, so they must be
 * set before Start, and what goes wrong in Run reaches the test through Problems.
 */
#include "main_unit_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "link/base64.h"
#include "link/http_message.h"
#include "support/temp_dir.h"

namespace {

// Limit for one wait, not for a whole exchange: the header loops set it anew before each line.
constexpr int kPeerWaitSeconds = 10;

// The lines between <tag> and </tag>, without empty lines.
std::vector<std::string> ElementLines(const std::string& document, const std::string& tag) {
    std::vector<std::string> lines;
    std::size_t start = document.find("<" + tag + ">");
    std::size_t end = document.find("</" + tag + ">");
    if (start == std::string::npos || end == std::string::npos || end < start) return lines;
    start += tag.size() + 2;
    std::string text = document.substr(start, end - start);
    std::size_t pos = 0;
    // An empty text takes one round that adds nothing. For "a\nb" the rounds cover 0 to 1 and 2 to
    // 3, then pos becomes 4 and the loop ends.
    while (pos <= text.size()) {
        std::size_t next = text.find('\n', pos);
        if (next == std::string::npos) next = text.size();
        std::string line = text.substr(pos, next - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        pos = next + 1;
    }
    return lines;
}

// Takes off one comma at most, since further ones belong to empty fields: "0030,,," becomes
// "0030,,". Document puts one back on speed-dial lines.
std::string StripOneComma(std::string line) {
    if (!line.empty() && line.back() == ',') line.pop_back();
    return line;
}

}  // namespace

// Listens from here on, so Port is valid before Start. Port 0 lets the system choose one; if
// creating or binding fails, m_port stays 0.
CMainUnitPeer::CMainUnitPeer(CKeystreamCipher* cipher, Clock& toolClock)
    : m_toolClock(toolClock), m_keystream(cipher), m_listener(m_ui, m_clock) {
    if (m_listener.Create(kSocketTypeStream) == 1 && m_listener.BindListen({0, 2}) == 1) {
        m_port = m_listener.LocalPort();
    }
    // Each key must equal the first four characters of its line, as StoreUpload cuts them;
    // otherwise an upload would add an entry instead of replacing this one.
    m_speedDial["0000"] =
        "0000,0312345678,\x87\x8A\xB1\xB2\xB3\x8F\xA4\x8E\x96,\xB1\xB2\xB3,1,01,0";
    m_speedDial["0001"] = "0001,0452223333,\x87\x40\x8E\x52\x93\x63,\xD4\xCF\xC0\xDE,2,15,6";
    m_speedDial["0002"] = "0002,0661234567,\x81\x60\x8D\xB2\x93\xA1,\xBB\xC4\xB3,101,02,1";
    m_extensions["101"] = "101,101,\x87\x8A\x91\x8D\x96\xB1,\xBF\xB3\xD1";
    m_extensions["102"] = "102,102,\x87\x40\x89\x63\x8B\xC6,\xB4\xB2\xB7\xDE\xAE\xB3";
    m_extensions["301"] = "301,2#,,";
    m_documents["naityaklog.txt"] =
        ReadFileBytes(std::string(VORNEX_FIXTURES_DIR) + "/received_naityaklog.xml");
}

CMainUnitPeer::~CMainUnitPeer() { Join(); }

// Assigning to a thread that is still joinable ends the process, so Join must come before another
// Start. Whatever the script captures by reference must live until Join.
void CMainUnitPeer::Start(int toolPort, Script script) {
    m_thread = std::thread([this, toolPort, script] { Run(toolPort, script); });
}

void CMainUnitPeer::Join() {
    if (m_thread.joinable()) m_thread.join();
}

void CMainUnitPeer::Problem(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_problems.push_back(text);
}

void CMainUnitPeer::Run(int toolPort, Script script) {
    CTcpSocket connection(m_ui, m_clock);
    if (m_listener.AcceptWait(connection, kPeerWaitSeconds) != 1) {
        Problem("the tool did not connect");
        return;
    }
    // The connection request comes in plain text because it carries the key. The socket holds a
    // pointer, so later changes to m_context take effect on this connection.
    m_context = CipherContext{&m_passThrough, 0, CipherNone};
    connection.SetCipher(&m_context);
    if (options.fault == Fault::ResetBeforeRequest) {
        // The result of the wait is ignored: after ten seconds the reset comes anyway. Waiting on
        // a future without state is undefined, hence the valid test.
        if (options.resetWhen.valid()) options.resetWhen.wait_for(std::chrono::seconds(10));
        CPeerSession(*this, connection).Reset();
        return;
    }

    std::string line;
    int timeout = kPeerWaitSeconds;
    if (connection.ReadLine(line, 1024, &timeout) <= 0 || line != "GET /connection.xml HTTP/1.1") {
        Problem("unexpected connection request: " + line);
        return;
    }
    for (;;) {
        timeout = kPeerWaitSeconds;
        // An empty line has length 0, so the end of the headers leaves the loop just as a time-out
        // or a closed connection does.
        if (connection.ReadLine(line, 1024, &timeout) <= 0) break;
        std::string name;
        std::string value;
        if (SplitHeaderLine(line, name, value) && name == "CryptoKey") {
            std::lock_guard lock(m_mutex);
            m_cryptoKey = value;
        }
    }
    CipherKeyArea area{};
    if (!ParseCryptoKey(CryptoKeyText(), area)) Problem("no valid CryptoKey");
    if (m_keystream != nullptr) {
        m_context.cipher = m_keystream;
        m_context.key = m_keystream->KeyImport(area);
    }
    // Must follow the last header line and precede the answer, or the two sides would disagree
    // about where encryption starts.
    m_context.mode = CipherBoth;

    if (options.fault == Fault::Close) return;
    if (options.fault == Fault::Silent) {
        WaitForClose(connection);
        return;
    }
    AnswerConnection(connection);
    if (options.fault == Fault::StallInBody || options.fault == Fault::NoConnectBack) {
        WaitForClose(connection);
        return;
    }

    CTcpSocket back(m_ui, m_clock);
    // Both connections share one context, so the key taken from the first also covers this one.
    back.SetCipher(&m_context);
    back.SetHelperStarter([](const std::vector<std::string>&) { return false; });
    if (back.Create(kSocketTypeStream) != 1 || back.Connect("127.0.0.1", toolPort) != 1) {
        Problem("cannot connect back to the tool");
        return;
    }
    CPeerSession session(*this, back);
    script(session);
    back.Close();
    WaitForClose(connection);
}

// The head ends with the CRLF of its last header; SendLine adds another, which makes the empty
// line before the body.
void CMainUnitPeer::AnswerConnection(CTcpSocket& socket) {
    std::string body = options.connectionBody;
    if (body.empty()) {
        body = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<fw_ver>" +
               options.firmware + "</fw_ver>\r\n<dev_type>" + options.deviceType +
               "</dev_type>\r\n";
        if (options.passwordElement) body += "<password>" + options.password + "</password>\r\n";
        body += "</root>\r\n";
    }
    std::string head = options.statusLine +
                       "\r\nServer: QX main unit\r\nDate: Mon, 14 Dec 2026 09:30:00 GMT\r\n"
                       "Title: QX\r\nConnection: Keep-Alive\r\n";
    if (options.contentLength && options.fault != Fault::StallInBody) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    for (int n = 0; n < options.extraHeaderLines; ++n) {
        head += "X-Pad: " + std::to_string(n) + "\r\n";
    }
    if (options.fault == Fault::StallInBody) body = "<root>\r\n<fw_ver>5.";
    if (options.trickleGap.count() > 0) {
        CPeerSession(*this, socket).SendTrickled(head + "\r\n" + body, options.trickleGap);
        return;
    }
    socket.SendLine(head);
    socket.Send(body.data(), static_cast<int>(body.size()));
}

// The two tables are written out afresh on each call, in key order, so an upload shows in the next
// download. An unknown name gives an empty string, which ServeDownload answers with 404.
std::string CMainUnitPeer::Document(const std::string& name) {
    std::lock_guard lock(m_mutex);
    if (name == "sys-tan.txt") {
        std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<root>\n\n<systan>\n\n";
        for (const auto& [number, line] : m_speedDial) text += line + ",\n\n";
        return text + "</systan>\n\n</root>\n";
    }
    if (name == "naisen.txt") {
        std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<root>\n\n<naisen>\n\n";
        for (const auto& [position, line] : m_extensions) text += line + "\n\n";
        return text + "</naisen>\n\n</root>\n";
    }
    auto it = m_documents.find(name);
    return it == m_documents.end() ? std::string() : it->second;
}

// Has an effect only for names other than sys-tan.txt and naisen.txt, which Document builds from
// the tables.
void CMainUnitPeer::SetDocument(const std::string& name, const std::string& document) {
    std::lock_guard lock(m_mutex);
    m_documents[name] = document;
}

// Merges line by line: an entry missing from the upload keeps its old line, and of two lines with
// the same key the later one stays.
void CMainUnitPeer::StoreUpload(const std::string& name, const std::string& document) {
    std::lock_guard lock(m_mutex);
    if (name.rfind("sys-tan", 0) == 0) {
        for (const std::string& line : ElementLines(document, "systan")) {
            m_speedDial[line.substr(0, 4)] = StripOneComma(line);
        }
    } else if (name == "naisen.txt") {
        for (const std::string& line : ElementLines(document, "naisen")) {
            m_extensions[line.substr(0, line.find(','))] = StripOneComma(line);
        }
    }
}

// This and the getters below return copies made under the lock, so a test may call them while the
// thread runs.
std::map<std::string, std::string> CMainUnitPeer::SpeedDialLines() {
    std::lock_guard lock(m_mutex);
    return m_speedDial;
}

std::map<std::string, std::string> CMainUnitPeer::ExtensionLines() {
    std::lock_guard lock(m_mutex);
    return m_extensions;
}

std::vector<std::string> CMainUnitPeer::Problems() {
    std::lock_guard lock(m_mutex);
    return m_problems;
}

std::vector<PeerRequest> CMainUnitPeer::ToolRequests() {
    std::lock_guard lock(m_mutex);
    return m_toolRequests;
}

std::vector<std::pair<std::string, int>> CMainUnitPeer::Fetches() {
    std::lock_guard lock(m_mutex);
    return m_fetches;
}

std::string CMainUnitPeer::ListDocument() {
    std::lock_guard lock(m_mutex);
    return m_listDocument;
}

std::string CMainUnitPeer::CryptoKeyText() {
    std::lock_guard lock(m_mutex);
    return m_cryptoKey;
}

// Reads the handle directly, past the cipher, since the bytes are dropped. Each arrival starts the
// wait again; a time-out, an error or a close ends it.
void WaitForClose(CTcpSocket& socket) {
    char discard[256];
    for (;;) {
        pollfd entry{socket.Handle(), POLLIN, 0};
        if (poll(&entry, 1, kPeerWaitSeconds * 1000) <= 0) return;
        if (recv(socket.Handle(), discard, sizeof discard, 0) <= 0) return;
    }
}

void CMainUnitPeer::DownloadScript(CPeerSession& session) {
    if (session.Fetch("file_list.xml").status != 200) return;
    session.ServeDownload();
}

void CMainUnitPeer::UploadScript(CPeerSession& session) {
    PeerResponse list = session.Fetch("file_list.xml");
    if (list.status != 200) return;
    std::vector<std::string> names;
    for (const std::string& line : ElementLines(list.body, "root")) {
        // The name lies between the first slash and the closing tag. With these at 3 and 14 it
        // starts at 4 and has 14 - 3 - 1 = 10 characters, as naisen.txt has.
        std::size_t slash = line.find('/');
        std::size_t close = line.find("</");
        if (line.rfind("<UD-TYPE>", 0) == 0 || slash == std::string::npos ||
            close == std::string::npos) {
            continue;
        }
        names.push_back(line.substr(slash + 1, close - slash - 1));
    }
    for (const std::string& name : names) {
        PeerResponse file = session.Fetch(name);
        if (file.status != 200) return;
    }
}

bool CPeerSession::Request(const std::string& requestLine, const std::string& credential) {
    std::string text = requestLine + "\r\nHost: 127.0.0.1\r\n";
    if (!credential.empty()) text += "Authorization: Basic " + Base64Encode(credential) + "\r\n";
    // SendLine counts the CRLF it adds, which here forms the empty line after the headers; any
    // other result than size + 2 is a failed send.
    return m_socket.SendLine(text) == static_cast<int>(text.size()) + 2;
}

// The status is filled in last, so -1 covers a missing or malformed status line and a body shorter
// than its length. Without a length the body stays empty.
PeerResponse CPeerSession::ReadResponse() {
    PeerResponse response;
    std::string line;
    int timeout = kPeerWaitSeconds;
    if (m_socket.ReadLine(line, 1024, &timeout) <= 0) return response;
    int status = -1;
    if (ParseStatusLine(line, status) != 1) return response;
    for (;;) {
        timeout = kPeerWaitSeconds;
        if (m_socket.ReadLine(line, 1024, &timeout) <= 0) break;
        std::string name;
        std::string value;
        if (SplitHeaderLine(line, name, value) && EqualsNoCase(name, "Content-Length") &&
            !value.empty()) {
            response.contentLength = std::atoi(value.c_str());
        }
    }
    if (response.contentLength > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(response.contentLength));
        int got = m_socket.ReceiveBulk(buffer.data(), response.contentLength, kPeerWaitSeconds, 0);
        if (got != response.contentLength) return response;
        response.body.assign(buffer.begin(), buffer.end());
    }
    response.status = status;
    return response;
}

PeerResponse CPeerSession::Ask(const std::string& requestLine, const std::string& credential) {
    PeerResponse response;
    if (Request(requestLine, "")) response = ReadResponse();
    if (response.status == 401 && Request(requestLine, credential)) response = ReadResponse();
    return response;
}

PeerResponse CPeerSession::Fetch(const std::string& name) {
    PeerResponse response = Ask("GET /" + name + " HTTP/1.1", ":" + m_peer.options.password);
    {
        // The block ends the lock before StoreUpload, which takes the same non-recursive mutex and
        // would deadlock inside it.
        std::lock_guard lock(m_peer.m_mutex);
        m_peer.m_fetches.emplace_back(name, response.status);
        if (name == "file_list.xml") m_peer.m_listDocument = response.body;
    }
    if (response.status == 200 && name != "file_list.xml") m_peer.StoreUpload(name, response.body);
    return response;
}

bool CPeerSession::ReadToolRequest(PeerRequest& request) {
    int timeout = kPeerWaitSeconds;
    if (m_socket.ReadLine(request.line, 1024, &timeout) <= 0) return false;
    request.atMilliseconds = m_peer.m_toolClock.Monotonic().count();
    int method = 0;
    if (ParseRequestLine(request.line, method, request.path) != 1) return false;
    if (!request.path.empty()) request.path.erase(0, 1);
    std::string line;
    for (;;) {
        timeout = kPeerWaitSeconds;
        if (m_socket.ReadLine(line, 1024, &timeout) <= 0) break;
        std::string name;
        std::string value;
        if (SplitHeaderLine(line, name, value) && name == "Authorization") {
            request.authorization = value;
        }
    }
    std::lock_guard lock(m_peer.m_mutex);
    m_peer.m_toolRequests.push_back(request);
    return true;
}

bool CPeerSession::Answer(int status, const std::string& body, bool withLength) {
    std::string head = "HTTP/1.1 " + std::string(StatusReasonText(status)) + "\r\n";
    if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (m_socket.SendLine(head) != static_cast<int>(head.size()) + 2) return false;
    if (body.empty()) return true;
    std::string copy = body;
    return m_socket.SendBulk(copy.data(), static_cast<int>(copy.size()), 0) ==
           static_cast<int>(copy.size());
}

void CPeerSession::ServeDownload(int firstStatus, int secondStatus) {
    PeerRequest request;
    while (ReadToolRequest(request)) {
        if (request.authorization.empty()) {
            Answer(firstStatus, "");
            request = PeerRequest{};
            continue;
        }
        // The tool's value is decoded whole and must give the bare password; Fetch, in contrast,
        // sends a scheme word and a colon.
        if (Base64Decode(request.authorization) != m_peer.options.password) {
            Answer(401, "");
        } else {
            std::string document = m_peer.Document(request.path);
            if (document.empty()) {
                Answer(404, "");
            } else {
                Answer(secondStatus, document);
            }
        }
        // ReadToolRequest sets authorization only when the header is there, so a value kept from
        // this round would make the next request look authorised.
        request = PeerRequest{};
    }
}

bool CPeerSession::SendTrickled(const std::string& text, std::chrono::milliseconds gap) {
    for (char byte : text) {
        if (m_socket.Send(&byte, 1) != 1) return false;
        std::this_thread::sleep_for(gap);
    }
    return true;
}

void CPeerSession::Reset() {
    int handle = m_socket.Detach();
    if (handle >= 0) {
        // Lingering switched on with zero seconds makes close drop unsent data and send RST
        // instead of FIN. Detach comes first, so that the CTcpSocket no longer holds the handle.
        linger hard{1, 0};
        setsockopt(handle, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close(handle);
    }
    // A promise takes one value, so a second Reset on the same peer would throw.
    m_peer.resetDone.set_value();
}
