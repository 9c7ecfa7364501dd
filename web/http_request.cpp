/*
 * Turns the text of one browser request into fields the server can test. RequestMethod and
 * ParseRequestTarget take the request line; ParseHeaderLine takes one header line per call and
 * collects into the same RequestHeaders. A refused path or contradicting header lines only set a
 * flag here, so the caller has to look at the flags before it uses the values.
 */
#include "web/http_request.h"

#include <array>
#include <cctype>

#include "link/http_message.h"

namespace {

// Only narrows the view, so the result points into the caller's text; a text of nothing but blanks
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A segment ".." anywhere between separators, at the start or at the end.
bool HasParentSegment(std::string_view path) {
    std::size_t start = 0;
    // Runs for start equal to the size too, which is the empty segment after a closing backslash.
    // Only a whole segment counts: "a..b" and "..." are no parent segments.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

int RequestMethod(std::string_view requestLine) {
    if (requestLine.starts_with("GET")) return kHttpGet;
    if (requestLine.starts_with("POST")) return kHttpPost;
    if (requestLine.starts_with("HEAD")) return kHttpHead;
    return kHttpOther;
}

// "GET /hoshu/a.js?3 HTTP/1.0" gives query "3", filePath "/hoshu/a.js" and path "\hoshu\a.js". A
// false return leaves target as it was; a refused target still returns true.
bool ParseRequestTarget(std::string_view requestLine, RequestTarget& target) {
    std::size_t first = requestLine.find(' ');
    if (first == std::string_view::npos) return false;
    std::size_t last = requestLine.rfind(' ');
    // With one blank only ("GET /"), the target is the rest of the line.
    std::string_view raw = last == first ? requestLine.substr(first + 1)
                                         : requestLine.substr(first + 1, last - first - 1);
    target = RequestTarget{};
    // The query is cut off before decoding, so an encoded "%3F" stays in the path instead of
    // starting a query.
    if (std::size_t question = raw.find('?'); question != std::string_view::npos) {
        target.query = std::string(raw.substr(question + 1));
        raw = raw.substr(0, question);
    }
    target.filePath = UrlDecode(raw);
    target.path = target.filePath;
    for (char& c : target.path) {
        if (c == '/') c = '\\';
    }
    // Checked on the decoded text with a single kind of separator, so that a ".." sent with
    // escapes is found as well. C file calls would end the name at a NUL.
    target.refused = HasParentSegment(target.path) || target.path.find('\0') != std::string::npos ||
                     target.path.size() > kMaxRequestPath;
    return true;
}

void ParseHeaderLine(std::string_view line, RequestHeaders& headers) {
    struct Known {
        std::string_view name;
        std::string RequestHeaders::*field;
    };
    // The position in this table is also the index into RequestHeaders::lines ("Host" is 6), so
    // both need the same length.
    static const std::array<Known, 14> kKnown = {{
        {"Date", &RequestHeaders::date},
        {"Pragma", &RequestHeaders::pragma},
        {"Accept", &RequestHeaders::accept},
        {"Accept-Charset", &RequestHeaders::acceptCharset},
        {"Accept-Encoding", &RequestHeaders::acceptEncoding},
        {"Accept-Language", &RequestHeaders::acceptLanguage},
        {"Host", &RequestHeaders::host},
        {"User-Agent", &RequestHeaders::userAgent},
        {"Content-Encoding", &RequestHeaders::contentEncoding},
        {"Content-Length", &RequestHeaders::contentLengthText},
        {"Content-Type", &RequestHeaders::contentType},
        {"Origin", &RequestHeaders::origin},
        {"Sec-Fetch-Site", &RequestHeaders::fetchSite},
        {"Referer", &RequestHeaders::referer},
    }};
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view name = Trimmed(line.substr(0, colon));
    std::string value(Trimmed(line.substr(colon + 1)));
    for (const Known& known : kKnown) {
        if (!EqualsNoCase(name, known.name)) continue;
        std::string& field = headers.*known.field;
        // A second line that says something else: which one a check or the body reader would
        // believe is not for the sender to choose.
        int& count = headers.lines[static_cast<std::size_t>(&known - kKnown.data())];
        // Must come before the field is overwritten. The first line is not compared, as it would
        // differ from the empty field. "Host: a" and then "Host: b" leave host "b", hostLines 2
        // and accessConflict true.
        if (count++ > 0 && value != field) {
            if (known.field == &RequestHeaders::host || known.field == &RequestHeaders::origin ||
                known.field == &RequestHeaders::fetchSite ||
                known.field == &RequestHeaders::referer) {
                headers.accessConflict = true;
            } else if (known.field == &RequestHeaders::contentLengthText) {
                headers.contentLengthInvalid = true;
            } else if (known.field == &RequestHeaders::contentType) {
                headers.contentTypeConflict = true;
            }
        }
        if (known.field == &RequestHeaders::contentLengthText) {
            headers.hasContentLength = true;
            int length = 0;
            // Set but not cleared here, so a good later line does not undo a bad earlier one.
            if (!ParseContentLength(value, length)) headers.contentLengthInvalid = true;
            headers.contentLength = length;
        } else if (known.field == &RequestHeaders::host) {
            ++headers.hostLines;
        } else if (known.field == &RequestHeaders::origin) {
            headers.hasOrigin = true;
        } else if (known.field == &RequestHeaders::fetchSite) {
            headers.hasFetchSite = true;
        } else if (known.field == &RequestHeaders::referer) {
            headers.hasReferer = true;
        }
        field = std::move(value);
        return;
    }
}
