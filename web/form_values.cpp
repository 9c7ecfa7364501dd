/*
 * Splits a form body into name and value views, then decodes one value at a time. The views point
 * into the body, which must outlive them, and names stay undecoded.
 */
#include "web/form_values.h"

#include "link/http_message.h"
#include "phonebook/field_rules.h"

namespace {

bool IsEscape(std::string_view value, std::size_t i) {
    // The length test comes first so that both digits exist; a % without two hex digits after it
    // is kept as plain text.
    return value[i] == '%' && i + 2 < value.size() && HexDigitValue(value[i + 1]) >= 0 &&
           HexDigitValue(value[i + 2]) >= 0;
}

std::string Decode(std::string_view value, bool name) {
    std::string text;
    int pieces = 0;
    bool inRun = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '&' || c == '=' || c == '\r' || c == '\n') break;
        if (name && (c == ',' || c == '<' || c == '>' || c == '\t')) break;
        if (IsEscape(value, i)) {
            // Each escape is one piece and each run of plain characters another, so "%83e%83X" has
            // four. The limit is tested only at an escape: a plain run after twenty pieces is
            // still added.
            if (name && pieces >= 20) break;
            text +=
                static_cast<char>(HexDigitValue(value[i + 1]) * 16 + HexDigitValue(value[i + 2]));
            i += 2;
            ++pieces;
            inRun = false;
            continue;
        }
        if (!inRun) {
            ++pieces;
            inRun = true;
        }
        text += c == '+' ? ' ' : c;
    }
    return text;
}

}  // namespace

std::vector<FormPair> SplitFormPairs(std::string_view body) {
    body = body.substr(0, body.find('\0'));
    std::vector<FormPair> pairs;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        std::size_t equals = pair.find('=');
        // Text without "=" ends the split: "a=1&b&c=3" yields only a, whereas the empty pair in
        // "a=1&&b=2" is skipped.
        if (equals == std::string_view::npos) break;
        pairs.push_back(FormPair{pair.substr(0, equals), pair.substr(equals + 1)});
    }
    return pairs;
}

std::string PlainDecode(std::string_view value) { return Decode(value, false); }

std::string NameDecode(std::string_view value) { return Decode(value, true); }

std::string CutText(std::string_view text, std::size_t width) {
    return std::string(text.substr(0, SjisCutLength(text, width)));
}
