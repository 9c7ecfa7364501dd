/*
 * Turns a site backup job into "key=value" lines and back, and builds the text of a site's result.
 * Encoder and decoder share one list of time-out fields, so both sides agree on their order.
 * Decoding is strict about missing keys and malformed numbers, and gives no job at all instead of
 * a partly filled one.
 */
#include "operations/site_backup_job.h"

#include <charconv>
#include <map>
#include <vector>

namespace {

// The whole text must be one number that fits an int: "80" passes, while "", "80x", " 80" and an
// overflowing value are refused.
bool ToInt(std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The time-outs in their declared order.
std::vector<int*> TimeoutFields(LinkTimeouts& t) {
    return {&t.connectionAnswerLine,
            &t.firstFileStatus,
            &t.authorisedFileStatus,
            &t.fileBody,
            &t.untimedLine,
            &t.headerBlock,
            &t.send,
            &t.acceptConnection};
}

}  // namespace

std::string EncodeSiteBackupJob(const SiteBackupJob& job) {
    for (const std::string* value :
         {&job.host, &job.workFolder, &job.outputFolder, &job.password}) {
        // Each value takes one line, so a line break inside it would start a new key. The result
        // is then empty, which the caller has to check for.
        if (value->find_first_of("\r\n") != std::string::npos) return {};
    }
    std::string text = "host=" + job.host;
    text += std::string("\nport=") + std::to_string(job.port);
    text += "\nwork=" + job.workFolder;
    text += "\noutput=" + job.outputFolder;
    text += "\nphone-book=";
    text += job.readPhoneBook ? '1' : '0';
    text += "\ncall-history=";
    text += job.readCallHistory ? '1' : '0';
    text += "\ntimeouts=";
    // TimeoutFields needs a modifiable object, so the constant job's time-outs are copied first.
    LinkTimeouts timeouts = job.timeouts;
    const char* separator = "";
    for (int* field : TimeoutFields(timeouts)) {
        text += separator;
        text += std::to_string(*field);
        separator = ",";
    }
    text += "\npassword=" + job.password;
    return text;
}

std::optional<SiteBackupJob> DecodeSiteBackupJob(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        // A line without "=" rejects the job, and so does a blank line in the middle. A single
        // line break at the very end is accepted.
        if (equals == std::string_view::npos) return std::nullopt;
        // Splits at the first "=", so a password such as "a=b" arrives intact. emplace keeps the
        // first value when a key is repeated.
        values.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    // Every key must be present, though its value may be empty. After this check the lookups below
    // cannot add empty entries by accident.
    for (const char* key :
         {"host", "port", "work", "output", "phone-book", "call-history", "timeouts", "password"}) {
        if (values.find(key) == values.end()) return std::nullopt;
    }
    SiteBackupJob job;
    job.host = values["host"];
    job.workFolder = values["work"];
    job.outputFolder = values["output"];
    job.password = values["password"];
    job.readPhoneBook = values["phone-book"] == "1";
    job.readCallHistory = values["call-history"] == "1";
    if (!ToInt(values["port"], job.port)) return std::nullopt;
    std::string_view rest = values["timeouts"];
    for (int* field : TimeoutFields(job.timeouts)) {
        const std::size_t comma = rest.find(',');
        // Too few numbers fail here, because the remaining text is then empty and ToInt refuses
        // it. Numbers beyond the last field are ignored.
        if (!ToInt(rest.substr(0, comma), *field)) return std::nullopt;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return job;
}

// A success drops the failure text. A failure is cut to 4096 bytes including its first line:
// "failed" and the line break take 7, which leaves 4089 for the reason.
std::string EncodeSiteResult(bool ok, std::string_view failure) {
    if (ok) return "ok";
    std::string text = "failed\n";
    text += failure.empty() ? std::string_view("unknown failure") : failure;
    if (text.size() > 4096) text.resize(4096);
    return text;
}
