#include "platform/progress_position.h"

#include <algorithm>

int StepPosition(int startPos, int endPos, int range, int nCnt) {
    if (range == 0) return std::clamp(endPos, 0, 100);
    if (nCnt < 0) return std::clamp(startPos, 0, 100);
    // Worked out in double and clamped before the conversion: a count far beyond the range (or a
    // span wider than int) must give 0 or 100, never an out-of-range conversion.
    const double share = static_cast<double>(nCnt) / static_cast<double>(range);
    double position = startPos + (static_cast<double>(endPos) - startPos) * share;
    if (position >= endPos) position = endPos;
    return static_cast<int>(std::clamp(position, 0.0, 100.0));
}
