// The editor's search scripts: entries found by name, reading or number, the free numbers of a
// block and the counts per block, produced in memory like the pages' scripts of values, from
// the bank the speed-dial pages show (so what is found is what the page will show):
//
//   vx_find.js?TEXT   TEXT percent-encoded UTF-8 (the browser's encodeURIComponent);
//                     arVals=[FOUND, KEY,PHONE,NAME,READING,USAGE, ...]: FOUND matches in all, the
//                     first kMaxListedMatches listed (fewer when the script would pass the pages'
//                     limit, kScriptLimit), KEY "NNNN" or "Ennn" (extension position)
//   vx_free.js?B      arVals=[COUNT, N, ...]: the free numbers of block B (0-19, 500 numbers each)
//   vx_count.js       arVals=[TOTAL, C0, ..., C19]: the numbers in use, in all and per block
//
// Reads the banks and never changes them (no commit, no reload); the caller holds the data lock.
#pragma once

#include <string>
#include <string_view>

constexpr int kMaxListedMatches = 100;

// True for the names above ("vx_find.js", ...), which no listed page has.
bool IsSearchScriptName(std::string_view pageName);

// The script of a search name and its query (undecoded, without "?"), as CP932 bytes. False,
// with `script` empty, for another name or a free-number block outside 0-19.
bool MakeSearchScript(std::string_view pageName, std::string_view query, std::string& script);
