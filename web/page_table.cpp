#include "web/page_table.h"

namespace {

constexpr std::array<int, kPageGroups> kPageCounts = {
    10, 5, 14, 18, 2, 16, 4, 5, 5, 5, 2, 2, 15, 4, 3, 1, 1, 1, 1, 1, 1, 1, 3, 10, 1, 12, 11};

using Pages = std::vector<std::vector<FieldDescriptor>>;  // [page - 1]

// One block per sub-page: entries (first + size * k, first + size * k + size - 1), items 1-items.
FieldDescriptor PagedTable(const char* format, int subPages, int first, int size, int items) {
    FieldDescriptor descriptor{format, 1, 2, subPages, {1, 0, 0, 0}, {}};
    for (int k = 0; k < subPages; ++k) {
        int from = first + size * k;
        descriptor.ranges.emplace_back(from, from + size - 1);
        descriptor.ranges.emplace_back(1, items);
    }
    return descriptor;
}

FieldDescriptor ExtensionPage(int from, int to) {
    return FieldDescriptor{"m072_%dn%d", 1, 2, 1, {1, 0, 0, 0}, {{from, to}, {1, 3}}};
}

std::array<Pages, kPageGroups> BuildTable() {
    std::array<Pages, kPageGroups> groups;
    for (int g = 0; g < kPageGroups; ++g) {
        groups[static_cast<std::size_t>(g)].resize(
            static_cast<std::size_t>(kPageCounts[static_cast<std::size_t>(g)]));
    }
    // 16: the speed-dial table, 200 sub-pages of 50 entries with 6 items.
    groups[15][0] = {PagedTable("m070_%04dn%d", 200, 0, 50, 6)};
    // 18 and 19: entries of the interpreter's image addressed by the query number.
    groups[17][0] = {
        FieldDescriptor{"i14_%03d_%02d_%dn%d",
                        2,
                        4,
                        0,
                        {3, 2, 1, 0},
                        {{0, 0}, {1, 16}, {1, 4}, {1, 2}, {0, 0}, {1, 16}, {5, 8}, {1, 2}}}};
    groups[18][0] = {
        FieldDescriptor{"i92_%03d_%02dn%d", 1, 3, 0, {2, 1, 0, 0}, {{0, 0}, {1, 30}, {1, 3}}}};
    // 23: the extension directory, one page per range of positions.
    groups[22][0] = {ExtensionPage(101, 120)};
    groups[22][1] = {ExtensionPage(301, 312)};
    groups[22][2] = {ExtensionPage(601, 604)};
    // 24: the call history, 20 sub-pages of 50 records with 15 items.
    groups[23][0] = {PagedTable("m073_%04dn%02d", 20, 1, 50, 15)};
    return groups;
}

const std::array<Pages, kPageGroups>& Table() {
    static const std::array<Pages, kPageGroups> table = BuildTable();
    return table;
}

}  // namespace

int PageCount(int group) {
    if (group < 1 || group > kPageGroups) return 0;
    return kPageCounts[static_cast<std::size_t>(group - 1)];
}

const std::vector<FieldDescriptor>* PageDescriptors(int group, int page) {
    if (page < 1 || page > PageCount(group)) return nullptr;
    return &Table()[static_cast<std::size_t>(group - 1)][static_cast<std::size_t>(page - 1)];
}
