// Where a test finds the build's programs and the source tree's test files. The paths are kept
// relative to the test executable's folder, so that a compiled test is the same in any clone.
#pragma once

// The path RELATIVE (to the folder of the running executable) made absolute; the text lives as
// long as the process.
const char* VornexTestPath(const char* relative);
