/*
 * Cuts keys and numbers out of a field name by scanning its characters, without checking which
 * letter it begins with.
 */
#include "web/field_names.h"

#include "phonebook/field_rules.h"

std::string KeySequenceOfName(std::string_view name) {
    std::string keys = "*";
    for (std::size_t i = 1; i < name.size(); ++i) {
        char c = name[i];
        if (c == 'n' || c == '"' || c == ' ') break;
        if (c == '_') continue;
        // h9321_01n2 gives *932101#: the n ends the scan, so the item digit after it stays out of
        // the keys.
        keys += c == 's' ? '#' : c;
    }
    keys += '#';
    return keys;
}

std::string_view CommandDigitsOfName(std::string_view name) {
    std::size_t end = 1;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    // An empty name is caught here because substr(1) would throw on it.
    return name.size() < 1 ? std::string_view() : name.substr(1, end - 1);
}

int NumberAfterUnderscore(std::string_view name, std::size_t digits) {
    std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return -1;
    return LeadingNumber(name.substr(underscore + 1), digits);
}
