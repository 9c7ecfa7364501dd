/*
 * Pins the HTTP text of the link byte for byte in both directions: requests and responses are
 * built and compared whole, while request lines, status lines and header lines are parsed from
 * tables of cases. ParseHeader takes one line at a time together with the stage of the exchange
 * and collects what it recognises in an HttpHeaderRecord, from which WantsKeepAlive later answers.
 * Its result is 0 for a stored header, 1 for one passed over and -1 for an Authorization it does
 * not accept. The tests need no socket and share no state.
 */
#include "link/http_message.h"

#include <gtest/gtest.h>

TEST(HttpRequests, ConnectionRequestCarriesTheKeyAreaAsUpperCaseHex) {
    CipherKeyArea area{};
    // The largest value is 63 * 4 + 3 = 255, which still fits an unsigned char; neighbouring bytes
    // differ, so a skipped or swapped byte shows.
    for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<unsigned char>(i * 4 + 3);
    area[63] = 0xAB;
    std::string expected = "GET /connection.xml HTTP/1.1\r\nCryptoKey: ";
    const char* digits = "0123456789ABCDEF";
    for (unsigned char b : area) {
        expected += digits[b >> 4];
        expected += digits[b & 15];
    }
    expected += "\r\n";
    std::string built = BuildConnectionRequest(area);
    EXPECT_EQ(built, expected);
    // The request line with its CR LF takes 30 characters and the header name with colon and blank
    // 11, so the digits start at 41. Bytes 3 and 7 give "0307", and 64 bytes make 128 digits.
    EXPECT_EQ(built.substr(41, 4), "0307");
    EXPECT_EQ(built.substr(built.size() - 4), "AB\r\n");

    CipherKeyArea back{};
    ASSERT_TRUE(ParseCryptoKey(built.substr(41, 128), back));
    EXPECT_EQ(back, area);
    // One digit too few, or a character that is no hex digit, makes the parser refuse the key.
    EXPECT_FALSE(ParseCryptoKey(built.substr(41, 127), back));
    EXPECT_FALSE(ParseCryptoKey(std::string(128, 'G'), back));
}

// The built text ends with the CR LF of its last header; the empty line that closes an HTTP header
// block is not part of it. The password goes out as bare base64 without a scheme word, a form that
// ParseHeader answers with -1.
TEST(HttpRequests, FileRequestsAreExactBytes) {
    EXPECT_EQ(BuildFileRequest("naisen.txt", "192.168.1.10"),
              "GET /naisen.txt HTTP/1.1\r\nHost: 192.168.1.10\r\n");
    EXPECT_EQ(BuildAuthorisedFileRequest("sys-tan.txt", "pbx-main", "1234"),
              "GET /sys-tan.txt HTTP/1.1\r\nHost: pbx-main\r\nAuthorization: MTIzNA==\r\n");
}

TEST(HttpResponses, ExactBytesOfSuccessAndErrors) {
    EXPECT_EQ(BuildResponse(200, 1536),
              "HTTP/1.1 200 OK\r\nAccept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\n"
              "Content-Length: 1536\r\n");
    // A length of -1 means none is known: a success keeps the header with an empty value, whereas
    // an error writes 0.
    EXPECT_EQ(BuildResponse(200, -1),
              "HTTP/1.1 200 OK\r\nAccept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\n"
              "Content-Length: \r\n");
    EXPECT_EQ(BuildResponse(404, -1),
              "HTTP/1.1 404 Not Found\r\nAccept-Encoding: gzip, deflate\r\n"
              "Connection: Keep-Alive\r\nContent-Length: 0\r\n");
    // Errors carry the fixed length 0 whatever length they are given.
    EXPECT_EQ(BuildResponse(401, 99),
              "HTTP/1.1 401 Unauthorized\r\nAccept-Encoding: gzip, deflate\r\n"
              "Connection: Keep-Alive\r\nContent-Length: 0\r\n");
}

TEST(HttpResponses, StatusTable) {
    // The last three codes have no text of their own and get that of 500, number included, so the
    // text need not begin with the code passed in.
    const std::pair<int, const char*> cases[] = {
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
        {999, "500 Internal Server Error"},
        {203, "500 Internal Server Error"},
        {-1, "500 Internal Server Error"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(StatusReasonText(code), text) << code;
}

TEST(HttpParsing, RequestLines) {
    struct Case {
        const char* line;
        int result;
        int method;
        const char* path;
    };
    // Slashes become backslashes, also those that come from %2F, a plus becomes a blank and the
    // query is dropped. An escape takes exactly two hex digits, so %8740 is the byte 0x87 followed
    // by "40", and a malformed one such as %zz stays as it is. Without a version the line fails,
    // but the method has already been stored.
    const Case cases[] = {
        {"GET /file_list.xml HTTP/1.1", 1, MethodGet, "\\file_list.xml"},
        {"get /a%2Fb+c?x=1 HTTP/1.1", 1, MethodGet, "\\a\\b c"},
        {"POST /sys-tan0000.txt HTTP/1.1", 1, MethodPost, "\\sys-tan0000.txt"},
        {"head / HTTP/1.0", 1, MethodHead, "\\"},
        {"PUT /x HTTP/1.1", 1, MethodOther, "\\x"},
        {"GET /%41%6a%zz%4 HTTP/1.1", 1, MethodGet, "\\Aj%zz%4"},
        {"GET /%8740 HTTP/1.1", 1, MethodGet,
         "\\\x87"
         "40"},
        {"GET /naisen.txt", 0, MethodGet, ""},
        {"GET", 0, -7, ""},
        {"GETX", 0, -7, ""},
        {"XXXXXXXX", 0, MethodOther, ""},
    };
    for (const Case& c : cases) {
        // No case yields -7 as a method, so finding it afterwards proves that the parser left the
        // variable alone.
        int method = -7;
        std::string path;
        EXPECT_EQ(ParseRequestLine(c.line, method, path), c.result) << c.line;
        EXPECT_EQ(method, c.method) << c.line;
        EXPECT_EQ(path, c.path) << c.line;
    }
}

TEST(HttpParsing, StatusLinesAndClasses) {
    struct Case {
        const char* line;
        int result;
        int code;
    };
    // The code counts only when a blank follows it, even if no reason text comes after. Letters in
    // its place still parse and give 0, so a result of 1 does not promise a usable code.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 1, 200}, {"HTTP/1.1 404 Not Found", 1, 404},
        {"HTTP/1.1 401 ", 1, 401},   {"HTTP/1.1 200", 0, -1},  // ends right after the code
        {"HTTP/1.1", 0, -1},         {"", 0, -1},
        {"HTTP/1.1 2000OK", 0, -1},  // no blank after the code
        {"HTTP/1.1 abc OK", 1, 0},
    };
    for (const Case& c : cases) {
        // A failed parse must overwrite this with -1 rather than leave the old code standing.
        int code = 12345;
        EXPECT_EQ(ParseStatusLine(c.line, code), c.result) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }

    // The class is the hundreds digit for 100 to 599 and -1 on either side of that range.
    const std::pair<int, int> classes[] = {{-1, -1}, {0, -1},  {99, -1},  {100, 1}, {199, 1},
                                           {200, 2}, {299, 2}, {301, 3},  {401, 4}, {404, 4},
                                           {500, 5}, {599, 5}, {600, -1}, {999, -1}};
    for (const auto& [code, cls] : classes) EXPECT_EQ(StatusClass(code), cls) << code;
}

TEST(HttpParsing, HeadersAreRecognisedByStage) {
    struct Case {
        LinkStage stage;
        const char* line;
        int result;
    };
    // The same header can be stored at one stage and passed over at another: Server counts while
    // authenticating but not during the file stage, and Host the other way round. Names match in
    // any case, and lines without a colon or a name are passed over, not treated as errors.
    const Case cases[] = {
        {StageAuthenticate, "Server: mainunit", 0},
        {StageAuthenticate, "DATE: Mon", 0},
        {StageAuthenticate, "Title: QX", 0},
        {StageAuthenticate, "Connection: close", 0},
        {StageAuthenticate, "Content-Length: 10", 0},
        {StageAuthenticate, "Authorization: Basic OjEyMzQ=", 1},
        {StageAuthenticate, "Host: a", 1},
        {StageFiles, "Server: mainunit", 1},
        {StageFiles, "Date: Mon", 1},
        {StageFiles, "Host: a", 0},
        {StageFileList, "accept-encoding: gzip", 0},
        {StageFileList, "Authorization: Basic OjEyMzQ=", 0},
        {StageFiles, "CryptoKey: 00", 1},
        {StageNone, "Content-Length: 5", 1},
        {StageFiles, ": no name", 1},
        {StageFiles, "no colon at all", 1},
        {StageFiles, "", 1},
    };
    for (const Case& c : cases) {
        HttpHeaderRecord record;
        EXPECT_EQ(ParseHeader(c.line, c.stage, record), c.result) << c.line;
    }
}

TEST(HttpParsing, HeaderValuesAreStoredTrimmed) {
    HttpHeaderRecord record;
    EXPECT_EQ(ParseHeader("content-length :  123 ", StageFiles, record), 0);
    EXPECT_EQ(record.contentLengthText, "123");
    EXPECT_EQ(record.contentLength, 123);
    EXPECT_FALSE(record.contentLengthInvalid);

    EXPECT_EQ(ParseHeader("Host:  192.168.0.5:9000 ", StageFiles, record), 0);
    EXPECT_EQ(record.host, "192.168.0.5:9000");  // split at the first colon only

    HttpHeaderRecord server;
    ParseHeader("Server: QX main unit", StageAuthenticate, server);
    ParseHeader("Title: System", StageAuthenticate, server);
    ParseHeader("Date: Mon, 14 Dec 2026", StageAuthenticate, server);
    EXPECT_EQ(server.server, "QX main unit");
    EXPECT_EQ(server.title, "System");
    EXPECT_EQ(server.date, "Mon, 14 Dec 2026");
    // The record keeps -1 until a Content-Length arrives, which tells a missing length from a
    // length of 0.
    EXPECT_EQ(server.contentLength, -1);
}

TEST(HttpParsing, ContentLengthOfMoreThanNineDigitsOrNotANumberIsMarkedInvalid) {
    struct Case {
        const char* line;
        int length;
        bool invalid;
    };
    // Nine digits are the limit, and 999999999 fits a 32-bit int, so the conversion cannot
    // overflow. The header still counts as recognised when its number is bad; only the flag tells
    // a bad length from an empty one, as both leave -1.
    const Case cases[] = {
        {"Content-Length: 0", 0, false},
        {"Content-Length: 999999999", 999999999, false},
        {"Content-Length: 1000000000", -1, true},
        {"Content-Length: 12a", -1, true},
        {"Content-Length: -5", -1, true},
        {"Content-Length:", -1, false},  // empty: no length
    };
    for (const Case& c : cases) {
        HttpHeaderRecord record;
        EXPECT_EQ(ParseHeader(c.line, StageFiles, record), 0) << c.line;
        EXPECT_EQ(record.contentLength, c.length) << c.line;
        EXPECT_EQ(record.contentLengthInvalid, c.invalid) << c.line;
    }
}

TEST(HttpParsing, AuthorizationIsDecodedForBasicOnly) {
    struct Case {
        const char* line;
        int result;
        std::string stored;
    };
    // The scheme word matches in any case and may be followed by several blanks. In MT*z the star
    // is no base64 character and counts as 63: with T = 19 the second byte is 3 * 16 + 15 = 63, a
    // question mark, and with z = 51 the third is 3 * 64 + 51 = 0xF3. A refused value is stored
    // undecoded.
    const Case cases[] = {
        {"Authorization: Basic OjEyMzQ=", 0, ":1234"},
        {"authorization: BASIC    MTIzNDo=", 0, "1234:"},
        {"Authorization: basic MT*z", 0, "1?\xF3"},
        {"Authorization: Digest abc", -1, "Digest abc"},
        {"Authorization: MTIzNA==", -1, "MTIzNA=="},  // the tool's own bare form
        {"Authorization: Basic", -1, "Basic"},
    };
    for (const Case& c : cases) {
        HttpHeaderRecord record;
        EXPECT_EQ(ParseHeader(c.line, StageFileList, record), c.result) << c.line;
        EXPECT_EQ(record.authorization, c.stored) << c.line;
    }
}

TEST(HttpParsing, KeepAliveIsRecognisedInAnyCase) {
    HttpHeaderRecord record;
    // Without a Connection header the answer is no; after that the latest header decides, since
    // each one replaces the value before it.
    EXPECT_FALSE(WantsKeepAlive(record));
    ParseHeader("Connection: keep-alive", StageFiles, record);
    EXPECT_TRUE(WantsKeepAlive(record));
    ParseHeader("Connection: close", StageFiles, record);
    EXPECT_FALSE(WantsKeepAlive(record));
}

TEST(HttpParsing, SplitHeaderLineForPeerSideHeaders) {
    std::string name;
    std::string value;
    // Blanks go from both sides of the colon, but the name keeps its case, so a caller has to
    // compare it accordingly.
    ASSERT_TRUE(SplitHeaderLine("CryptoKey : 0A1B ", name, value));
    EXPECT_EQ(name, "CryptoKey");
    EXPECT_EQ(value, "0A1B");
    EXPECT_FALSE(SplitHeaderLine(":x", name, value));
}
