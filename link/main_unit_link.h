// CMainUnitLink: the tool's partner of the main unit. One object lives for the whole run; it
// keeps the main unit's host and port, the user's password and the work folder between
// operations, and runs one transfer per operation, synchronously on the calling thread.
//
//   CMainUnitLink link(ui, clock);
//   link.SetHost("192.168.1.10", 9000);
//   link.SetWorkFolder(startFolder);
//   link.SetPassword("1234");
//   if (link.ReadPhoneBook() != 0) ...;   // naisen.txt and sys-tan.txt in the work folder
//
// A transfer: connect to the main unit and fetch connection.xml (the tool's key material goes
// out in that one plain request, everything after it passes the cipher); check device type,
// firmware and password; listen for the main unit's connection back, serve it file_list.xml,
// then either request each listed file on that connection (download) or let the main unit
// fetch each listed file (upload). Errors are shown through the UiPort with caption "エラー",
// owned by the progress window "データ通信実行中", which also receives the progress messages.
// Every deliberate pause goes through the Clock. Outside an operation no socket is open.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/callback_source.h"
#include "link/cipher.h"
#include "link/file_list.h"
#include "link/http_message.h"
#include "link/tcp_socket.h"
#include "platform/clock.h"
#include "platform/ui_port.h"

// Waits of a transfer, in seconds. The defaults are the tool's; tests shorten them. Each limit
// holds for its step as a whole (a line, a header block, a body, a send), so that a peer that
// trickles bytes cannot hold the tool: no step waits for the peer longer than its limit.
struct LinkTimeouts {
    int connectionAnswerLine = 3;    // each line of the connection.xml answer, and its body
    int firstFileStatus = 60;        // status line of the answer to a file request
    int authorisedFileStatus = 200;  // status line of the answer to the authorised request
    int fileBody = 200;              // a file body
    int untimedLine = 60;            // a request line the main unit sends
    int headerBlock = 60;            // all header lines of one message (and a body read by lines)
    int send = 60;                   // each message or body the tool sends
    int acceptConnection = 30;       // the main unit's connection back
};

// Most header lines one message may carry; more end the exchange.
constexpr int kMaxHeaderLines = 100;

// Largest file body the tool accepts from the main unit.
constexpr int kMaxReceivedBody = 64 * 1024 * 1024;
constexpr int kDefaultMainUnitPort = 9000;

// The port the tool listens on for the main unit: VORNEX_LISTEN_PORT when it holds a port
// number (1-65535), else 9000.
int DefaultListenPort();

class CMainUnitLink {
  public:
    // With the pass-through cipher.
    CMainUnitLink(UiPort& ui, Clock& clock);
    // With another cipher; it must outlive the link.
    CMainUnitLink(UiPort& ui, Clock& clock, CCipher& cipher);
    virtual ~CMainUnitLink();
    CMainUnitLink(const CMainUnitLink&) = delete;
    CMainUnitLink& operator=(const CMainUnitLink&) = delete;

    void SetHost(std::string_view host, int port);
    void SetPassword(std::string_view password);
    // The folder of the work files; one trailing separator is removed.
    void SetWorkFolder(std::string_view folder);

    // Downloads naisen.txt and sys-tan.txt into the work folder. 0 on success, -1 on failure.
    int ReadPhoneBook();
    // Downloads naityaklog.txt (main units with firmware 1 or later). 0 / -1.
    int ReadCallHistory();
    // Lets the main unit fetch the blocks and the extension document g_bWriteSel selects.
    // 0 / -1 (-1 at once when nothing is selected).
    int WritePhoneBook();
    // Splits the work file sys-tan.txt into sys-tan0000.txt ... sys-tan9500.txt. 1 when every
    // block file was written, 0 when sys-tan.txt cannot be read or a block cannot be written.
    int SplitSpeedDialFile();

    // The port the tool listens on (DefaultListenPort unless set).
    void SetListenPort(int port) { m_nListenPort = port; }
    int ListenPort() const { return m_nListenPort; }
    void SetTimeouts(const LinkTimeouts& timeouts) { m_timeouts = timeouts; }
    // Takes the main unit's connection back from the source instead of listening on the listen
    // port (nullptr: listen, the default). The source must outlive the link's operations.
    void SetCallbackSource(CCallbackSource* source) { m_pCallbackSource = source; }
    // How the ARP deletion before a connect is started (tests record it instead).
    void SetHelperStarter(HelperStarter starter) { m_startHelper = std::move(starter); }

    const std::string& Host() const { return m_strHost; }
    int Port() const { return m_nPort; }
    const std::string& WorkFolder() const { return m_strWorkFolder; }
    const std::string& FirmwareVersion() const { return m_strFirmwareVersion; }
    const std::string& DeviceType() const { return m_strDeviceType; }
    const std::string& DevicePassword() const { return m_strDevicePassword; }
    const std::string& OwnAddressText() const { return m_strOwnAddress; }
    LinkStage Stage() const { return m_nLinkStage; }
    // True while any socket of the link is open (never outside an operation).
    bool AnySocketOpen() const;

    // 1 when the credential, with every ":" removed, is the main unit's password.
    int CheckCredential(std::string_view credential) const;

  private:
    int RunTransfer(bool download, bool checkFirmware = false);
    int ConnectDevice();
    int ListenDevice();
    int Authenticate();
    int ReadBody(int contentLength, std::string& body);
    int ReceiveFile();
    int ServiceProcess();
    int WriteFileList(bool download);
    std::filesystem::path NewTempFile(const std::string& suffix = ".tmp");
    void DeleteTempFiles();
    void EndOperation();

    enum class HeaderBlock { Read, TimedOut, TooLong };
    // Header lines of a message into the current record until the empty line, a close or an
    // error. Each line must come within lineSeconds and the block within headerBlock seconds;
    // more than kMaxHeaderLines lines are refused.
    HeaderBlock ReadHeaderLines(CTcpSocket& socket, int lineSeconds);
    // The header block of a file answer; a time-out shows its message. True when read.
    bool ReadAnswerHeaders(CTcpSocket& socket);
    // Request line and header lines from the main unit. 1 read, 0 failed.
    int ReadRequest();
    int SendResponse(int statusCode, CTcpSocket& socket);
    int SendError(int statusCode);
    void ShowError(std::string_view text);
    void Post(unsigned message, long argument);
    void PostStep(int start, int end, long range);
    void PumpAndSleep(int times, int milliseconds);
    std::filesystem::path FolderPath() const;

    UiPort& m_ui;
    Clock& m_clock;
    CPassThroughCipher m_passThrough;
    CCipher& m_cipher;
    HelperStarter m_startHelper;

    std::unique_ptr<CTcpSocket> m_pClient;
    std::unique_ptr<CTcpSocket> m_pListen;
    std::unique_ptr<CTcpSocket> m_pAccepted;
    LinkStage m_nLinkStage = StageNone;
    int m_nMethodCode = 0;
    int m_nStatusCode = 0;
    std::string m_strWorkFolder;
    std::string m_strPassword;
    std::string m_strRequestPath;
    std::string m_strOwnAddress;
    std::string m_strHost = "localhost";
    std::string m_strMainUnitAddress;  // the address connected to; only it may connect back
    int m_nPort = kDefaultMainUnitPort;
    int m_nListenPort;
    std::filesystem::path m_connectionFile;  // path slot 1
    std::filesystem::path m_listFile;        // path slot 2
    std::filesystem::path m_transferFile;    // path slot 3
    std::unique_ptr<HttpHeaderRecord> m_pRecord;
    std::string m_strFirmwareVersion;
    std::string m_strDeviceType;
    std::string m_strDevicePassword;
    std::vector<std::string> m_fileList;
    int m_nFiles = 0;
    std::string m_strCurrentFile;
    int m_nProgressPos = 0;
    int m_nProgressStep = 0;
    int m_nStepStart = 0;
    bool m_bAccepted = false;
    WindowHandle m_owner = 0;
    CipherKeyArea m_keyArea{};
    CipherContext m_cipherContext;
    LinkTimeouts m_timeouts;
    CCallbackSource* m_pCallbackSource = nullptr;
};
