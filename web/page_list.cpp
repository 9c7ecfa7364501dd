/*
 * Builds the page names from a table of stems and counts on the first call and returns the same
 * list from then on, so a reference to it stays valid between calls.
 */
#include "web/page_list.h"

#include <cstdio>

const std::vector<std::string>& EditorPageNames() {
    static const std::vector<std::string> names = [] {
        struct Group {
            const char* stem;  // group number and name, before "_NNm.html"
            int count;
        };
        static constexpr Group kGroups[] = {
            {"01hosyu", 9},  {"02system", 5},   {"03gaisen", 12}, {"04gaisen", 17},
            {"05gaisen", 3}, {"06gaisen", 14},  {"07naisen", 4},  {"08tel", 5},
            {"09naisen", 1}, {"10gaibu", 5},    {"11other", 2},   {"12isdn", 2},
            {"13kakin", 9},  {"14ip", 1},       {"15digital", 3}, {"16tansyuku", 12},
            {"17tel", 6},    {"18nandemo", 40}, {"19one", 10},
        };
        std::vector<std::string> list;
        for (const Group& group : kGroups) {
            for (int n = 1; n <= group.count; ++n) {
                char name[64];
                // Page numbers start at 1 and have two digits: {"02system", 5} gives
                // "02system_01m.html" to "02system_05m.html".
                std::snprintf(name, sizeof name, "%s_%02dm.html", group.stem, n);
                list.emplace_back(name);
            }
        }
        return list;
    }();
    return names;
}
