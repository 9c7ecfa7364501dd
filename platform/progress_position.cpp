#include "platform/progress_position.h"

#include <algorithm>

int StepPosition(int startPos, int endPos, int range, int nCnt) {
    int position;
    if (range == 0) {
        position = endPos;
    } else if (nCnt < 0) {
        position = startPos;
    } else {
        const double share = static_cast<double>(nCnt) / static_cast<double>(range);
        position = static_cast<int>(startPos + (endPos - startPos) * share);
        if (position >= endPos) position = endPos;
    }
    return std::clamp(position, 0, 100);
}
