// The range of 取り込み as a person types it: read leniently (blanks, full-width digits, ～),
// and when it cannot be read, what is wrong and the form expected, as the dialog says it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "contacts/contact_placement.h"

struct ImportRangeInput {
    std::optional<SpeedDialRange> Range;
    std::string Problem;  // UTF-8, empty when Range holds the range
};

ImportRangeInput ReadImportRange(std::string_view utf8);

// "0100-0499".
std::string ImportRangeText(SpeedDialRange range);

// The first block of 500 numbers (0000-0499, 0500-0999, ...) with `needed` free numbers, as
// `freeIn` counts them; when none has that many, the block with the most.
SpeedDialRange FirstImportBlockWithRoom(const std::function<int(SpeedDialRange)>& freeIn,
                                        int needed);
