// The start-up state of the in-memory image of the main unit's data, and the start-up folder.
//
// The desktop tool calls InitialiseDataImage once at start-up, before its main window exists.
#pragma once

#include <string>

// The current directory at start-up: the folder that receives the main unit's files and holds
// the files sent to it. No trailing separator.
extern std::string g_szStartDir;

// Start-up of the data image, in order:
//  - g_szStartDir := the current directory (empty when it cannot be determined);
//  - the phone book banks get their start-up content, HeaderAnnotation becomes blanks, the
//    edit-check state is cleared and the interpreter's own areas get their initial state;
//  - DuplicateCheck := 1 (duplicate registration refused);
//  - every UsageGroupList empty.
void InitialiseDataImage();

// The interpreter's own areas: every terminal idle with a blank display line.
void InitialiseInterpreterAreas();
