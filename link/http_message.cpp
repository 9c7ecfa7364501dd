/*
 * Builds and parses the text of the HTTP exchange with the main unit; nothing here touches a
 * socket. Requests and responses are composed as a first line plus header lines, without the empty
 * line that closes an HTTP header block, so more header lines can still be appended. Incoming text
 * is handled one line at a time: a request or status line first, then each header line into a
 * record whose accepted fields depend on the stage of the transfer. Names are compared without
 * regard to ASCII case.
 */
#include "link/http_message.h"

#include <array>
#include <cstdio>
#include <utility>

#include "link/base64.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::string BuildConnectionRequest(const CipherKeyArea& keyArea) {
    std::string text = "GET /connection.xml HTTP/1.1\r\nCryptoKey: ";
    // Two digits and the terminator that snprintf writes. The 64 key bytes become 128 digits, the
    // exact length ParseCryptoKey asks for.
    char digits[3];
    for (unsigned char byte : keyArea) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    text += "\r\n";
    return text;
}

std::string BuildFileRequest(std::string_view fileName, std::string_view host) {
    std::string text = "GET /";
    text += fileName;
    text += " HTTP/1.1\r\nHost: ";
    text += host;
    text += "\r\n";
    return text;
}

std::string BuildAuthorisedFileRequest(std::string_view fileName, std::string_view host,
                                       std::string_view password) {
    std::string text = BuildFileRequest(fileName, host);
    text += "Authorization: ";
    // The encoded text contains no line breaks, so the password stays within one header line.
    text += Base64Encode(password);
    text += "\r\n";
    return text;
}

std::optional<std::string_view> KnownStatusText(int statusCode) {
    // Static storage, and the texts are literals, so the returned views remain valid after the
    // call.
    static constexpr std::array<std::pair<int, std::string_view>, 17> kTexts = {{
        {200, "200 OK"},
        {201, "201 Created"},
        {202, "202 Accepted"},
        {204, "204 No Content"},
        {300, "300 Multiple Choices"},
        {301, "301 Moved Permanently"},
        {302, "302 Moved Temporarily"},
        {304, "304 Not Modified"},
        {400, "400 Bad Request"},
        {401, "401 Unauthorized"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {408, "408 Request Time-out"},
        {500, "500 Internal Server Error"},
        {501, "501 Not Implemented"},
        {502, "502 Bad Gateway"},
        {503, "503 Service Unavailable"},
    }};
    for (const auto& [code, text] : kTexts) {
        if (code == statusCode) return text;
    }
    return std::nullopt;
}

std::string_view StatusReasonText(int statusCode) {
    // A code without a table entry, such as 418, is reported with the text for 500.
    return KnownStatusText(statusCode).value_or("500 Internal Server Error");
}

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass, so decoded output is not decoded again: "%2541" gives "%41". The bounds test comes
    // before the two digits are read, and a "%4" at the end of the text stays as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
                   HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            // Also a "%" without two hexadecimal digits after it: kept as it is.
            out += c;
        }
    }
    return out;
}

bool ParseContentLength(std::string_view text, int& value) {
    // The loop has no overflow test of its own; this digit limit is what bounds the result. Ten
    // digits could already exceed a 32-bit int. The caller's value is written only on success.
    if (text.empty() || text.size() > kMaxContentLengthDigits) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

std::string BuildResponse(int statusCode, int contentLength) {
    std::string text = "HTTP/1.1 ";
    text += StatusReasonText(statusCode);
    text += "\r\nAccept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: ";
    // Every status but 200 announces an empty body, whatever length was passed. For 200, a
    // negative length leaves the header's value blank.
    if (statusCode != 200) {
        text += "0";
    } else if (contentLength >= 0) {
        text += std::to_string(contentLength);
    }
    text += "\r\n";
    return text;
}

int ParseRequestLine(std::string_view line, int& methodCode, std::string& requestPath) {
    // Returns 1 with the method and path set, or 0. A line too short leaves both outputs
    // untouched; a line lacking one of the two spaces has already set methodCode, but not
    // requestPath.
    if (line.size() < 5) return 0;
    if (StartsWithNoCase(line, "GET ")) {
        methodCode = MethodGet;
    } else if (StartsWithNoCase(line, "POST ")) {
        methodCode = MethodPost;
    } else if (StartsWithNoCase(line, "HEAD ")) {
        methodCode = MethodHead;
    } else {
        methodCode = MethodOther;
    }
    std::size_t first = line.find(' ');
    if (first == std::string_view::npos) return 0;
    std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return 0;
    std::string_view path = line.substr(first + 1, second - first - 1);
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path instead of
    // starting a query.
    std::size_t query = path.find('?');
    if (query != std::string_view::npos) path = path.substr(0, query);
    std::string decoded = UrlDecode(path);
    // Runs after decoding, so a "/" that arrived as "%2F" is turned as well. "/naisen.txt?x=1"
    // ends up as "\naisen.txt".
    for (char& c : decoded) {
        if (c == '/') c = '\\';
    }
    requestPath = std::move(decoded);
    return 1;
}

int ParseStatusLine(std::string_view line, int& statusCode) {
    statusCode = -1;
    std::size_t first = line.find(' ');
    // Needs at least four characters after the first space, room for three digits and the second
    // space. "HTTP/1.1 200 OK" passes; "HTTP/1.1 200" gives 0 and leaves the code at -1.
    if (first == std::string_view::npos || line.size() - first <= 4) return 0;
    std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return 0;
    // The leading digits of the code, as a C conversion would take them.
    int code = 0;
    for (std::size_t i = first + 1; i < second && line[i] >= '0' && line[i] <= '9'; ++i) {
        // Keeps a long run of digits from overflowing: the code can reach 999999 at most before
        // the loop ends.
        if (code > 99999) break;
        code = code * 10 + (line[i] - '0');
    }
    statusCode = code;
    return 1;
}

int StatusClass(int statusCode) {
    // Codes outside 100 to 599 have no class, including the -1 that ParseStatusLine leaves on
    // failure; 404 gives 4.
    if (statusCode < 100 || statusCode >= 600) return -1;
    return statusCode / 100;
}

bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value) {
    std::size_t colon = line.find(':');
    // Splits at the first colon, so a value may contain more of them, as a time of day does. A
    // line without a name is refused, but an empty value is accepted.
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view rawName = line.substr(0, colon);
    while (!rawName.empty() && IsBlank(rawName.back())) rawName.remove_suffix(1);
    name.assign(rawName);
    value.assign(TrimBlanks(line.substr(colon + 1)));
    return true;
}

// Returns 0 when the line was stored, 1 when it is no header or not one this stage uses, and -1
// when an Authorization value is not of the Basic scheme. A repeated header replaces the earlier
// value.
int ParseHeader(std::string_view line, LinkStage stage, HttpHeaderRecord& record) {
    std::string name;
    std::string value;
    if (!SplitHeaderLine(line, name, value)) return 1;

    // Points at the record member the name selects. The later steps compare this pointer to find
    // out which header needs more than a plain copy.
    std::string* field = nullptr;
    bool common = stage == StageAuthenticate || stage == StageFileList || stage == StageFiles;
    if (common && EqualsNoCase(name, "Connection")) {
        field = &record.connection;
    } else if (common && EqualsNoCase(name, "Content-Length")) {
        field = &record.contentLengthText;
    } else if (stage == StageAuthenticate) {
        if (EqualsNoCase(name, "Server")) field = &record.server;
        if (EqualsNoCase(name, "Date")) field = &record.date;
        if (EqualsNoCase(name, "Title")) field = &record.title;
    } else if (stage == StageFileList || stage == StageFiles) {
        if (EqualsNoCase(name, "Authorization")) field = &record.authorization;
        if (EqualsNoCase(name, "Host")) field = &record.host;
        if (EqualsNoCase(name, "Accept-Encoding")) field = &record.acceptEncoding;
    }
    if (field == nullptr) return 1;
    *field = value;

    // An empty value leaves the numeric length and its flag as they were. Otherwise the latest
    // line decides both, so a good length after a bad one clears the flag.
    if (field == &record.contentLengthText && !value.empty()) {
        int length = -1;
        if (ParseContentLength(value, length)) {
            record.contentLength = length;
            record.contentLengthInvalid = false;
        } else {
            record.contentLength = -1;
            record.contentLengthInvalid = true;
        }
    }
    if (field == &record.authorization) {
        // The value was trimmed, so "Basic" with nothing after it has lost its space and also ends
        // here. The raw text is already in the record at this point.
        if (!StartsWithNoCase(value, "BASIC ")) return -1;
        std::string_view credential = value;
        credential.remove_prefix(6);
        while (!credential.empty() && IsBlank(credential.front())) credential.remove_prefix(1);
        // Replaces the raw header value with the decoded credential, so readers of the record get
        // plain text.
        record.authorization = Base64Decode(credential);
    }
    return 0;
}

bool WantsKeepAlive(const HttpHeaderRecord& record) {
    // The whole value must match: a missing header or a list such as "Keep-Alive, Upgrade" gives
    // false.
    return EqualsNoCase(record.connection, "Keep-Alive");
}

bool ParseCryptoKey(std::string_view hexDigits, CipherKeyArea& keyArea) {
    if (hexDigits.size() != keyArea.size() * 2) return false;
    // Parsed into a local copy first, so a bad digit halfway through leaves the caller's key area
    // unchanged.
    CipherKeyArea parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        int high = HexDigitValue(hexDigits[2 * i]);
        int low = HexDigitValue(hexDigits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        parsed[i] = static_cast<unsigned char>(high * 16 + low);
    }
    keyArea = parsed;
    return true;
}
