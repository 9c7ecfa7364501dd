#include "web/http_response.h"

#include <array>
#include <utility>

int ContentKindOfName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return kKindOctets;
    std::string_view extension = name.substr(dot);
    if (extension == ".txt") return kKindText;
    if (extension == ".html" || extension == ".htm") return kKindHtml;
    if (extension == ".gif") return 3;
    if (extension == ".jpeg") return 4;
    if (extension == ".bmp") return 5;
    return kKindOctets;
}

std::string_view ContentTypeText(int kind) {
    static constexpr std::array<std::string_view, 7> kTypes = {"text/plain",
                                                               "text/html",
                                                               "image/gif",
                                                               "image/jpeg",
                                                               "image/bmp",
                                                               "application/octet-stream",
                                                               "application/x-www-form-urlencoded"};
    if (kind < 1 || kind > 7) return "application/octet-stream";
    return kTypes[static_cast<std::size_t>(kind - 1)];
}

std::string_view StatusText(int status) {
    static constexpr std::array<std::pair<int, std::string_view>, 16> kTexts = {{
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
        {500, "500 Internal Server Error"},
        {501, "501 Not Implemented"},
        {502, "502 Bad Gateway"},
        {503, "503 Service Unavailable"},
    }};
    for (const auto& [code, text] : kTexts) {
        if (code == status) return text;
    }
    return "200 OK";
}

std::string HttpDateText(std::time_t time) {
    std::tm parts{};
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
    if (length > 0) {
        lines += "Content-Type: ";
        lines += ContentTypeText(kind);
        lines += "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    }
    lines += "Cache-Control: no-cache\r\n\r\n";
    return lines;
}

std::string RedirectFragment(std::string_view target) {
    std::string fragment =
        "<HTML>\r\n<HEAD>\r\n<script language=\"JavaScript\"><!--\r\nlocation.href=\"";
    fragment += target;
    fragment += "\";\r\n--></script>\r\n</HEAD>\r\n</HTML>\r\n";
    return fragment;
}
