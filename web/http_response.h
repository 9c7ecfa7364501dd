// The editor server's answers as bytes: content kinds, status texts, the header block and the
// See Other answer to a submitted form.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// ContentKind values: 1 text/plain, 2 text/html, 3 image/gif, 4 image/jpeg, 5 image/bmp,
// 6 application/octet-stream, 7 application/x-www-form-urlencoded, 8 text/javascript in
// Shift_JIS (answered with X-Content-Type-Options: nosniff).
constexpr int kKindText = 1;
constexpr int kKindHtml = 2;
constexpr int kKindOctets = 6;
constexpr int kKindScript = 8;

// The kind of a file name by the text from its last '.', compared exactly: ".txt" 1, ".html" and
// ".htm" 2, ".gif" 3, ".jpeg" 4, ".bmp" 5, ".js" 8, anything else (or no '.') 6.
int ContentKindOfName(std::string_view name);
// The header text of a kind; any other value gives "application/octet-stream".
std::string_view ContentTypeText(int kind);
// "200 OK", "303 See Other", "404 Not Found", ...; a code that is not in the table gives
// "200 OK".
std::string_view StatusText(int status);
// "Mon, 14 Dec 2026 09:30:00 GMT" for the time in GMT.
std::string HttpDateText(std::time_t time);

// The header block: status line, Date, Server, Content-Type and Content-Length (only for a
// length above 0), X-Content-Type-Options: nosniff for a script, Cache-Control: no-cache and the
// empty line, each line closed by CR LF.
std::string HeaderLines(int status, int kind, long long length, std::string_view date,
                        std::string_view serverName);

// The answer to a decoded form: "303 See Other" with Location, "Content-Length: 0" and no body,
// so that the browser fetches the page again with GET and a reload posts nothing.
std::string SeeOtherLines(std::string_view location, std::string_view date,
                          std::string_view serverName);

// The Location of a page: `filePath` (the decoded path below the document root, '/' separated)
// and `query` (as received, empty for none), every byte outside the plain characters of a URL
// percent-encoded, so that no byte the sender chose can end the header line.
std::string PageLocation(std::string_view filePath, std::string_view query);
