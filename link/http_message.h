// The HTTP dialect spoken with the main unit: building requests and responses, and parsing
// request lines, status lines and header lines. Everything here takes and gives bytes, never
// sockets, so both sides of the exchange (the tool and a simulated main unit) can use it.
//
// Built texts end with the CR LF of their last line and have no empty line: they are sent with
// CTcpSocket::SendLine, whose own CR LF closes the header block.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "link/cipher.h"
#include "platform/hex_digit.h"

// Which part of a transfer is running; it selects the header names that are recognised.
enum LinkStage : int {
    StageNone = 0,          // before the first transfer
    StageAuthenticate = 1,  // the connection.xml exchange on the tool's own connection
    StageFileList = 2,      // waiting for the main unit and serving file_list.xml
    StageFiles = 3,         // the data files
};

// MethodCode values of ParseRequestLine.
constexpr int MethodOther = 0;
constexpr int MethodGet = 1;
constexpr int MethodPost = 2;
constexpr int MethodHead = 3;

// The header values of one message. Text fields hold the values with blanks trimmed;
// authorization holds the decoded Basic credential (or the raw value of another scheme).
struct HttpHeaderRecord {
    std::string date;
    std::string title;
    std::string connection;
    std::string authorization;
    std::string acceptEncoding;
    std::string host;
    std::string server;
    std::string contentLengthText;
    int contentLength = -1;  // -1: none
    // A Content-Length value that is not a decimal number of at most nine digits.
    bool contentLengthInvalid = false;
};

constexpr std::size_t kMaxContentLengthDigits = 9;

// "GET /connection.xml HTTP/1.1" and the key area as 128 upper-case hexadecimal digits in a
// CryptoKey header. This request is the only one that goes out plain.
std::string BuildConnectionRequest(const CipherKeyArea& keyArea);
// "GET /<file name> HTTP/1.1" and "Host: <host>".
std::string BuildFileRequest(std::string_view fileName, std::string_view host);
// As BuildFileRequest plus "Authorization: <Base64 of the password>" (no scheme word).
std::string BuildAuthorisedFileRequest(std::string_view fileName, std::string_view host,
                                       std::string_view password);

// The reason text with its code ("404 Not Found"); unknown codes give
// "500 Internal Server Error".
std::string_view StatusReasonText(int statusCode);
// The same text; nullopt for a code the table does not hold (the editor's server has a default
// of its own).
std::optional<std::string_view> KnownStatusText(int statusCode);

// Text rules of HTTP shared with the editor's own server (HexDigitValue: platform/hex_digit.h).
// '+' becomes a space and '%' with two hexadecimal digits (either case) that byte; every other
// byte, also a '%' without two digits after it, stays as it is.
std::string UrlDecode(std::string_view text);
// The value of a Content-Length text; false unless it is 1 to 9 decimal digits.
bool ParseContentLength(std::string_view text, int& value);
// The tool's response: status line, Accept-Encoding, Connection and Content-Length. A 200 carries
// the given length (no digits when negative); every other status the fixed length 0.
std::string BuildResponse(int statusCode, int contentLength);

// Parses "METHOD /path HTTP/1.1". Sets methodCode (MethodGet, MethodPost, MethodHead or
// MethodOther) and requestPath: the URL-decoded path up to any "?", with every "/" turned into
// a backslash ("\\file_list.xml"). 1 on success, 0 when the line is too short or has no blank
// after the path.
int ParseRequestLine(std::string_view line, int& methodCode, std::string& requestPath);

// Parses "HTTP/1.1 200 OK". statusCode is -1 unless the line has a code between two blanks.
// 1 on success, 0 otherwise.
int ParseStatusLine(std::string_view line, int& statusCode);

// 1 to 5 for the hundreds of the code (100-599), -1 outside.
int StatusClass(int statusCode);

// Splits "Name : value" at the first colon (which must not be the first character). The name
// loses trailing blanks, the value blanks at both ends. False when there is no such colon.
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value);

// Stores a header line in the record when its name is one the stage knows: "Server", "Date",
// "Connection", "Content-Length", "Title" in StageAuthenticate; "Authorization", "Host",
// "Accept-Encoding", "Connection", "Content-Length" in StageFileList and StageFiles (names
// compared without regard to case). Returns 0 when stored, 1 when not recognised, and -1 for an
// Authorization value in a scheme other than Basic (stored undecoded).
int ParseHeader(std::string_view line, LinkStage stage, HttpHeaderRecord& record);

// True when the record's Connection value is "Keep-Alive" (any case).
bool WantsKeepAlive(const HttpHeaderRecord& record);

// The key area from the 128 hexadecimal digits of a CryptoKey header (either case). False when
// the text is not exactly that.
bool ParseCryptoKey(std::string_view hexDigits, CipherKeyArea& keyArea);

// Case-insensitive comparison of ASCII texts.
bool EqualsNoCase(std::string_view a, std::string_view b);
