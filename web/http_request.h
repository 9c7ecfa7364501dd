// The browser's request as the editor's server reads it: the request line, its target and the
// header lines. Everything here takes bytes, never sockets, so it is table-tested.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Request methods (CEasyHttpWorker's method code).
constexpr int kHttpOther = 0;
constexpr int kHttpGet = 1;
constexpr int kHttpPost = 2;
constexpr int kHttpHead = 3;

constexpr std::size_t kMaxRequestPath = 259;  // longest decoded request path served

// 1 for a line beginning with "GET", 2 "POST", 3 "HEAD", otherwise 0.
int RequestMethod(std::string_view requestLine);

struct RequestTarget {
    // URL-decoded, every '/' turned into '\\' ("\\hoshu\\16tansyuku_01m.js").
    std::string path;
    // The same with the slashes kept: the file below the document root.
    std::string filePath;
    // The text after the first '?', undecoded; empty when there is none.
    std::string query;
    // A parent-folder segment (".."), a NUL byte or a path longer than kMaxRequestPath: answered
    // 404 without looking for, producing or touching any file.
    bool refused = false;
};

// The target is the text between the first and the last blank of the request line. False for a
// line without a blank (the connection is then closed without an answer).
bool ParseRequestTarget(std::string_view requestLine, RequestTarget& target);

// The header values the server keeps, names compared without regard to case.
struct RequestHeaders {
    std::string date, pragma, accept, acceptCharset, acceptEncoding, acceptLanguage, host,
        userAgent, contentEncoding, contentLengthText, contentType, origin, fetchSite, referer;
    bool hasContentLength = false;
    int contentLength = 0;
    // Not a decimal number of at most nine digits, or two Content-Length lines that differ.
    bool contentLengthInvalid = false;
    bool contentTypeConflict = false;  // two Content-Type lines that differ

    // For the checks that keep other computers and other web pages out.
    bool hasOrigin = false, hasFetchSite = false, hasReferer = false;
    int hostLines = 0;
    bool accessConflict = false;  // two Host, Origin, Sec-Fetch-Site or Referer lines that differ

    std::array<int, 14> lines{};  // lines seen of each kept name
};

// Stores a header line "Name: value" when the name is one of Date, Pragma, Accept,
// Accept-Charset, Accept-Encoding, Accept-Language, Host, User-Agent, Content-Encoding,
// Content-Length, Content-Type, Origin, Sec-Fetch-Site or Referer, in any case; the value is the
// text after the first ':' without surrounding white space. A later line of the same name replaces
// the earlier value; one that differs from it is marked (see above). Other lines are ignored.
void ParseHeaderLine(std::string_view line, RequestHeaders& headers);
