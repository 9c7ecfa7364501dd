/*
 * Runs one transfer with the main unit, download or upload, as a blocking sequence led by
 * RunTransfer. The tool connects, listens, fetches connection.xml and checks its facts, then takes
 * the connection back from the main unit and serves file_list.xml on it. The data files follow on
 * that accepted connection: ReceiveFile fetches them, or ServiceProcess serves them. The steps
 * share the sockets, the header record, the cipher context, the link stage and m_fileList, from
 * which finished files are removed. RunTransfer, ConnectDevice and ListenDevice return 0 for
 * success, whereas the exchange steps return 1.
 */
#include "link/main_unit_link.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "link/connection_document.h"
#include "phonebook/header_record.h"
#include "phonebook/transfer_documents.h"
#include "platform/file_bytes.h"
#include "platform/temp_file.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr int kLineCapacity = 1024;
constexpr int kListenBacklog = 2;
// Progress range posted while the length of the coming file is not yet known; the real length
// replaces it later.
constexpr long kUnboundedRange = 2147483647;

constexpr std::string_view kMsgSocketCreate = "ソケット作成失敗";
constexpr std::string_view kMsgConnect = "コネクト失敗";
constexpr std::string_view kMsgSendFailed = "送信が正常に終了しませんでした";
constexpr std::string_view kMsgTimeout = "主装置との接続がタイムアウトしました。";
constexpr std::string_view kMsgDeviceDataFailed = "主装置からの装置データの受信に失敗しました。";
constexpr std::string_view kMsgDeviceType = "主装置種別エラー発生";
constexpr std::string_view kMsgBusy = "主装置使用中です。";
constexpr std::string_view kMsgReceiveFailed = "データ受信に失敗しました。";
constexpr std::string_view kMsgFileCreate = "受信データファイルの作成に失敗しました。";
constexpr std::string_view kMsgFileLoad = "受信ファイルの読み込みに失敗しました。";
constexpr std::string_view kMsgVersion = "バージョンエラー発生";
constexpr std::string_view kMsgPassword = "パスワードエラーです。";

// Takes the error-code form of remove, so a file that is already gone or cannot be deleted does
// not throw. An empty path stands for a temporary file that was never made.
void RemoveFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

// The limit of a step made of several lines (a header block, a body read by lines), counted in
// real time from its start, as the socket's own waits are.
class CStepLimit {
  public:
    explicit CStepLimit(int seconds)
        : m_total(std::chrono::seconds(seconds)), m_start(std::chrono::steady_clock::now()) {}
    // The limit for the next line: its own seconds cut to what is left of the step. nullopt
    // once the step's time has run out. 0 or less means no limit, for the line and the step.
    std::optional<std::chrono::milliseconds> LineLimit(int lineSeconds) const {
        using std::chrono::milliseconds;
        // With a step of 30 s and lines of 10 s, a line that starts after 5 s gets 10 s, one that
        // starts after 25 s gets 5 s, and after 30 s there is no further line.
        milliseconds limit = std::chrono::seconds(lineSeconds);
        if (m_total.count() <= 0) return limit;
        milliseconds left = m_total - std::chrono::duration_cast<milliseconds>(
                                          std::chrono::steady_clock::now() - m_start);
        if (left.count() <= 0) return std::nullopt;
        // A line without a limit of its own still gets the rest of the step, so it cannot outlast
        // the block.
        if (limit.count() <= 0 || left < limit) limit = left;
        return limit;
    }

  private:
    std::chrono::milliseconds m_total;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

int DefaultListenPort() {
    const char* text = std::getenv("VORNEX_LISTEN_PORT");
    if (text == nullptr || *text == '\0') return kDefaultMainUnitPort;
    char* end = nullptr;
    long port = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 65535. "8080x" leaves end at the "x" and gives the
    // default port, as do "0" and "70000".
    if (*end != '\0' || port < 1 || port > 65535) return kDefaultMainUnitPort;
    return static_cast<int>(port);
}

CMainUnitLink::CMainUnitLink(UiPort& ui, Clock& clock)
    : m_ui(ui), m_clock(clock), m_cipher(m_passThrough), m_nListenPort(DefaultListenPort()) {}

CMainUnitLink::CMainUnitLink(UiPort& ui, Clock& clock, CCipher& cipher)
    : m_ui(ui), m_clock(clock), m_cipher(cipher), m_nListenPort(DefaultListenPort()) {}

CMainUnitLink::~CMainUnitLink() { EndOperation(); }

void CMainUnitLink::SetHost(std::string_view host, int port) {
    m_strHost.assign(host);
    m_nPort = port;
}

void CMainUnitLink::SetPassword(std::string_view password) { m_strPassword.assign(password); }

void CMainUnitLink::SetWorkFolder(std::string_view folder) {
    m_strWorkFolder.assign(folder);
    // One trailing separator is dropped, but a folder of a single character stays, so "/" keeps
    // its meaning as the root.
    if (m_strWorkFolder.size() > 1 &&
        (m_strWorkFolder.back() == '/' || m_strWorkFolder.back() == '\\')) {
        m_strWorkFolder.pop_back();
    }
}

std::filesystem::path CMainUnitLink::FolderPath() const {
    return m_strWorkFolder.empty() ? std::filesystem::path(".")
                                   : std::filesystem::path(m_strWorkFolder);
}

bool CMainUnitLink::AnySocketOpen() const {
    return (m_pClient && m_pClient->IsOpen()) || (m_pListen && m_pListen->IsOpen()) ||
           (m_pAccepted && m_pAccepted->IsOpen());
}

// Closes whatever a transfer left behind. RunTransfer leaves m_pClient and m_pListen in place on
// several of its ways out, so its callers run this afterwards. Repeating it does no harm, because
// resetting an empty pointer does nothing.
void CMainUnitLink::EndOperation() {
    m_pAccepted.reset();
    m_pClient.reset();
    m_pListen.reset();
    m_pRecord.reset();
}

int CMainUnitLink::ReadPhoneBook() {
    m_fileList = {"naisen.txt", "sys-tan.txt"};
    int result = RunTransfer(true);
    EndOperation();
    return result;
}

int CMainUnitLink::ReadCallHistory() {
    m_fileList = {"naityaklog.txt"};
    // Only the call history asks for the firmware check, which needs a major version of at least
    // 1.
    int result = RunTransfer(true, true);
    EndOperation();
    return result;
}

int CMainUnitLink::WritePhoneBook() {
    m_fileList = WriteSelectionFileList(g_bWriteSel);
    // Nothing selected ends here, before any connection is made. RunTransfer relies on a list that
    // is not empty, since it divides the progress range by the number of files.
    if (m_fileList.empty()) return -1;
    int result = RunTransfer(false);
    EndOperation();
    return result;
}

int CMainUnitLink::SplitSpeedDialFile() {
    std::filesystem::path folder = FolderPath();
    return BuildSpeedDialBlocks(folder / "sys-tan.txt", folder / SpeedDialBlockFileName(0));
}

void CMainUnitLink::ShowError(std::string_view text) {
    m_ui.MessageBox(m_owner, text, kErrorCaption, MessageStyle::Error);
}

void CMainUnitLink::Post(unsigned message, long argument) {
    PostToWindowByCaption(m_ui, kCommProgressCaption, message, argument);
}

void CMainUnitLink::PostStep(int start, int end, long range) {
    Post(WM_PRG_STARTPOS, start);
    Post(WM_PRG_ENDPOS, end);
    Post(WM_PRG_RANGE, range);
}

// Waits in slices so that the window's messages are handled meanwhile: 10 times 200 ms is 2 s.
// With 0 ms it only pumps messages.
void CMainUnitLink::PumpAndSleep(int times, int milliseconds) {
    for (int i = 0; i < times; ++i) {
        m_ui.PumpMessages(1);
        if (milliseconds > 0) m_clock.Sleep(std::chrono::milliseconds(milliseconds));
    }
}

// Runs at the start of a transfer and clears the .tmp files found in the scratch folder. A missing
// folder sets ec and the loop does not run. The .xml file of the authentication is not covered, so
// Authenticate removes it itself.
void CMainUnitLink::DeleteTempFiles() {
    std::error_code ec;
    std::filesystem::path folder = FolderPath() / "QXU_S";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() == ".tmp" && it->is_regular_file(ec)) RemoveFile(path);
    }
}

std::filesystem::path CMainUnitLink::NewTempFile(const std::string& suffix) {
    std::filesystem::path folder = FolderPath() / "QXU_S";
    std::error_code ec;
    // The result is not looked at, because the folder usually exists already. Callers take an
    // empty path as the sign that no file could be made.
    std::filesystem::create_directory(folder, ec);
    return CreateUniqueTempFile(folder, "", suffix);
}

// Needs the addresses that ConnectDevice stored: a download names the main unit's host, an upload
// the tool's own address. When no temporary file can be made, m_listFile is empty and
// ServiceProcess answers the request for the list with 404.
int CMainUnitLink::WriteFileList(bool download) {
    if (m_fileList.empty()) return 0;
    m_listFile = NewTempFile();
    if (m_listFile.empty()) return 0;
    std::string document =
        BuildFileListDocument(m_fileList, download, download ? m_strHost : m_strOwnAddress);
    return WriteScratchFile(m_listFile, document) ? 1 : 0;
}

// Drops every colon and compares the rest with the password from connection.xml. For the password
// "1234" both ":1234" and "1234:" match, while "user:1234" becomes "user1234" and fails.
// Authenticate must have run before.
int CMainUnitLink::CheckCredential(std::string_view credential) const {
    if (credential.empty()) return 0;
    std::string rest;
    for (char c : credential) {
        if (c != ':') rest += c;
    }
    return rest == m_strDevicePassword ? 1 : 0;
}

int CMainUnitLink::ConnectDevice() {
    if (!m_pClient) m_pClient = std::make_unique<CTcpSocket>(m_ui, m_clock);
    if (!m_pListen) m_pListen = std::make_unique<CTcpSocket>(m_ui, m_clock);
    // The socket gets the shared context by pointer. The key is still 0 here; RunTransfer sets it
    // before the first byte is sent, and Authenticate switches the mode around its request.
    m_pClient->SetCipher(&m_cipherContext);
    if (m_startHelper) m_pClient->SetHelperStarter(m_startHelper);
    if (m_pClient->Create(kSocketTypeStream) != 1) {
        ShowError(kMsgSocketCreate);
        m_pClient->Close();
        return -1;
    }
    if (m_pClient->Connect(m_strHost, m_nPort) != 1) {
        ShowError(kMsgConnect);
        m_pClient->Close();
        return -1;
    }
    // Both addresses are known only once connected. The own address goes into the file list of an
    // upload, the peer's address decides whose connection back is accepted.
    m_strOwnAddress = m_pClient->OwnAddress();
    m_strMainUnitAddress = m_pClient->PeerAddress();
    m_pClient->SetSendTimeout(m_timeouts.send);
    return 0;
}

// Runs before connection.xml is requested, so the port is already open when the main unit connects
// back. With a callback source no port is bound here; the source is told which address to expect
// and ServiceProcess takes the connection from it.
int CMainUnitLink::ListenDevice() {
    if (m_pCallbackSource != nullptr) {
        if (m_pCallbackSource->Expect(m_strMainUnitAddress) == 1) return 0;
        m_pClient->Close();
        return -1;
    }
    if (m_pListen->Create(kSocketTypeStream) != 1 ||
        m_pListen->BindListen({static_cast<std::uint16_t>(m_nListenPort), kListenBacklog}) != 1) {
        m_pClient->Close();
        m_pListen->Close();
        return -1;
    }
    return 0;
}

int CMainUnitLink::RunTransfer(bool download, bool checkFirmware) {
    m_owner = m_ui.FindWindow(kCommProgressCaption);
    DeleteTempFiles();
    m_cipherContext = CipherContext{&m_cipher, 0, CipherBoth};
    m_nLinkStage = StageAuthenticate;
    Post(WM_PRG_UPDATE, 0);

    if (ConnectDevice() != 0) return -1;
    WriteFileList(download);
    if (ListenDevice() != 0) return -1;

    // Created only after connecting and listening have succeeded, so the early returns above have
    // no key to destroy.
    m_cipherContext.key = m_cipher.KeyCreate(m_keyArea);
    // From here on the key is destroyed on every way out, exactly once, and its material
    // is not kept after the transfer.
    struct KeyGuard {
        CCipher& cipher;
        CipherKeyHandle key;
        CipherKeyArea& area;
        ~KeyGuard() {
            cipher.KeyDestroy(key);
            area.fill(0);
        }
    } keyGuard{m_cipher, m_cipherContext.key, m_keyArea};

    // Closes both sockets, which also stops the main unit from connecting back. The message is
    // empty after Authenticate, which shows messages of its own.
    auto failAuthentication = [this](std::string_view message) {
        if (!message.empty()) ShowError(message);
        m_pClient->Close();
        m_pListen->Close();
        m_pRecord.reset();
        return -1;
    };
    m_pRecord = std::make_unique<HttpHeaderRecord>();
    if (Authenticate() != 1) return failAuthentication({});
    // The checks run in the order type, firmware, password, and the first that fails decides the
    // message.
    if (m_strDeviceType != "QX/S" && m_strDeviceType != "QX-1.01") {
        return failAuthentication(kMsgDeviceType);
    }
    if (checkFirmware && FirmwareMajor(m_strFirmwareVersion) < 1) {
        return failAuthentication(kMsgVersion);
    }
    if (m_strPassword != m_strDevicePassword) return failAuthentication(kMsgPassword);
    m_pRecord.reset();

    m_nLinkStage = StageFileList;
    // The first ServiceProcess call waits for the connection and sets this flag; later calls go on
    // with the same socket.
    m_bAccepted = false;
    m_pAccepted = std::make_unique<CTcpSocket>(m_ui, m_clock);
    m_pAccepted->SetCipher(&m_cipherContext);
    m_pAccepted->SetSendTimeout(m_timeouts.send);
    Post(WM_PRG_UPDATE, 5);
    m_nFiles = static_cast<int>(m_fileList.size());
    // Two files give steps of 95 / 2 = 47: the first file runs from 5 to 52 and the second from 52
    // to 99. The final 100 covers what the division drops. Serving file_list.xml uses the first
    // file's range.
    m_nProgressStep = 95 / m_nFiles;
    m_nProgressPos = 5;
    m_nStepStart = 5;
    PostStep(5, 5 + m_nProgressStep, kUnboundedRange);
    // One more than the files, because the upload loop counts down before it serves. With two
    // files, 3 becomes 2 and 2 becomes 1, each followed by a request; at 0 the transfer is
    // complete.
    int remaining = m_nFiles + 1;

    m_pRecord = std::make_unique<HttpHeaderRecord>();
    // Serves file_list.xml in both directions of transfer, since it tells the main unit which
    // files are meant.
    if (ServiceProcess() != 1) {
        m_pRecord.reset();
        m_pAccepted.reset();
        return -1;
    }

    if (download) {
        m_pRecord.reset();
        m_nLinkStage = StageFiles;
        // From here the tool sends the requests on the connection that the main unit opened.
        // ReceiveFile removes the front name on success and any failure returns, so the loop ends.
        while (!m_fileList.empty()) {
            Post(WM_PRG_UPDATE, m_nProgressPos);
            PostStep(m_nProgressPos, m_nProgressPos + m_nProgressStep, kUnboundedRange);
            m_nStepStart = m_nProgressPos;
            m_nProgressPos += m_nProgressStep;
            m_ui.PumpMessages(1);
            m_pRecord = std::make_unique<HttpHeaderRecord>();
            if (ReceiveFile() != 1) {
                m_pRecord.reset();
                m_pAccepted.reset();
                return -1;
            }
            m_pRecord.reset();
        }
        Post(WM_PRG_UPDATE, 100);
        PumpAndSleep(10, 200);
        m_pAccepted.reset();
        return 0;
    }

    // Upload: the main unit fetches every listed file after file_list.xml.
    for (;;) {
        m_nLinkStage = StageFiles;
        Post(WM_PRG_UPDATE, m_nProgressPos);
        PostStep(m_nProgressPos, m_nProgressPos + m_nProgressStep, kUnboundedRange);
        m_nStepStart = m_nProgressPos;
        m_nProgressPos += m_nProgressStep;
        if (--remaining == 0) {
            Post(WM_PRG_UPDATE, 100);
            PumpAndSleep(10, 0);
            m_clock.Sleep(std::chrono::milliseconds(5000));
            m_pRecord.reset();
            m_pAccepted.reset();
            return 0;
        }
        // Every request starts with a fresh record. Credentials left from the previous one would
        // make ServiceProcess skip the 401 exchange.
        m_pRecord = std::make_unique<HttpHeaderRecord>();
        if (ServiceProcess() != 1) {
            m_pRecord.reset();
            m_pAccepted.reset();
            return -1;
        }
    }
}

// Reads up to the empty line that closes the block and stores the values in m_pRecord, which must
// exist. The stage set by RunTransfer decides which names are recognised; other lines are passed
// over.
CMainUnitLink::HeaderBlock CMainUnitLink::ReadHeaderLines(CTcpSocket& socket, int lineSeconds) {
    CStepLimit block(m_timeouts.headerBlock);
    std::string line;
    for (int count = 0;; ++count) {
        std::optional<std::chrono::milliseconds> limit = block.LineLimit(lineSeconds);
        if (!limit) return HeaderBlock::TimedOut;
        bool timedOut = false;
        int length = socket.ReadLineWithin(line, kLineCapacity, *limit, &timedOut);
        // Any result of 0 or less that is not a time-out counts as the end of the block.
        if (length <= 0) return timedOut ? HeaderBlock::TimedOut : HeaderBlock::Read;
        // Tested after the read, so a block of exactly kMaxHeaderLines lines still gets its
        // closing empty line; one more header line makes it too long.
        if (count == kMaxHeaderLines) return HeaderBlock::TooLong;
        ParseHeader(line, m_nLinkStage, *m_pRecord);
        if (WantsKeepAlive(*m_pRecord) && m_pClient && m_pClient->IsOpen()) {
            m_pClient->SetKeepAlive(1);
        }
    }
}

// Sends the key area, reads the answer and stores firmware version, device type and password for
// the checks in RunTransfer. Returns 1 only when the document could be parsed.
int CMainUnitLink::Authenticate() {
    m_connectionFile.clear();
    std::string request = BuildConnectionRequest(m_keyArea);
    // The request carries the key area itself, so the main unit could not decipher it yet. Only
    // sending is plain; the mode is put back at once so that later lines are enciphered.
    m_cipherContext.mode = CipherReceiveOnly;
    int sent = m_pClient->SendLine(request);
    m_cipherContext.mode = CipherBoth;
    // SendLine adds CR LF, hence the two extra bytes.
    if (sent != static_cast<int>(request.size()) + 2) {
        ShowError(kMsgSendFailed);
        return 0;
    }

    std::string line;
    // Passed by pointer because ReadLine reports through it: -1 afterwards is taken as an expired
    // wait, anything else as a failed one.
    int timeout = m_timeouts.connectionAnswerLine;
    if (m_pClient->ReadLine(line, kLineCapacity, &timeout) <= 0) {
        ShowError(timeout == -1 ? kMsgTimeout : kMsgDeviceDataFailed);
        return 0;
    }
    if (ParseStatusLine(line, m_nStatusCode) != 1) {
        ShowError(kMsgDeviceType);
        return 0;
    }
    switch (ReadHeaderLines(*m_pClient, m_timeouts.connectionAnswerLine)) {
        case HeaderBlock::TimedOut:
            ShowError(kMsgTimeout);
            return 0;
        case HeaderBlock::TooLong:
            ShowError(kMsgDeviceDataFailed);
            return 0;
        case HeaderBlock::Read:
            break;
    }
    if (StatusClass(m_nStatusCode) != 2) {
        m_pClient->Close();
        // A 404 for connection.xml is shown as a main unit in use, other codes outside 200 to 299
        // as a failed reception.
        ShowError(m_nStatusCode == 404 ? kMsgBusy : kMsgReceiveFailed);
        return 0;
    }

    m_connectionFile = NewTempFile(".xml");
    if (m_connectionFile.empty()) {
        ShowError(kMsgFileCreate);
        return 0;
    }
    std::string body;
    // An unreadable length is passed as -2 so that ReadBody refuses it. With -1 it would read by
    // lines as if no length had been sent.
    if (ReadBody(m_pRecord->contentLengthInvalid ? -2 : m_pRecord->contentLength, body) != 1 ||
        !WriteScratchFile(m_connectionFile, body)) {
        RemoveFile(m_connectionFile);
        return 0;
    }
    // The answer is parsed from memory; its file is the trace the design keeps meanwhile.
    CXmlDocument document;
    if (document.LoadFromBytes(body) != 1) {
        ShowError(kMsgFileLoad);
        RemoveFile(m_connectionFile);
        return 0;
    }
    ConnectionFacts facts = ReadConnectionFacts(document);
    if (facts.firmwareVersion) m_strFirmwareVersion = *facts.firmwareVersion;
    if (facts.deviceType) m_strDeviceType = *facts.deviceType;
    if (facts.password) m_strDevicePassword = *facts.password;
    RemoveFile(m_connectionFile);
    return 1;
}

// Takes the body in one of two ways, by its announced length or by lines, and returns 1 when it is
// complete. Both ways hold it to kMaxReceivedBody.
int CMainUnitLink::ReadBody(int contentLength, std::string& body) {
    body.clear();
    if (contentLength >= 0) {
        // The announced length is received whole (3 s per wait) and deciphered in one piece.
        if (contentLength > kMaxReceivedBody) return 0;
        // The extra byte keeps the buffer from being empty when the length is 0.
        std::vector<char> buffer(static_cast<std::size_t>(contentLength) + 1);
        int received =
            m_pClient->ReceiveAll(buffer.data(), contentLength, m_timeouts.connectionAnswerLine);
        if (received != contentLength) return 0;
        body.assign(buffer.data(), static_cast<std::size_t>(contentLength));
        return 1;
    }
    if (contentLength != -1) return 0;  // a length that could not be read
    // Without a length the body is read line by line: each line within its time-out, the
    // whole body within the header block's.
    CStepLimit bodyLimit(m_timeouts.headerBlock);
    std::string line;
    for (;;) {
        std::optional<std::chrono::milliseconds> limit =
            bodyLimit.LineLimit(m_timeouts.connectionAnswerLine);
        bool timedOut = !limit;
        int length =
            timedOut ? -1 : m_pClient->ReadLineWithin(line, kLineCapacity, *limit, &timedOut);
        // Without a length, an empty line or the end of the data completes the body; only a
        // time-out makes it fail.
        if (length <= 0) {
            if (timedOut) {
                ShowError(kMsgTimeout);
                return 0;
            }
            return 1;
        }
        body += line;
        if (body.size() > static_cast<std::size_t>(kMaxReceivedBody)) return 0;
        // The closing tag at the start of a line ends the body at once, so no further line is
        // waited for.
        if (line.compare(0, 7, "</root>") == 0) return 1;
    }
}

bool CMainUnitLink::ReadAnswerHeaders(CTcpSocket& socket) {
    HeaderBlock block = ReadHeaderLines(socket, m_timeouts.untimedLine);
    if (block == HeaderBlock::TimedOut) ShowError(kMsgTimeout);
    return block == HeaderBlock::Read;
}

// Fetches the front file of m_fileList in two rounds on the accepted connection: a plain request,
// normally answered with 401, then the same request with the device password. The body of the
// second answer is converted into the work file. On 0 the name stays in the list and RunTransfer
// ends the download.
int CMainUnitLink::ReceiveFile() {
    CTcpSocket& socket = *m_pAccepted;
    m_strCurrentFile = m_fileList.front();

    std::string request = BuildFileRequest(m_strCurrentFile, m_strHost);
    if (socket.SendLine(request) != static_cast<int>(request.size()) + 2) {
        ShowError(kMsgSendFailed);
        return 0;
    }
    std::string line;
    int timeout = m_timeouts.firstFileStatus;
    if (socket.ReadLine(line, kLineCapacity, &timeout) <= 0) {
        if (timeout == -1) ShowError(kMsgTimeout);
        return 0;
    }
    if (ParseStatusLine(line, m_nStatusCode) != 1) return 0;
    if (!ReadAnswerHeaders(socket)) return 0;
    // A 401 is the expected answer to the request without credentials; a 2xx also leads on to the
    // second round.
    if (StatusClass(m_nStatusCode) != 2 && m_nStatusCode != 401) {
        socket.Close();
        return 0;
    }
    m_clock.Sleep(std::chrono::milliseconds(3000));

    // The record is emptied after this request, so a Content-Length from the first answer cannot
    // be taken for the second.
    request = BuildAuthorisedFileRequest(m_strCurrentFile, m_strHost, m_strDevicePassword);
    if (socket.SendLine(request) != static_cast<int>(request.size()) + 2) {
        ShowError(kMsgSendFailed);
        return 0;
    }
    *m_pRecord = HttpHeaderRecord{};
    timeout = m_timeouts.authorisedFileStatus;
    if (socket.ReadLine(line, kLineCapacity, &timeout) <= 0) {
        if (timeout == -1) ShowError(kMsgTimeout);
        return 0;
    }
    if (ParseStatusLine(line, m_nStatusCode) != 1) return 0;
    if (!ReadAnswerHeaders(socket)) return 0;
    if (StatusClass(m_nStatusCode) != 2) {
        socket.Close();
        return 0;
    }
    // A body the tool cannot take whole ends the download; the work file stays as it was.
    int length = m_pRecord->contentLength;
    // A missing length is -1 and fails here too, unlike in ReadBody, which can read by lines.
    if (m_pRecord->contentLengthInvalid || length < 0 || length > kMaxReceivedBody) return 0;

    m_transferFile = NewTempFile();
    if (m_transferFile.empty()) return 0;
    // Ten seconds pass before the body is read, in slices of one second with messages handled in
    // between.
    PumpAndSleep(10, 1000);
    PostStep(m_nStepStart, m_nStepStart + m_nProgressStep, length);
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    int received = socket.ReceiveBulk(buffer.data(), length, m_timeouts.fileBody, 1);
    if (received != length) return 0;
    // The received document is a scratch file (removed with the others when the transfer ends)
    // and is parsed from memory; only the work file made from it is kept, and made durable.
    const std::string_view bytes(buffer.data(), buffer.size() - 1);
    if (!WriteScratchFile(m_transferFile, bytes)) return 0;

    CXmlDocument document;
    if (document.LoadFromBytes(bytes) != 1) return 0;
    std::string work = FormatFileHeaderRecord(m_clock.Now(), g_HeaderAnnotation);
    // The file name selects the conversion. A name that matches none of the three would leave a
    // work file with just the header record.
    if (m_strCurrentFile == "sys-tan.txt") {
        ConvertSpeedDialElement(document, work, 0);
    } else if (m_strCurrentFile == "naisen.txt") {
        ConvertExtensionElement(document, work, 0);
    } else if (m_strCurrentFile == "naityaklog.txt") {
        ConvertCallHistoryElement(document, work, 0);
    }
    if (!WriteWholeFile(FolderPath() / m_strCurrentFile, work)) return 0;
    // The name is removed only after the work file has been written; the next call then finds the
    // following file at the front.
    m_fileList.erase(m_fileList.begin());
    return 1;
}

// Takes the length from the shared record, so for a 200 the caller must first replace the
// request's own value with the length of the body.
int CMainUnitLink::SendResponse(int statusCode, CTcpSocket& socket) {
    std::string text = BuildResponse(statusCode, m_pRecord->contentLength);
    return socket.SendLine(text) == static_cast<int>(text.size()) + 2 ? 1 : 0;
}

// Returns 0 whatever the send gave, so that callers can refuse a request and report failure in one
// statement.
int CMainUnitLink::SendError(int statusCode) {
    m_pRecord->contentLength = -1;
    SendResponse(statusCode, *m_pAccepted);
    return 0;
}

int CMainUnitLink::ReadRequest() {
    std::string line;
    int timeout = m_timeouts.untimedLine;
    if (m_pAccepted->ReadLine(line, kLineCapacity, &timeout) <= 0) return 0;
    if (ParseRequestLine(line, m_nMethodCode, m_strRequestPath) != 1) return 0;
    return ReadHeaderLines(*m_pAccepted, m_timeouts.untimedLine) == HeaderBlock::Read ? 1 : 0;
}

// Answers one file request of the main unit, from accepting the connection when needed to sending
// the body. RunTransfer calls it once for file_list.xml and, in an upload, once more for each
// file. Refusals after the credential check send a status and return 0, which ends the transfer.
int CMainUnitLink::ServiceProcess() {
    if (!m_bAccepted) {
        // Only the main unit the tool connected to may connect back; anyone else is turned
        // away without stopping the wait.
        const int accepted =
            m_pCallbackSource != nullptr
                ? m_pCallbackSource->Take(*m_pAccepted, m_timeouts.acceptConnection)
                : m_pListen->AcceptWaitFrom(*m_pAccepted, m_strMainUnitAddress,
                                            m_timeouts.acceptConnection);
        if (accepted != 1) return 0;
        m_bAccepted = true;
    }
    if (ReadRequest() != 1) return 0;
    // The main unit asks first without credentials and repeats the request with them. A first
    // request that already carries credentials is served at once.
    if (m_pRecord->authorization.empty()) {
        // The 0 from SendError is ignored here, because this 401 only asks for the request to be
        // repeated.
        SendError(401);
        *m_pRecord = HttpHeaderRecord{};
        if (ReadRequest() != 1) return 0;
    }
    if (CheckCredential(m_pRecord->authorization) != 1) return SendError(401);
    if (m_nMethodCode != MethodGet) return SendError(501);

    // ParseRequestLine gives "\naisen.txt", and dropping the first character leaves "naisen.txt".
    // The test for an empty path is needed because substr(1) throws on an empty string.
    std::string requested = m_strRequestPath.empty() ? std::string() : m_strRequestPath.substr(1);
    std::optional<std::string> name = ServedFileName(requested);
    if (!name) return SendError(404);
    bool isList = *name == "file_list.xml";
    std::filesystem::path toSend = isList ? m_listFile : FolderPath() / *name;
    std::error_code ec;
    if (toSend.empty() || !std::filesystem::is_regular_file(toSend, ec)) return SendError(404);
    // While the list is awaited nothing but file_list.xml is served. In StageFiles any name that
    // ServedFileName accepts will do, and every other stage refuses.
    if (m_nLinkStage == StageFileList ? !isList : m_nLinkStage != StageFiles) {
        return SendError(403);
    }

    // The file is read once; the extension document made from the work file is sent from
    // memory, its scratch copy written beside the other temporary files.
    std::optional<std::string> content = ReadWholeFile(toSend);
    if (!isList) {
        if (!content) return SendError(403);
        m_transferFile = NewTempFile();
        if (m_transferFile.empty()) return SendError(403);
        // Only the extension file is turned into a document before sending; the other files go out
        // as they are stored.
        if (*name == "naisen.txt") {
            content = BuildExtensionDocumentBytes(*content);
            if (!WriteScratchFile(m_transferFile, *content)) return SendError(403);
        }
    }
    // Lengths are passed on as int, so larger content is refused before the cast. This also
    // catches a file list that could not be read.
    if (!content || content->size() > static_cast<std::size_t>(INT_MAX)) return SendError(403);
    // Taken after the conversion, so that Content-Length matches the bytes that are really sent.
    int length = static_cast<int>(content->size());
    if (m_nLinkStage == StageFiles) PostStep(m_nStepStart, m_nStepStart + m_nProgressStep, length);

    m_clock.Sleep(std::chrono::milliseconds(3000));
    m_pRecord->contentLength = length;
    if (SendResponse(200, *m_pAccepted) != 1) return 0;
    // Between the response header and the body lie 30 times 250 ms, or 7.5 s; the wait after the
    // body is 6 s.
    PumpAndSleep(30, 250);
    if (m_pAccepted->SendBulk(content->data(), length, 1) != length) return 0;
    for (auto it = m_fileList.begin(); it != m_fileList.end(); ++it) {
        if (*it == *name) {
            m_fileList.erase(it);
            // The loop must stop here, since erasing makes the iterator invalid.
            break;
        }
    }
    PumpAndSleep(30, 200);
    return 1;
}
