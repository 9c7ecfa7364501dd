// PageTable: the 27 groups of editor pages and, for each page, the field descriptors whose names
// the generated scripts fill and the submitted forms carry.
//
// A script name begins with its group in two digits and gives the page after its first "_"
// (16tansyuku_01m.js: group 16, page 1).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct FieldDescriptor {
    const char* pszFormat;  // printf format of the names, up to four %d; first letter = kind
    int nSets;              // range sets per sub-page; 0: the single name pszFormat itself
    int nVars;              // placeholders, at most 4
    int nSubPages;          // >= 2: one range block per sub-page; 1: one block;
                            // <= 0: one block, variable -nSubPages set from the query number
    std::array<std::uint8_t, 4> seq;  // byte nVars-1: outermost variable ... byte 0: innermost
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges;  // (from, to), per block
};

constexpr int kPageGroups = 27;

// The number of pages of a group 1-27; 0 for any other group.
int PageCount(int group);

// The descriptors of a page, in order; nullptr for a group or page outside the table. Pages whose
// descriptors belong to the data-setting interpreter's commands have an empty list.
const std::vector<FieldDescriptor>* PageDescriptors(int group, int page);
