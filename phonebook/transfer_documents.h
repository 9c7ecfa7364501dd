// The documents exchanged with the main unit.
//
// Received documents (sys-tan.txt, naisen.txt, naityaklog.txt) are turned into the bodies of the
// tool's work files: the caller has written the work file's header record into `file` and
// appends the body with one of the Convert functions, then writes `file` out as it pleases.
//
//   mode 0: a document received from the main unit, lines ending in comma LF LF (speed dial and
//           call history lose that comma) or LF LF (extension directory);
//   mode 1: a local document, lines ending in LF, commas kept.
//
// For the write, the work files are split into the documents the main unit fetches: twenty
// speed-dial blocks of 500 numbers (sys-tan0000.txt ... sys-tan9500.txt) and the extension
// document (naisen.txt). These have no XML declaration and bare LF line ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml_document.h"

// The speed-dial work file body from the first "systan" element.
void ConvertSpeedDialElement(const CXmlDocument& document, std::string& file, int mode);
// The extension work file body from the first "naisen" element.
void ConvertExtensionElement(const CXmlDocument& document, std::string& file, int mode);
// The call-history work file body from the first "naityaklog" element.
void ConvertCallHistoryElement(const CXmlDocument& document, std::string& file, int mode);

// The data lines of a record file: every line after the header record and the column line
// that starts with a digit, without its line end (LF, and the CR before it).
std::vector<std::string_view> RecordFileDataLines(std::string_view bytes);

// The block documents for the lines of a speed-dial work file, 500 lines each; the last one
// holds the last line (one document with no lines when the file has none).
std::vector<std::string> BuildSpeedDialBlockDocuments(std::string_view workFileBytes);
// The extension document for the lines of an extension work file.
std::string BuildExtensionDocumentBytes(std::string_view workFileBytes);

// The file name of the speed-dial block that starts with the given number: "sys-tan0500.txt".
std::string SpeedDialBlockFileName(int firstNumber);

// Reads the speed-dial work file and writes its blocks: the first to firstBlockFile, the others
// beside it as sys-tan0500.txt, sys-tan1000.txt ... 1 when all were written, 0 when the work
// file cannot be read or a block cannot be written (each block file is replaced whole or not at
// all).
int BuildSpeedDialBlocks(const std::filesystem::path& workFile,
                         const std::filesystem::path& firstBlockFile);
// Reads the extension work file and writes the extension document. 1 written, 0 failed.
int BuildExtensionDocument(const std::filesystem::path& workFile,
                           const std::filesystem::path& outputFile);
