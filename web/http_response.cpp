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

std::string_view StatusText(int status) { return KnownStatusText(status).value_or("200 OK"); }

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
