#include "web/easy_http_worker.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "link/http_message.h"
#include "web/easy_http_server.h"
#include "web/http_response.h"
#include "web/request_reader.h"
#include "web/script_bundle.h"

namespace {

constexpr int kLineCapacity = 1024;
// Request and header lines together; a request whose headers go beyond is not answered.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kFileBlockSize = 64 * 1024;
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
constexpr std::size_t kLargeBody = 64 * 1024;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// This server's own names: "127.0.0.1:PORT" and "localhost:PORT", and without ":80" on port 80.
bool IsOwnHost(std::string_view host, int port) {
    for (std::string_view name : {"127.0.0.1", "localhost"}) {
        if (EqualsNoCase(host, std::string(name) + ":" + std::to_string(port))) return true;
        if (port == 80 && EqualsNoCase(host, name)) return true;
    }
    return false;
}

// "http://" and one of this server's own names, nothing else.
bool IsOwnOrigin(std::string_view origin, int port) {
    return origin.starts_with("http://") && IsOwnHost(origin.substr(7), port);
}

// The scheme and host of a Referer: the text before the first '/', '?' or '#' after "//".
std::string_view RefererOrigin(std::string_view referer) {
    std::size_t hostStart = referer.find("//");
    if (hostStart == std::string_view::npos) return referer;
    std::size_t end = referer.find_first_of("/?#", hostStart + 2);
    return referer.substr(0, end);
}

}  // namespace

CEasyHttpWorker::CEasyHttpWorker(CEasyHttpServer& server, std::unique_ptr<CTcpSocket> client)
    : m_server(server), m_client(std::move(client)) {}

CEasyHttpWorker::~CEasyHttpWorker() {
    if (m_client) m_server.m_listener.ReleaseAndClose(*m_client);
}

void CEasyHttpWorker::Run() {
    const bool read = m_client && ReadRequest();
    m_server.ReadingEnded(*this);
    if (read) {
        // The answer goes out in as few packets as it has pieces: no waiting for the browser's
        // acknowledgement of the header block before the body follows.
        const int on = 1;
        setsockopt(m_client->Handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!AccessAllowed()) {
            SendAnswer(403, 0, nullptr, nullptr);
        } else if (m_bRefusedBody) {
            SendAnswer(400, 0, nullptr, nullptr);
        } else {
            Serve();
        }
    }
    if (m_client) m_server.m_listener.ReleaseAndClose(*m_client);
    ReleaseBody();
}

bool CEasyHttpWorker::IsGeneratedScript() const {
    const std::string& path = m_target.path;
    return !m_target.refused && !m_server.FindPage(path) && Contains(path, ".js") &&
           !Contains(path, "common") && !Contains(path, "menu");
}

void CEasyHttpWorker::Serve() {
    // Files and page templates are the document root's, not the tool's data: they are answered
    // without the data lock, so that they never wait for a form, a script or the GUI. (A
    // listener that failed leaves the requests it already took to be answered.)
    const bool script = IsGeneratedScript();
    if (!m_bForm && !script) {
        if (!m_server.Stopping()) AnswerRequest();
        return;
    }
    std::string answer;
    bool plain = false;
    {
        if (!m_server.LockData()) return;
        CEasyHttpServer::CDataLockHold hold(m_server);
        m_bRedirect = 0;
        if (m_bForm) HandleForm();
        if (m_bRedirect == 1) {
            answer = SeeOtherAnswer();
        } else if (script) {
            answer = ScriptAnswer();
        } else {
            plain = true;  // no decoder: the form is answered like any request
        }
    }
    // The answer goes out once the lock is let go: a browser that reads slowly holds up nobody.
    // A menu closed meanwhile (or while the user answered the validation message) sends no
    // answer: the browser is not sent back to an editor that has gone.
    if (m_server.Stopping()) return;
    if (plain) {
        AnswerRequest();
    } else {
        SendBytes(answer.data(), answer.size());
    }
}

void CEasyHttpWorker::ReleaseBody() {
    const bool large = m_body.size() >= kLargeBody;
    std::string().swap(m_body);
    // A large body came from memory the allocator keeps for this thread once it is freed: hand
    // it back to the system, so that a run of large requests does not leave the process large.
    if (large) malloc_trim(0);
}

bool CEasyHttpWorker::ReadRequest() {
    const HttpServerConfig& config = m_server.m_config;
    auto deadline = std::chrono::steady_clock::now() + config.requestTimeout;
    CRequestReader reader(m_client->Handle());
    if (reader.ReadLine(m_requestLine, kLineCapacity, deadline) != CRequestReader::Result::Line) {
        return false;
    }
    m_nMethod = RequestMethod(m_requestLine);
    if (!ParseRequestTarget(m_requestLine, m_target)) return false;

    std::size_t headerBytes = m_requestLine.size();
    for (;;) {
        std::string line;
        CRequestReader::Result result = reader.ReadLine(line, kLineCapacity, deadline);
        if (result == CRequestReader::Result::TimedOut ||
            result == CRequestReader::Result::TooLong) {
            return false;
        }
        if (result == CRequestReader::Result::Closed || line.empty()) break;
        headerBytes += line.size();
        if (headerBytes > kMaxHeaderBytes) return false;
        ParseHeaderLine(line, m_headers);
    }

    if (m_headers.hasContentLength) {
        if (m_headers.contentLengthInvalid || m_headers.contentLength > config.nMaxRequest) {
            return false;
        }
        // A form goes only to an editor page, by POST, in the one type the decoder takes; any
        // other body is refused without being decoded.
        const bool form = m_requestLine.starts_with("POST ") && !m_headers.contentTypeConflict &&
                          EqualsNoCase(m_headers.contentType, kFormType) && IsEditorPage();
        m_bRefusedBody = !form && m_headers.contentLength > 0;
        // A body that does not arrive whole is never decoded, nor answered.
        if (!reader.ReadBody(m_body, m_headers.contentLength, config.nBodyWaitSeconds, deadline)) {
            return false;
        }
        // The decoder reads the body as text: it ends at the first NUL byte.
        if (std::size_t nul = m_body.find('\0'); nul != std::string::npos) m_body.resize(nul);
        m_bForm = form;
    }
    return true;
}

bool CEasyHttpWorker::IsEditorPage() const {
    if (m_target.refused) return false;
    const HttpServerConfig& config = m_server.m_config;
    std::string name = config.szDocRoot + m_target.filePath;
    if (!m_server.FindPage(m_target.path)) {
        if (m_target.path.empty() || m_target.path.back() == '\\') name += config.szIndexFile;
        if (ContentKindOfName(name) != kKindHtml) return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}

bool CEasyHttpWorker::AccessAllowed() const {
    int port = m_server.Port();
    if (m_headers.accessConflict) return false;
    if (m_headers.hostLines > 0 && !IsOwnHost(m_headers.host, port)) return false;
    if (m_headers.hasFetchSite && m_headers.fetchSite != "same-origin" &&
        m_headers.fetchSite != "none") {
        return false;
    }
    if (m_headers.hasOrigin && !IsOwnOrigin(m_headers.origin, port)) return false;
    // A browser that sends neither of the two still names the page that asked in Referer: a
    // page of another site may not include the editor's scripts or post to it.
    if (!m_headers.hasFetchSite && !m_headers.hasOrigin && m_headers.hasReferer &&
        !IsOwnOrigin(RefererOrigin(m_headers.referer), port)) {
        return false;
    }
    return true;
}

void CEasyHttpWorker::HandleForm() {
    const EditorHooks& hooks = m_server.m_hooks;
    if (!hooks.DecodeForm) return;  // no decoder: the form is answered like any request
    hooks.DecodeForm(m_body);
    if (Contains(m_target.path, "16tansyuku_") || Contains(m_target.path, "18tel_")) {
        m_server.m_bModified = 1;
    }
    m_bRedirect = 1;
}

bool CEasyHttpWorker::MakeTemplatePage(std::string& page) {
    const HttpServerConfig& config = m_server.m_config;
    std::string name = config.szDocRoot + m_target.filePath;
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) return false;
    std::ifstream file(name, std::ios::binary);
    if (!file) return false;
    // The copy ends at the first NUL byte and at the size of the body buffer.
    auto size = std::filesystem::file_size(name, error);
    std::size_t limit =
        config.nMaxRequest > 0 ? static_cast<std::size_t>(config.nMaxRequest) - 1 : 0;
    std::string text(error ? limit : std::min<std::size_t>(size, limit), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        m_server.ShowError("THMLファイルCloseERR。: " + std::to_string(errno));
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    page.clear();
    page.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') page += '\r';
        page += c;
    }
    return true;
}

void CEasyHttpWorker::AnswerRequest() {
    if (m_target.refused) {
        SendAnswer(404, 0, nullptr, nullptr);
        return;
    }
    const std::string& path = m_target.path;
    const HttpServerConfig& config = m_server.m_config;
    std::string bytes;
    if (m_server.FindPage(path)) {
        if (!MakeTemplatePage(bytes)) {
            SendAnswer(404, 0, nullptr, nullptr);
            return;
        }
        SendAnswer(200, kKindHtml, &bytes, nullptr);
    } else if (auto parts = ScriptBundleParts(m_target.filePath); !parts.empty()) {
        // A page's scripts in one answer, made from their files as they are now.
        std::optional<std::string> joined = ReadScriptBundle(config.szDocRoot, parts);
        if (!joined) {
            SendAnswer(404, 0, nullptr, nullptr);
            return;
        }
        SendAnswer(200, ContentKindOfName(m_target.filePath), &*joined, nullptr);
    } else {
        std::string name = config.szDocRoot + m_target.filePath;
        if (path.empty() || path.back() == '\\') name += config.szIndexFile;
        std::error_code error;
        if (!std::filesystem::is_regular_file(name, error)) {
            SendAnswer(404, 0, nullptr, nullptr);
            return;
        }
        SendAnswer(200, ContentKindOfName(name), nullptr, &name);
    }
}

std::string CEasyHttpWorker::ScriptAnswer() {
    const EditorHooks& hooks = m_server.m_hooks;
    std::string bytes;
    if (!hooks.ProduceScript ||
        !hooks.ProduceScript(m_target.path, m_target.query, m_server.m_bModified, bytes)) {
        return InMemoryAnswer(404, 0, nullptr);
    }
    return InMemoryAnswer(200, ContentKindOfName(m_target.path), &bytes);
}

bool CEasyHttpWorker::SendBytes(const char* data, std::size_t size, bool more) {
    // MSG_MORE lets the system join the small pieces into full packets until the next piece
    // sent without it; the browser sees the same bytes.
    const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
    while (size > 0) {
        ssize_t sent;
        do {
            sent = send(m_client->Handle(), data, size, flags);
        } while (sent < 0 && errno == EINTR);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::string CEasyHttpWorker::InMemoryAnswer(int status, int kind, const std::string* bytes) const {
    const long long length = bytes != nullptr ? static_cast<long long>(bytes->size()) : 0;
    std::string answer = HeaderLines(status, kind, length, HttpDateText(std::time(nullptr)),
                                     m_server.m_config.szServerName);
    // Header block and body in one piece: the browser has the whole answer at once.
    if (m_nMethod != kHttpHead && bytes != nullptr) answer += *bytes;
    return answer;
}

void CEasyHttpWorker::SendAnswer(int status, int kind, const std::string* bytes,
                                 const std::string* fileName) {
    if (fileName == nullptr) {
        const std::string answer = InMemoryAnswer(status, kind, bytes);
        SendBytes(answer.data(), answer.size());
        return;
    }
    std::error_code error;
    auto size = std::filesystem::file_size(*fileName, error);
    const long long length = error ? 0 : static_cast<long long>(size);
    std::ifstream file(*fileName, std::ios::binary);
    const HttpServerConfig& config = m_server.m_config;
    std::string head =
        HeaderLines(status, kind, length, HttpDateText(std::time(nullptr)), config.szServerName);
    if (m_nMethod == kHttpHead || length == 0 || !file.is_open()) {
        SendBytes(head.data(), head.size());
        return;
    }
    // A file goes out as it is read, without pauses; the last piece is sent without MSG_MORE.
    if (!SendBytes(head.data(), head.size(), true)) return;
    std::vector<char> block(kFileBlockSize);
    long long sentTotal = 0;
    while (sentTotal < length) {
        const auto want =
            std::min<long long>(static_cast<long long>(block.size()), length - sentTotal);
        file.read(block.data(), static_cast<std::streamsize>(want));
        const auto count = static_cast<std::size_t>(file.gcount());
        if (count == 0) break;
        sentTotal += static_cast<long long>(count);
        if (!SendBytes(block.data(), count, sentTotal < length)) break;
    }
    if (file.is_open() && file.bad()) {
        m_server.ShowError("一時ファイルCloseERR。: " + std::to_string(errno));
    }
}

std::string CEasyHttpWorker::SeeOtherAnswer() const {
    // The page is fetched again with GET and drawn from the values as stored; its query (the
    // sub-page) stays. The answer has no body, so nothing follows the header block.
    return SeeOtherLines(PageLocation(m_target.filePath, m_target.query),
                         HttpDateText(std::time(nullptr)), m_server.m_config.szServerName);
}
