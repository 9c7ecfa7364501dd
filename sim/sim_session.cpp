/*
 * Plays the main unit's side of one connection of the tool. The first request arrives on
 * m_connection and brings the key; from then on both sockets encipher through the shared
 * m_context. The session then connects back over m_callback, fetches file_list.xml and, by its
 * transfer type, either serves the tool's downloads or fetches its uploads and merges them into
 * the work files. Faults from the options bend single steps on the way. Fail notes why a session
 * ended in m_report, which Run returns. RunSimSession keeps the order: run, unregister the
 * callback socket, destroy the session.
 */
#include "sim/sim_session.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "link/base64.h"
#include "link/keystream_cipher.h"
#include "platform/file_bytes.h"
#include "platform/text_encoding.h"
#include "platform/xml_document.h"
#include "sim/main_unit_sim.h"
#include "sim/sim_documents.h"

namespace {

// Passed to the socket with each line read, for request lines, status lines and headers alike.
constexpr int kLineCapacity = 1024;
// 64 MiB, or 67108864 bytes. FetchFromTool checks the length announced by the tool against it
// before it allocates the body; the limit also keeps the later cast to int in range.
constexpr long long kMaxBodyBytes = 64LL * 1024 * 1024;

// "Authorization" and "CryptoKey" values are secrets: the log shows that they came, not what.
std::string MaskedForLog(std::string_view line) {
    std::string name;
    std::string value;
    // Header names are compared without regard to case, so "cryptokey: ..." is masked as well.
    // Other lines are converted from CP932 to UTF-8 for the log.
    if (SplitHeaderLine(line, name, value) &&
        (EqualsNoCase(name, "Authorization") || EqualsNoCase(name, "CryptoKey"))) {
        return name + ": (not shown)";
    }
    return Cp932ToUtf8Lossy(line);
}

// Gives the line without its line end, which the callers add. A number N that KnownStatusText does
// not know becomes "HTTP/1.1 N Status", so any N a fault option accepts still yields a line with a
// reason text.
std::string StatusLineText(int status) {
    if (std::optional<std::string_view> known = KnownStatusText(status)) {
        return "HTTP/1.1 " + std::string(*known);
    }
    return "HTTP/1.1 " + std::to_string(status) + " Status";
}

// Gives texts such as "Fri, 15 Mar 2024 09:05:00". The weekday is worked out from year, month and
// day: for that date 2024 + 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 = 5, "Fri".
std::string HttpDate(const LocalTime& t) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Day of the week by Sakamoto's rule.
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day only shifts the dates
    // after it: 1 January 2024 uses 2023 and gives 2514 % 7 = 1, "Mon".
    int year = t.month < 3 ? t.year - 1 : t.year;
    // A month outside 1 to 12 is treated as January, which keeps the indexes into kOffsets and
    // kMonths in range.
    int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    int weekday = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + t.day) % 7;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d", kDays[weekday], t.day,
                  kMonths[month - 1], t.year, t.hour, t.minute, t.second);
    return text;
}

}  // namespace

// One connection of the tool, from the connection.xml request to the end of the transfer. Not in
// the unnamed namespace: CMainUnitSim names it as a friend.
class CSimSession {
  public:
    // Both sockets get a pointer to the same m_context, so when AnswerConnectionRequest later sets
    // the key and the mode, that reaches both without another SetCipher. The mode starts as
    // CipherNone because the tool's first request comes in plain.
    CSimSession(CMainUnitSim& sim, CTcpSocket& connection)
        : m_sim(sim),
          m_options(sim.m_options),
          m_faults(sim.m_options.faults),
          m_connection(connection),
          m_callback(*sim.m_ui, sim.m_clock) {
        m_context.cipher = m_options.cipher == SimCipherKind::Keystream
                               ? static_cast<CCipher*>(&m_keystream)
                               : static_cast<CCipher*>(&m_passThrough);
        m_context.mode = CipherNone;
        m_connection.SetCipher(&m_context);
        m_callback.SetCipher(&m_context);
        // No ARP helper for the connection back: the tool's address has just spoken to us.
        m_callback.SetHelperStarter({});
    }

    // m_callback holds a pointer to m_context but is declared before it, and members are destroyed
    // in reverse order. Closing the socket here ends its use while the context still exists.
    ~CSimSession() {
        if (m_haveKey) m_context.cipher->KeyDestroy(m_context.key);
        CloseSocket(m_callback);
    }

    // The steps that return false or nullopt have already called Fail, so Run just hands back
    // m_report. The no-callback fault waits on m_connection, as no other connection exists at that
    // point; stall-callback waits on m_callback.
    SimSessionReport Run() {
        if (!AnswerConnectionRequest()) return m_report;
        if (m_faults.noCallback) return StallUntilClosed(m_connection, "no-callback");
        if (!ConnectBack()) return m_report;
        if (m_faults.stallAfterCallback) return StallUntilClosed(m_callback, "stall-callback");
        std::optional<std::string> listBytes = FetchFromTool("file_list.xml", m_toolAddress);
        if (!listBytes) return m_report;
        std::optional<FileListDocument> list = ParseFileListDocument(*listBytes);
        if (!list) {
            Fail("file_list.xml is not a file list");
            return m_report;
        }
        m_report.transferType = list->transferType;
        m_sim.Log("transfer " + list->transferType + " of " + std::to_string(list->entries.size()) +
                  " files");
        // The transfer type is compared exactly, case included. Anything but these two words ends
        // the session as a failure.
        if (list->transferType == "UPLOAD") {
            Upload(*list);
        } else if (list->transferType == "DOWNLOAD") {
            ServeDownloads();
        } else {
            Fail("unknown UD-TYPE " + list->transferType);
        }
        return m_report;
    }

  private:
    // Without a faultFile the file faults hit every file. A name is compared without regard to
    // case.
    bool FaultApplies(std::string_view fileName) const {
        return m_faults.faultFile.empty() || EqualsNoCase(m_faults.faultFile, fileName);
    }

    // Each reason is logged, but the report keeps the first one, so a follow-up failure does not
    // hide what started it.
    void Fail(std::string reason) {
        m_sim.Log("session ends: " + reason);
        if (m_report.failure.empty()) m_report.failure = std::move(reason);
    }

    static void CloseSocket(CTcpSocket& socket) { socket.Close(); }

    // 1 a line, 0 the tool closed, -1 time-out or error.
    int ReadLine(CTcpSocket& socket, std::string& line) {
        // A fresh copy for each call, as the socket takes a pointer to it; each line starts with
        // the full waitSeconds.
        int timeout = m_options.waitSeconds;
        int n = socket.ReadLine(line, kLineCapacity, &timeout);
        if (n < 0) return -1;
        if (n == 0 && line.empty()) {
            // An empty line and a closed peer both give 0; a closed peer has no more data.
            return 0;
        }
        return 1;
    }

    void LogReceived(std::string_view line) { m_sim.Log("< " + MaskedForLog(line)); }

    // Logs a block line by line, so that MaskedForLog can judge each header by itself. For
    // "A\r\nB\r\n" it logs "A", moves to 3, logs "B" and moves to 6, the end, so the last line end
    // adds no empty entry.
    void LogSent(std::string_view text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            m_sim.Log("> " + MaskedForLog(text.substr(pos, end - pos)));
            pos = end + 2;
        }
    }

    // The sent count is two more than the text because SendLine adds a line end. A text that
    // already ends in "\r\n" thereby gets the empty line that closes a header block, which is how
    // the callers here use it.
    bool SendText(CTcpSocket& socket, std::string_view text) {
        LogSent(text);
        int sent = socket.SendLine(text);
        return sent == static_cast<int>(text.size()) + 2;
    }

    // Reads header lines up to the empty line. False when the tool went away or fell silent
    // before it.
    bool ReadHeaders(CTcpSocket& socket, std::vector<std::string>& lines) {
        for (;;) {
            std::string line;
            int timeout = m_options.waitSeconds;
            // Reads from the socket directly, because here a result of 0 is the normal end of the
            // block and not a reason to give up.
            int n = socket.ReadLine(line, kLineCapacity, &timeout);
            if (n < 0) return false;
            if (n == 0) return true;  // the empty line, or the tool closed after its headers
            LogReceived(line);
            lines.push_back(std::move(line));
        }
    }

    // Waits until the tool closes the connection (or the wait runs out, or Stop).
    void WaitForClose(CTcpSocket& socket) {
        // What the tool still sends is read and dropped, and each line that comes starts the wait
        // anew.
        std::string line;
        while (ReadLine(socket, line) > 0) {
        }
    }

    // Does nothing more until the tool gives up and closes the socket.
    SimSessionReport StallUntilClosed(CTcpSocket& socket, std::string_view fault) {
        // Fail comes after the wait, so the session is logged as ended once the waiting is over.
        // The report is returned so that Run can pass it straight on; AnswerConnectionRequest
        // ignores it, as m_report already holds the reason.
        m_sim.Log("fault " + std::string(fault) + ": waiting for the tool to give up");
        WaitForClose(socket);
        Fail(std::string(fault) + " (fault)");
        return m_report;
    }

    // Returns true only after a 2xx answer has gone out completely; otherwise the reason is
    // already in m_report. The refusals for a wrong path or a missing key are sent before the
    // cipher mode changes, so they go out in plain.
    bool AnswerConnectionRequest() {
        std::string requestLine;
        if (ReadLine(m_connection, requestLine) <= 0) {
            Fail("no request from the tool");
            return false;
        }
        LogReceived(requestLine);
        int method = MethodOther;
        std::string path;
        std::vector<std::string> headers;
        if (!ParseRequestLine(requestLine, method, path) || !ReadHeaders(m_connection, headers)) {
            Fail("unreadable connection request");
            return false;
        }
        CipherKeyArea keyArea{};
        bool haveKey = false;
        // The whole block is scanned, so if CryptoKey came twice, the last one would decide both
        // keyArea and haveKey.
        for (const std::string& line : headers) {
            std::string name;
            std::string value;
            if (SplitHeaderLine(line, name, value) && EqualsNoCase(name, "CryptoKey")) {
                haveKey = ParseCryptoKey(value, keyArea);
            }
        }
        // The path is compared in the form with a leading backslash, the same form ServeDownloads
        // strips.
        if (method != MethodGet || !EqualsNoCase(path, "\\connection.xml")) {
            SendText(m_connection, StatusLineText(404) + "\r\nContent-Length: 0\r\n");
            Fail("expected GET /connection.xml");
            return false;
        }
        if (!haveKey) {
            SendText(m_connection, StatusLineText(400) + "\r\nContent-Length: 0\r\n");
            Fail("connection request without a valid CryptoKey");
            return false;
        }
        // Everything after the connection request is enciphered, both ways.
        if (m_options.cipher == SimCipherKind::Keystream) {
            // The key has to be in the context before the mode is switched on below, because the
            // next send or receive on either socket may already use it. Pass-through needs no
            // import.
            m_context.key = m_keystream.KeyImport(keyArea);
        }
        m_haveKey = true;
        m_context.mode = CipherBoth;
        // The peer's address is where ConnectBack goes, and it is the host named in the file
        // requests unless a list entry gives its own.
        m_toolAddress = m_connection.PeerAddress();

        // The drop and stall faults act only on a valid request; a wrong path or a missing key is
        // still answered with 404 or 400 above.
        if (m_faults.dropConnection) {
            CloseSocket(m_connection);
            Fail("dropped the connection (fault)");
            return false;
        }
        if (m_faults.stall) {
            StallUntilClosed(m_connection, "stall");
            return false;
        }

        int status = m_faults.connectionStatus;
        std::string body;
        // Only a 2xx answer carries a document. With "busy" the body stays empty, and the 404 goes
        // out with "Content-Length: 0".
        if (StatusClass(status) == 2) {
            body = m_faults.badConnectionDocument
                       ? std::string("this is not an XML document\r\n")
                       : BuildConnectionDocument(m_options.firmwareVersion, m_options.deviceType,
                                                 m_options.password);
        }
        // With the bad-status-line fault a 200 goes out as "HTTP/1.1 200", with nothing after the
        // number.
        std::string head =
            m_faults.badStatusLine ? "HTTP/1.1 " + std::to_string(status) : StatusLineText(status);
        head += "\r\nServer: mainunit\r\nDate: " + HttpDate(m_sim.m_clock.Now()) +
                "\r\nConnection: Keep-Alive\r\nTitle: connection\r\n";
        // With the no-length fault the body is still sent in full; just the header that announces
        // its size is left out.
        if (!m_faults.connectionWithoutLength) {
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        LogSent(head);
        // The document contains the password, so the log gets a summary in place of the body.
        if (!body.empty()) {
            m_sim.Log("> (connection.xml: fw_ver " + Cp932ToUtf8Lossy(m_options.firmwareVersion) +
                      ", dev_type " + Cp932ToUtf8Lossy(m_options.deviceType) +
                      ", password not shown)");
        }
        // Header block and body in one send, so that the tool finds the whole body at once.
        std::string message = head + "\r\n" + body;
        int sent = m_connection.Send(message.data(), static_cast<int>(message.size()));
        if (sent != static_cast<int>(message.size())) {
            Fail("connection.xml answer not sent");
            return false;
        }
        // The session is over after such an answer, but it waits for the tool to close first, so
        // that the tool can read the answer on an open connection.
        if (StatusClass(status) != 2) {
            WaitForClose(m_connection);
            Fail("answered connection.xml with " + std::to_string(status));
            return false;
        }
        return true;
    }

    bool ConnectBack() {
        // The connection back leaves from the address the tool connected to, as a main unit's
        // does (several simulated units on 127.0.0.2, 127.0.0.3, ... each call back as
        // themselves); on the wildcard address the system chooses.
        const bool ownAddress = m_options.listenAddress != kAnyAddress;
        // The order matters: the local address must be bound before connecting, or the system
        // picks one. The chain stops at the first step that fails, and in that case nothing has
        // been registered yet.
        if (!m_callback.Create(kSocketTypeStream) ||
            (ownAddress && !m_callback.BindLocal(m_options.listenAddress)) ||
            !m_callback.Connect(m_toolAddress, m_options.callbackPort)) {
            Fail("cannot connect back to " + m_toolAddress + ":" +
                 std::to_string(m_options.callbackPort));
            return false;
        }
        // The handle is kept in m_registeredCallback so that UnregisterCallback can take back
        // exactly this registration.
        m_sim.RegisterSocket(m_callback.Handle());
        m_registeredCallback = m_callback.Handle();
        m_sim.Log("connected back to " + m_toolAddress + ":" +
                  std::to_string(m_options.callbackPort));
        return true;
    }

    // Reads a response of the tool: status line and headers. False when none came.
    bool ReadResponse(int& status, HttpHeaderRecord& record) {
        std::string statusLine;
        if (ReadLine(m_callback, statusLine) <= 0) return false;
        LogReceived(statusLine);
        std::vector<std::string> headers;
        if (!ParseStatusLine(statusLine, status) || !ReadHeaders(m_callback, headers)) {
            return false;
        }
        // FetchFromTool passes the same record for both answers, so it is cleared here; otherwise
        // a content length from the 401 could be taken for that of the authorised answer.
        record = HttpHeaderRecord{};
        for (const std::string& line : headers) ParseHeader(line, StageFiles, record);
        return true;
    }

    // Fetches one file from the tool: the request without credentials, which the tool answers
    // with 401, then the same request with Basic credentials (an empty user name and the
    // password). The body, or nullopt.
    std::optional<std::string> FetchFromTool(const std::string& fileName, const std::string& host) {
        std::string request = BuildFileRequest(fileName, host);
        if (!SendText(m_callback, request)) {
            Fail("request for " + fileName + " not sent");
            return std::nullopt;
        }
        int status = -1;
        HttpHeaderRecord record;
        if (!ReadResponse(status, record)) {
            Fail("no answer to the request for " + fileName);
            return std::nullopt;
        }
        // A tool that answers 200 at once is not asked again. Only the headers of the 401 are
        // read, so it must come without a body, or those bytes would be taken for the next status
        // line.
        if (status == 401) {
            // The header line is appended to the request as built, so that text must end in a line
            // end but not yet in the empty line; SendText adds that. For the password 1234 the
            // encoded text is ":1234", giving "Basic OjEyMzQ=".
            std::string authorised =
                request + "Authorization: Basic " + Base64Encode(":" + m_options.password) + "\r\n";
            if (!SendText(m_callback, authorised)) {
                Fail("authorised request for " + fileName + " not sent");
                return std::nullopt;
            }
            if (!ReadResponse(status, record)) {
                Fail("no answer to the authorised request for " + fileName);
                return std::nullopt;
            }
        }
        // The body is read by count, so a negative length is refused along with one above the
        // limit.
        if (status != 200 || record.contentLength < 0 || record.contentLength > kMaxBodyBytes) {
            Fail("the tool answered " + std::to_string(status) + " for " + fileName);
            return std::nullopt;
        }
        std::string body(static_cast<std::size_t>(record.contentLength), '\0');
        // An empty file is a valid result: nothing is received and an empty string is returned,
        // not nullopt.
        if (!body.empty()) {
            int received = m_callback.ReceiveAll(body.data(), static_cast<int>(body.size()),
                                                 m_options.waitSeconds);
            if (received != static_cast<int>(body.size())) {
                Fail("body of " + fileName + " incomplete");
                return std::nullopt;
            }
        }
        m_sim.Log("< (" + fileName + ": " + std::to_string(body.size()) + " bytes)");
        m_report.fetched.push_back(fileName);
        return body;
    }

    // The credential of a request: a Basic value decoded, a bare value taken as Base64 (the
    // tool sends its password that way). Accepted when it is the password, colons aside.
    bool CredentialAccepted(const std::string& value) const {
        std::string decoded;
        // "Basic OjEyMzQ=" decodes to ":1234" and the bare value "MTIzNA==" to "1234"; both match
        // the password 1234 once the colons are gone. Passwords read by ParseSimOptions are
        // digits, so leaving out colons cannot damage one.
        if (value.size() >= 6 && EqualsNoCase(value.substr(0, 6), "Basic ")) {
            std::string_view rest = std::string_view(value).substr(6);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            decoded = Base64Decode(rest);
        } else {
            decoded = Base64Decode(value);
        }
        std::string withoutColons;
        for (char c : decoded) {
            if (c != ':') withoutColons += c;
        }
        // An empty credential is refused even when the configured password is empty.
        return !withoutColons.empty() && withoutColons == m_options.password;
    }

    // The answer is noted in the report before it is sent, as for example "GET naisen.txt 401", so
    // the entry is there even if the send fails.
    bool SendStatus(int status, std::string_view what) {
        m_report.answers.push_back(std::string(what) + " " + std::to_string(status));
        return SendText(m_callback, StatusLineText(status) +
                                        "\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n");
    }

    // Answers requests one after another until the tool closes the connection. The checks run in a
    // fixed order: no credentials (401 or the file-status fault), wrong credentials (401), a
    // method other than GET (501), the auth-file-status fault, no such document (404), and then
    // the document itself.
    void ServeDownloads() {
        for (;;) {
            std::string requestLine;
            int n = ReadLine(m_callback, requestLine);
            // The tool closing the connection is the normal end of a download, so no failure is
            // recorded.
            if (n == 0) {
                m_sim.Log("the tool closed the connection");
                return;
            }
            if (n < 0) {
                // When the simulator is being stopped, the broken-off read is expected and is not
                // reported as a failure.
                if (!m_sim.Stopping()) Fail("no request from the tool");
                return;
            }
            LogReceived(requestLine);
            int method = MethodOther;
            std::string path;
            std::vector<std::string> headers;
            if (!ParseRequestLine(requestLine, method, path) || !ReadHeaders(m_callback, headers)) {
                Fail("unreadable request");
                return;
            }
            std::string authorization;
            bool haveAuthorization = false;
            for (const std::string& line : headers) {
                std::string name;
                std::string value;
                if (SplitHeaderLine(line, name, value) && EqualsNoCase(name, "Authorization")) {
                    authorization = value;
                    haveAuthorization = true;
                }
            }
            std::string fileName = path.starts_with('\\') ? path.substr(1) : path;
            std::string what = "GET " + fileName;
            if (!haveAuthorization) {
                int status =
                    m_faults.fileStatus != 0 && FaultApplies(fileName) ? m_faults.fileStatus : 401;
                if (!SendStatus(status, what)) return Fail("answer not sent");
                continue;
            }
            if (!CredentialAccepted(authorization)) {
                if (!SendStatus(401, what)) return Fail("answer not sent");
                continue;
            }
            if (method != MethodGet) {
                if (!SendStatus(501, what)) return Fail("answer not sent");
                continue;
            }
            if (m_faults.authorisedFileStatus != 0 && FaultApplies(fileName)) {
                if (!SendStatus(m_faults.authorisedFileStatus, what))
                    return Fail("answer not sent");
                continue;
            }
            std::optional<std::string> document;
            // The name is checked before it is joined to the data folder, so other names end as
            // 404 without a file access. The work file is read anew for each request, so a change
            // on disk shows in the next answer.
            if (IsDownloadFileName(fileName)) {
                std::optional<std::string> work = ReadWholeFile(m_options.dataFolder / fileName);
                if (work) document = BuildDownloadDocument(fileName, *work);
            }
            if (!document) {
                if (!SendStatus(404, what)) return Fail("answer not sent");
                continue;
            }
            if (!SendDocument(fileName, *document)) return;
        }
    }

    // Returns false when the session must end, with the reason already recorded. A cut takes
    // effect only if the count is below the document's size; otherwise the whole document goes out
    // and the session continues.
    bool SendDocument(const std::string& fileName, std::string& document) {
        std::string head = StatusLineText(200) + "\r\nConnection: Keep-Alive\r\n";
        bool noLength = m_faults.fileWithoutLength && FaultApplies(fileName);
        // The announced length is that of the whole document even when the body is cut: with
        // cut-body=10 and 300 bytes the header says 300 and 10 follow.
        if (!noLength) head += "Content-Length: " + std::to_string(document.size()) + "\r\n";
        m_report.answers.push_back("GET " + fileName + " 200");
        LogSent(head);
        std::size_t length = document.size();
        bool cut = m_faults.cutBodyAfter >= 0 && FaultApplies(fileName) &&
                   static_cast<std::size_t>(m_faults.cutBodyAfter) < length;
        if (cut) length = static_cast<std::size_t>(m_faults.cutBodyAfter);
        m_sim.Log("> (" + fileName + ": " + std::to_string(length) + " of " +
                  std::to_string(document.size()) + " bytes)");
        // Header block and body in one send, as every message goes out.
        std::string message = head + "\r\n" + document.substr(0, length);
        int sent = m_callback.Send(message.data(), static_cast<int>(message.size()));
        if (sent != static_cast<int>(message.size())) {
            Fail("answer for " + fileName + " not sent");
            return false;
        }
        // Returning false makes ServeDownloads return, after which RunSimSession closes the
        // callback socket, so the tool sees the connection end in mid-body. A cut file is not
        // listed in served.
        if (cut) {
            Fail("cut the body of " + fileName + " (fault)");
            return false;
        }
        m_report.served.push_back(fileName);
        return true;
    }

    // Fetches the files in list order over the one callback connection; an entry's address only
    // changes the host named in the request. A failed fetch ends the loop, while files stored
    // before it stay stored. A file that Store cannot use does not stop the ones after it.
    void Upload(const FileListDocument& list) {
        for (const FileListDocument::Entry& entry : list.entries) {
            std::string host = entry.address.empty() ? m_toolAddress : entry.address;
            std::optional<std::string> body = FetchFromTool(entry.fileName, host);
            if (!body) return;
            Store(entry.fileName, *body);
        }
        m_sim.Log("upload complete");
    }

    // The element text of an uploaded document, read the way the tool reads documents.
    static std::optional<std::string> UploadedElementText(std::string_view bytes,
                                                          std::string_view element) {
        // Gives nullopt when the bytes do not load as a document; Store reports that as a failure.
        CXmlDocument document;
        if (document.LoadFromBytes(bytes) != 1) return std::nullopt;
        return document.FirstElementText(element);
    }

    // Merges one uploaded file into a work file: naisen.txt into its own, the speed dial blocks
    // together into sys-tan.txt. Other names are logged and skipped without counting as a failure.
    void Store(const std::string& fileName, std::string_view body) {
        int blockStart = SpeedDialBlockStart(fileName);
        bool extension = EqualsNoCase(fileName, "naisen.txt");
        if (blockStart < 0 && !extension) {
            m_sim.Log("(" + fileName +
                      " not kept: the phone book only takes its blocks and "
                      "naisen.txt)");
            return;
        }
        std::optional<std::string> text =
            UploadedElementText(body, extension ? "naisen" : "systan");
        if (!text) {
            Fail(fileName + " is not a readable document");
            return;
        }
        std::filesystem::path target =
            m_options.dataFolder / (extension ? "naisen.txt" : "sys-tan.txt");
        // The table starts from what is already stored, so lines the upload does not touch are
        // kept. A work file that does not exist yet counts as empty.
        CWorkFileTable table(ReadWholeFile(target).value_or(std::string()));
        int taken = 0;
        bool storeOther = m_faults.storeOther && FaultApplies(fileName);
        for (const std::string& line : UploadedLines(*text)) {
            int number = LeadingNumber(line);
            bool inRange =
                extension ? number >= 0 : number >= blockStart && number < blockStart + 500;
            std::string kept = KeepFields(line, extension ? 4 : 7);
            if (inRange && storeOther) {
                kept = WithOtherName(kept);
                // Cleared after the first line in range, so just one line of the file gets the
                // other name.
                storeOther = false;
                m_sim.Log("fault store-other: " + fileName + " stored with another name");
            }
            if (inRange && table.Put(kept)) ++taken;
        }
        // The work file is written once, after the whole upload has been merged. If that fails,
        // the file is not listed in stored.
        if (!WriteWholeFile(target, table.Build(m_sim.m_clock.Now()))) {
            Fail("cannot store " + fileName);
            return;
        }
        m_sim.Log("stored " + std::to_string(taken) + " lines of " + fileName);
        m_report.stored.push_back(fileName);
    }

    CMainUnitSim& m_sim;
    // References into the simulator's own options, so the CMainUnitSim must outlive the session.
    const SimOptions& m_options;
    const SimFaults& m_faults;
    CTcpSocket& m_connection;
    CTcpSocket m_callback;
    // -1 means that nothing is registered.
    int m_registeredCallback = -1;
    CPassThroughCipher m_passThrough;
    CKeystreamCipher m_keystream;
    CipherContext m_context;
    bool m_haveKey = false;
    std::string m_toolAddress;
    SimSessionReport m_report;

  public:
    // The callback socket's registration ends before the socket closes.
    void UnregisterCallback() {
        // Once a socket is closed, the system may give its number to a new one, so unregistering
        // later could hit the wrong socket. The reset to -1 makes a second call skip this step.
        if (m_registeredCallback != -1) m_sim.UnregisterSocket(m_registeredCallback);
        m_registeredCallback = -1;
        CloseSocket(m_callback);
    }
};

// The tool's connection belongs to the caller, and apart from the drop fault the session leaves it
// open. The report is returned by value, so it outlasts the session.
SimSessionReport RunSimSession(CMainUnitSim& sim, CTcpSocket& connection) {
    CSimSession session(sim, connection);
    SimSessionReport report = session.Run();
    session.UnregisterCallback();
    return report;
}
