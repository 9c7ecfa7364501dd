/*
 * Feeds request lines, header lines and file names to the HTTP functions as plain strings and
 * compares the results with literals. Parsing has two separate outcomes: false for a line that
 * cannot be split, and a refused flag on a target that did parse. On the answer side, the kind
 * derived from a file name picks the content type of the header block, and a decoded path and a
 * raw query are joined again into a Location. The last test pins the order of the editor page
 * names.
 */
#include "web/http_request.h"

#include <gtest/gtest.h>

#include "link/http_message.h"
#include "web/http_response.h"
#include "web/page_list.h"

// Matching is case-sensitive: get in lower case lands in kHttpOther, as PUT does.
TEST(HttpRequest, MethodFromTheStartOfTheLine) {
    EXPECT_EQ(RequestMethod("GET / HTTP/1.0"), kHttpGet);
    EXPECT_EQ(RequestMethod("POST /a HTTP/1.0"), kHttpPost);
    EXPECT_EQ(RequestMethod("HEAD / HTTP/1.0"), kHttpHead);
    EXPECT_EQ(RequestMethod("PUT / HTTP/1.0"), kHttpOther);
    EXPECT_EQ(RequestMethod("get / HTTP/1.0"), kHttpOther);
}

// A percent sign is decoded only when two hexadecimal digits follow; otherwise it is copied and
// scanning goes on behind it. So %zz%20 keeps %zz and still turns %20 into a blank.
TEST(HttpRequest, UrlDecoding) {
    EXPECT_EQ(UrlDecode("%41%2f+"), "A/ ");
    EXPECT_EQ(UrlDecode("%4a%4A"), "JJ");
    EXPECT_EQ(UrlDecode("%8E%9A"), "\x8E\x9A");  // CP932 bytes stay bytes
    EXPECT_EQ(UrlDecode("100%"), "100%");        // no digits: copied
    EXPECT_EQ(UrlDecode("%4"), "%4");            // one digit: copied
    EXPECT_EQ(UrlDecode("%zz%20"), "%zz ");      // not hexadecimal: copied
}

TEST(HttpRequest, TargetsQueriesAndRefusedPaths) {
    struct Case {
        const char* line;
        // Both paths come from the same decoded text: path has backslashes throughout, filePath
        // keeps each separator as decoded, so /..%5cx gives \..\x and /..\x.
        const char* path;
        const char* filePath;
        const char* query;
        bool refused;
    };
    // Refusal looks at whole components after decoding: %2e%2e counts as .., and /a/.. is refused
    // although it only leads back to the root. Dots within a longer name, as in a..b, pass.
    const Case cases[] = {
        {"GET / HTTP/1.0", "\\", "/", "", false},
        {"GET /sub/ HTTP/1.1", "\\sub\\", "/sub/", "", false},
        {"GET /hoshu/16tansyuku_01m.js?005 HTTP/1.1", "\\hoshu\\16tansyuku_01m.js",
         "/hoshu/16tansyuku_01m.js", "005", false},
        {"GET /a.js?x=%41&y=1?2 HTTP/1.1", "\\a.js", "/a.js", "x=%41&y=1?2", false},
        {"GET /%41%2f+ HTTP/1.0", "\\A\\ ", "/A/ ", "", false},
        {"GET /../x.txt HTTP/1.0", "\\..\\x.txt", "/../x.txt", "", true},
        {"GET /a/../../x.js HTTP/1.0", "\\a\\..\\..\\x.js", "/a/../../x.js", "", true},
        {"GET /a/.. HTTP/1.0", "\\a\\..", "/a/..", "", true},
        {"GET .. HTTP/1.0", "..", "..", "", true},
        {"GET /%2e%2e/x HTTP/1.0", "\\..\\x", "/../x", "", true},
        {"GET /..%5cx HTTP/1.0", "\\..\\x", "/..\\x", "", true},  // an encoded backslash too
        {"GET /a..b/...html HTTP/1.0", "\\a..b\\...html", "/a..b/...html", "", false},
        {"GET /x", "\\x", "/x", "", false},  // one blank: the rest of the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RequestTarget target;
        // Refused targets parse successfully too, so a caller has to test the refused flag besides
        // the return value.
        ASSERT_TRUE(ParseRequestTarget(c.line, target));
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.filePath, c.filePath);
        EXPECT_EQ(target.query, c.query);
        EXPECT_EQ(target.refused, c.refused);
    }
    // The same target is used for the calls below, so the flag that %00 sets has to be cleared
    // again before the 259-character case can pass.
    RequestTarget target;
    ASSERT_TRUE(ParseRequestTarget("GET /a%00b HTTP/1.0", target));
    // The explicit length 4 keeps the zero byte and the b after it; a plain literal would compare
    // as just \a.
    EXPECT_EQ(target.path, std::string("\\a\0b", 4));
    EXPECT_TRUE(target.refused);
    EXPECT_FALSE(ParseRequestTarget("GET", target));
    // The slash counts: 1 + 258 = 259 characters are accepted, 1 + 259 = 260 are refused, and both
    // calls still return true.
    ASSERT_TRUE(ParseRequestTarget("GET /" + std::string(258, 'a') + " HTTP/1.0", target));
    EXPECT_FALSE(target.refused);  // 259 characters
    ASSERT_TRUE(ParseRequestTarget("GET /" + std::string(259, 'a') + " HTTP/1.0", target));
    EXPECT_TRUE(target.refused);
}

TEST(HttpRequest, HeaderLines) {
    RequestHeaders headers;
    ParseHeaderLine("host: 127.0.0.1:8080 ", headers);  // names in any case
    EXPECT_EQ(headers.host, "127.0.0.1:8080");
    // The trailing blank of the first line was trimmed, so the two values are equal: no conflict,
    // but hostLines counts the repeat.
    ParseHeaderLine("Host: 127.0.0.1:8080", headers);
    EXPECT_FALSE(headers.accessConflict);
    EXPECT_EQ(headers.hostLines, 2);

    ParseHeaderLine("Content-Type: application/x-www-form-urlencoded  ", headers);
    EXPECT_EQ(headers.contentType, "application/x-www-form-urlencoded");
    // The last value wins and the difference is kept in contentTypeConflict. It leaves
    // accessConflict alone, which is still false further down.
    ParseHeaderLine("content-type:text/plain", headers);
    EXPECT_EQ(headers.contentType, "text/plain");
    EXPECT_TRUE(headers.contentTypeConflict);
    ParseHeaderLine("User-Agent: a: b", headers);
    EXPECT_EQ(headers.userAgent, "a: b");
    ParseHeaderLine("Accept-Language: ja", headers);
    ParseHeaderLine("Accept-Language: en", headers);
    EXPECT_EQ(headers.acceptLanguage, "en");
    ParseHeaderLine("X-Origin: http://attacker.example", headers);  // another name
    EXPECT_FALSE(headers.hasOrigin);
    ParseHeaderLine("origin: http://127.0.0.1:8080", headers);
    EXPECT_TRUE(headers.hasOrigin);
    EXPECT_EQ(headers.origin, "http://127.0.0.1:8080");
    ParseHeaderLine("Sec-Fetch-Site: cross-site", headers);
    EXPECT_EQ(headers.fetchSite, "cross-site");
    EXPECT_FALSE(headers.hasReferer);
    ParseHeaderLine("REFERER: http://127.0.0.1:8080/hoshu.html", headers);
    EXPECT_TRUE(headers.hasReferer);
    EXPECT_EQ(headers.referer, "http://127.0.0.1:8080/hoshu.html");
    EXPECT_FALSE(headers.accessConflict);

    // Two lines of a checked name that differ.
    for (const char* second : {"HOST: evil.example", "Origin: http://evil.example",
                               "sec-fetch-site: same-origin", "Referer: http://evil.example/"}) {
        // Each round starts from a copy, so a conflict raised by one line cannot make the next
        // round pass.
        RequestHeaders h = headers;
        ParseHeaderLine(second, h);
        EXPECT_TRUE(h.accessConflict) << second;
    }
    RequestHeaders lengths2;
    // Equal repeats are accepted, while 3 followed by 30 sets the same flag as an unreadable
    // number; callers test one flag for both.
    ParseHeaderLine("Content-Length: 3", lengths2);
    ParseHeaderLine("content-length: 3", lengths2);
    EXPECT_FALSE(lengths2.contentLengthInvalid);
    ParseHeaderLine("Content-Length: 30", lengths2);
    EXPECT_TRUE(lengths2.contentLengthInvalid);

    struct LengthCase {
        const char* line;
        bool invalid;
        int value;
    };
    // The limit is on characters, not on the value: 1000000000 would fit a 32-bit int but has ten
    // digits. Nine digits reach 999999999 at most, so the conversion cannot overflow such an int.
    const LengthCase lengths[] = {
        {"Content-Length: 1024000", false, 1024000},
        {"Content-Length: 999999999", false, 999999999},
        {"Content-Length: 0", false, 0},
        {"Content-Length: 1000000000", true, 0},  // ten characters
        {"Content-Length: -5", true, 0},
        {"Content-Length: 12abc", true, 0},
        {"Content-Length: ", true, 0},
    };
    for (const LengthCase& c : lengths) {
        SCOPED_TRACE(c.line);
        RequestHeaders h;
        ParseHeaderLine(c.line, h);
        // Set even when the value is unusable, so a missing length and a bad one can be told
        // apart.
        EXPECT_TRUE(h.hasContentLength);
        EXPECT_EQ(h.contentLengthInvalid, c.invalid);
        if (!c.invalid) {
            EXPECT_EQ(h.contentLength, c.value);
        }
    }
}

TEST(HttpResponse, ContentKindsAndStatusTexts) {
    struct KindCase {
        const char* name;
        int kind;
        const char* type;
    };
    // Extensions are compared exactly: .js is kind 8 but .JS is 6, and so is .jpg although .jpeg
    // is known. A dot in the directory part alone gives 6 too.
    const KindCase kinds[] = {
        {"a.txt", 1, "text/plain"},
        {"a.html", 2, "text/html"},
        {"a.htm", 2, "text/html"},
        {"a.gif", 3, "image/gif"},
        {"a.jpeg", 4, "image/jpeg"},
        {"a.bmp", 5, "image/bmp"},
        {"a.js", 8, "text/javascript; charset=Shift_JIS"},
        {"a.JS", 6, "application/octet-stream"},
        {"a.json", 6, "application/octet-stream"},
        {"a.class", 6, "application/octet-stream"},
        {"a.HTML", 6, "application/octet-stream"},
        {"a.css", 6, "application/octet-stream"},
        {"a.jpg", 6, "application/octet-stream"},
        {"noextension", 6, "application/octet-stream"},
        {"dir.d/file", 6, "application/octet-stream"},
    };
    for (const KindCase& c : kinds) {
        EXPECT_EQ(ContentKindOfName(c.name), c.kind) << c.name;
        EXPECT_EQ(ContentTypeText(c.kind), c.type) << c.name;
    }
    EXPECT_EQ(ContentTypeText(7), "application/x-www-form-urlencoded");
    EXPECT_EQ(ContentTypeText(0), "application/octet-stream");
    EXPECT_EQ(ContentTypeText(9), "application/octet-stream");

    // Codes without an entry, such as 418 and 0, turn into 200 OK, so a new code needs its own
    // text before it is sent.
    const std::pair<int, const char*> statuses[] = {
        {200, "200 OK"},
        {201, "201 Created"},
        {202, "202 Accepted"},
        {204, "204 No Content"},
        {300, "300 Multiple Choices"},
        {301, "301 Moved Permanently"},
        {302, "302 Moved Temporarily"},
        {303, "303 See Other"},
        {304, "304 Not Modified"},
        {400, "400 Bad Request"},
        {401, "401 Unauthorized"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {500, "500 Internal Server Error"},
        {501, "501 Not Implemented"},
        {502, "502 Bad Gateway"},
        {503, "503 Service Unavailable"},
        {418, "200 OK"},
        {0, "200 OK"},
    };
    for (const auto& [code, text] : statuses) EXPECT_EQ(StatusText(code), text) << code;
}

// HeaderLines gets the date as text, which makes each byte predictable. A length of 0 drops
// Content-Type and Content-Length together, for 404 as for 200, whereas SeeOtherLines does write
// Content-Length: 0.
TEST(HttpResponse, HeaderBytes) {
    std::string date = HttpDateText(1797240600);  // 2026-12-14 09:30:00 UTC, a Monday
    EXPECT_EQ(date, "Mon, 14 Dec 2026 09:30:00 GMT");
    EXPECT_EQ(HeaderLines(200, 2, 1234, date, "EasyHttpServer/1.0"),
              "HTTP/1.0 200 OK\r\n"
              "Date: Mon, 14 Dec 2026 09:30:00 GMT\r\n"
              "Server: EasyHttpServer/1.0\r\n"
              "Content-Type: text/html\r\n"
              "Content-Length: 1234\r\n"
              "Cache-Control: no-cache\r\n"
              "\r\n");
    EXPECT_EQ(HeaderLines(404, 0, 0, date, "EasyHttpServer/1.0"),
              "HTTP/1.0 404 Not Found\r\n"
              "Date: Mon, 14 Dec 2026 09:30:00 GMT\r\n"
              "Server: EasyHttpServer/1.0\r\n"
              "Cache-Control: no-cache\r\n"
              "\r\n");
    // An empty file: 200 without Content-Type and Content-Length.
    EXPECT_EQ(HeaderLines(200, 1, 0, date, "S"),
              "HTTP/1.0 200 OK\r\nDate: Mon, 14 Dec 2026 09:30:00 GMT\r\nServer: S\r\n"
              "Cache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(HttpDateText(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // A script says what it is, and that the browser is not to guess otherwise.
    EXPECT_EQ(HeaderLines(200, kKindScript, 12, date, "S"),
              "HTTP/1.0 200 OK\r\nDate: Mon, 14 Dec 2026 09:30:00 GMT\r\nServer: S\r\n"
              "Content-Type: text/javascript; charset=Shift_JIS\r\nContent-Length: 12\r\n"
              "X-Content-Type-Options: nosniff\r\nCache-Control: no-cache\r\n\r\n");
    // The answer to a form: See Other, an empty body, nothing after the header block.
    EXPECT_EQ(SeeOtherLines("/16tansyuku_01m.html?3", date, "EasyHttpServer/1.0"),
              "HTTP/1.0 303 See Other\r\n"
              "Date: Mon, 14 Dec 2026 09:30:00 GMT\r\n"
              "Server: EasyHttpServer/1.0\r\n"
              "Location: /16tansyuku_01m.html?3\r\n"
              "Content-Length: 0\r\n"
              "Cache-Control: no-cache\r\n"
              "\r\n");
}

// The path arrives decoded and the query raw, so they follow different rules: a percent sign in
// the path becomes %25, while %41 in the query stays. CR and LF are encoded in both, because a
// bare pair would start a new header line.
TEST(HttpResponse, PageLocationKeepsNoByteThatCouldEndTheLine) {
    struct Case {
        std::string filePath;
        std::string query;
        const char* location;
    };
    // A missing leading slash is added, and the question mark appears only with a non-empty query.
    // A colon is encoded in the path but kept in the query.
    const Case cases[] = {
        {"/16tansyuku_01m.html", "3", "/16tansyuku_01m.html?3"},
        {"/16tansyuku_01m.html", "", "/16tansyuku_01m.html"},
        {"/hoshu/18tel_01m.html", "a=%41&b=1?2", "/hoshu/18tel_01m.html?a=%41&b=1?2"},
        {"16tansyuku_01m.html", "", "/16tansyuku_01m.html"},
        {"/a b/%.html", "", "/a%20b/%25.html"},  // decoded once: encoded again
        {"/\x8E\x9A.html", "", "/%8E%9A.html"},
        {"/p.html", "1\r\nSet-Cookie: x=1", "/p.html?1%0D%0ASet-Cookie:%20x=1"},
        {"/p\r\nX: y.html", "", "/p%0D%0AX%3A%20y.html"},
        {"/p.html", "1\n#top\x7F", "/p.html?1%0A%23top%7F"},
        {std::string("/p\0.html", 8), std::string("a\0", 2), "/p%00.html?a%00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageLocation(c.filePath, c.query), c.location) << c.location;
    }
}

TEST(EditorPages, TheHundredAndSixtyNamesInOrder) {
    const std::vector<std::string>& names = EditorPageNames();
    // ASSERT, because front, back and the indexes below are undefined on a vector that is too
    // short.
    ASSERT_EQ(names.size(), 160u);
    EXPECT_EQ(names.front(), "01hosyu_01m.html");
    // Index 8 is page 09 and index 9 already starts the next group, so pages are ordered within
    // their group. Groups differ in size: this one ends at 9, 18nandemo at 40.
    EXPECT_EQ(names[8], "01hosyu_09m.html");
    EXPECT_EQ(names[9], "02system_01m.html");
    EXPECT_EQ(names.back(), "19one_10m.html");
    EXPECT_NE(std::find(names.begin(), names.end(), "16tansyuku_12m.html"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "18nandemo_40m.html"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "18nandemo_41m.html"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "09naisen_01m.html"), names.end());
}
