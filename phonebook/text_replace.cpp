/*
 * Copies text piece by piece with the replacement put in at each hit; `text` must not view into
 * `out`, whose buffer may move.
 */
#include "phonebook/text_replace.h"

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    AppendReplacingAll(out, text, from, to);
    return out;
}

void AppendReplacingAll(std::string& out, std::string_view text, std::string_view from,
                        std::string_view to) {
    out.reserve(out.size() + text.size() + text.size() / 8);
    std::size_t pos = 0;
    // An empty `from` would be found at `pos` forever, so the text is then appended unchanged.
    while (!from.empty()) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(text, pos);
}
