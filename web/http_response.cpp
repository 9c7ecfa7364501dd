/*
 * Builds the header bytes of an answer as strings and sends nothing itself. HeaderLines joins the
 * texts of StatusText and ContentTypeText, whose kind numbers ContentKindOfName also returns;
 * SeeOtherLines writes a redirect to a location such as PageLocation encodes. Both blocks end with
 * the empty line, so a body can follow directly.
 */
#include "web/http_response.h"

#include <array>

#include "link/http_message.h"

int ContentKindOfName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return kKindOctets;
    std::string_view extension = name.substr(dot);
    if (extension == ".txt") return kKindText;
    if (extension == ".html" || extension == ".htm") return kKindHtml;
    if (extension == ".gif") return 3;
    if (extension == ".jpeg") return 4;
    if (extension == ".bmp") return 5;
    if (extension == ".js") return kKindScript;
    return kKindOctets;
}

std::string_view ContentTypeText(int kind) {
    static constexpr std::array<std::string_view, 8> kTypes = {
        "text/plain",
        "text/html",
        "image/gif",
        "image/jpeg",
        "image/bmp",
        "application/octet-stream",
        "application/x-www-form-urlencoded",
        "text/javascript; charset=Shift_JIS"};
    // Kinds count from 1, so kind 8 is kTypes[7]; the order of the table is tied to the kind
    // numbers in the header.
    if (kind < 1 || kind > static_cast<int>(kTypes.size())) return "application/octet-stream";
    return kTypes[static_cast<std::size_t>(kind - 1)];
}

std::string_view StatusText(int status) {
    // The main unit never answers See Other; the editor answers it to every decoded form.
    if (status == 303) return "303 See Other";
    return KnownStatusText(status).value_or("200 OK");
}

std::string HttpDateText(std::time_t time) {
    std::tm parts{};
    // gmtime_r fills the local struct, so calls on several threads share no result. tm_wday and
    // tm_mon count from 0 and index the name tables, tm_year counts from 1900: time 0 gives "Thu,
    // 01 Jan 1970 00:00:00 GMT".
    gmtime_r(&time, &parts);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The names are fixed here rather than taken from strftime, whose %a and %b follow the
    // locale.
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

std::string HeaderLines(int status, int kind, long long length, std::string_view date,
                        std::string_view serverName) {
    std::string lines = "HTTP/1.0 ";
    lines += StatusText(status);
    lines += "\r\nDate: ";
    lines += date;
    lines += "\r\nServer: ";
    lines += serverName;
    lines += "\r\n";
    // A length of 0 or less drops the type along with the length; the nosniff line below depends
    // on the kind alone.
    if (length > 0) {
        lines += "Content-Type: ";
        lines += ContentTypeText(kind);
        lines += "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    }
    // A script is only ever run as what it says it is: a browser never guesses another type.
    if (kind == kKindScript) lines += "X-Content-Type-Options: nosniff\r\n";
    lines += "Cache-Control: no-cache\r\n\r\n";
    return lines;
}

std::string SeeOtherLines(std::string_view location, std::string_view date,
                          std::string_view serverName) {
    std::string lines = "HTTP/1.0 ";
    lines += StatusText(303);
    lines += "\r\nDate: ";
    lines += date;
    lines += "\r\nServer: ";
    lines += serverName;
    lines += "\r\nLocation: ";
    lines += location;
    // The zero length is written out, which HeaderLines would not do, so the browser knows at once
    // that no body follows.
    lines += "\r\nContent-Length: 0\r\nCache-Control: no-cache\r\n\r\n";
    return lines;
}

namespace {

void AppendEncoded(std::string& out, std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        // Unsigned, because a byte from 0x80 up can be negative as char and would index outside
        // kHex. 0x8A gives "%8A": 8 from the upper half, 10 from the lower.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || keep.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

}  // namespace

std::string PageLocation(std::string_view filePath, std::string_view query) {
    std::string location;
    if (!filePath.starts_with('/')) location += '/';
    // The path was decoded once; its separators stay, everything else is encoded again.
    AppendEncoded(location, filePath, "-._~/");
    // '%' is kept in the query but not in the path: "a=%20" stays as it is instead of becoming
    // "a=%2520", while a '%' in the decoded path becomes "%25". A '?' in the path becomes "%3F"
    // and so cannot start the query.
    if (!query.empty()) {
        location += '?';
        // The query is kept as the browser sent it, its escapes included.
        AppendEncoded(location, query, "-._~%&=+,;:@!$'()*/?");
    }
    return location;
}
