// GenerateScript: the script of values for one editor page, as CP932 bytes:
//
//   <!--
//   var arFormat=["m070_0000","n"];      paged tables only, for the requested sub-page
//   var arSeq=[1,0,0];
//   var arParam=[100,149,1,6];
//
//   arVals=[ "...","...", ... ];
//   //-->
//
// Reads the phone book banks, the call-history table and the interpreter; the caller holds the
// data lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr int kScriptLimit = 12000;

// Writes the script of page `pageName` (such as "16tansyuku_01m.js") into `out`, at most `limit`
// characters; `query` is the query text (its leading digits are the sub-page), nullopt for none.
// Returns the space left, or -1 when nothing or not all of it could be produced:
//  - no "_", a group outside 1-27 or a page outside the group's count: `out` stays empty;
//  - a nonzero query on a single-block page: `out` holds only "<!--\r\n";
//  - a value that no longer fits, with its separator and room for the closing, is left out, and
//    so is every value after it; the closing "];\r\n//-->" is written whenever more than 7
//    characters are left, so the script stays a valid one.
int GenerateScript(std::string_view pageName, std::string& out, int limit,
                   std::optional<std::string_view> query);
