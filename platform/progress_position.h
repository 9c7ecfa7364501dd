// Where a progress bar stands inside a step: the arithmetic every progress display shares.
#pragma once

// Position (0-100) of the count nCnt within a step from startPos to endPos spanning range
// counts: endPos when range is 0, startPos for a negative count, otherwise the share of the
// step truncated toward zero and never beyond endPos.
int StepPosition(int startPos, int endPos, int range, int nCnt);
