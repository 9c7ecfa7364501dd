/*
 * Decides which files a transfer names and which names may be fetched. One ordered table of tags
 * and file names serves both the list document and the check of a requested name. A phone book
 * write starts from an array of selection flags, which becomes a list of file names in the form
 * the list document accepts.
 */
#include "link/file_list.h"

#include <cstdio>

#include "phonebook/transfer_documents.h"

int g_bWriteSel[kWriteSelCount] = {};

namespace {

struct FileListTag {
    std::string tag;
    std::string fileName;
};

// The order decides which tag a name gets.
const std::vector<FileListTag>& FileListTags() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<FileListTag> tags = [] {
        std::vector<FileListTag> rows;
        rows.push_back({"DATA-SET", "data-set.txt"});
        char buffer[32];
        for (int number = 0; number <= 9500; number += 500) {
            std::snprintf(buffer, sizeof buffer, "SYS-TAN%04d", number);
            rows.push_back({buffer, SpeedDialBlockFileName(number)});
        }
        // Must follow the numbered rows. Its tag is a prefix of theirs, so placed earlier it would
        // claim "sys-tan0500.txt", and the file name test would then drop that entry.
        rows.push_back({"SYS-TAN", "sys-tan.txt"});
        rows.push_back({"NAISEN", "naisen.txt"});
        rows.push_back({"ONE-TOUCH", "one-touch.txt"});
        rows.push_back({"NANDEMO", "nandemo.txt"});
        for (int hundred = 0; hundred <= 8; ++hundred) {
            std::snprintf(buffer, sizeof buffer, "%d00", hundred);
            rows.push_back({std::string("DSET-") + buffer, std::string("dset-") + buffer + ".txt"});
        }
        rows.push_back({"DSET-9000", "dset-9000.txt"});
        rows.push_back({"NAITYAK", "naityaklog.txt"});
        return rows;
    }();
    return tags;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::string BuildFileListDocument(const std::vector<std::string>& fileList, bool download,
                                  std::string_view address) {
    std::string text = "<root>\r\n<UD-TYPE>";
    text += download ? "DOWNLOAD" : "UPLOAD";
    text += "</UD-TYPE>\r\n";
    for (const std::string& entry : fileList) {
        std::string upper = UpperAscii(entry);
        for (const FileListTag& row : FileListTags()) {
            // An entry shorter than the tag compares unequal, so no separate length test is
            // needed.
            if (upper.compare(0, row.tag.size(), row.tag) != 0) continue;
            if (upper == UpperAscii(row.fileName)) {
                text += "<" + row.tag + ">";
                text += address;
                text += "/" + entry + "</" + row.tag + ">\r\n";
            }
            // The first matching tag settles the entry even when the file name differs:
            // "sys-tan0123.txt" stops at the SYS-TAN row and gets no line.
            break;
        }
    }
    text += "</root>\r\n";
    return text;
}

std::optional<std::string> ServedFileName(std::string_view name) {
    std::string upper = UpperAscii(name);
    if (upper == "FILE_LIST.XML") return std::string("file_list.xml");
    for (const FileListTag& row : FileListTags()) {
        if (row.fileName == "naityaklog.txt") continue;
        // Returns the table's spelling, not the caller's: "NAISEN.TXT" gives "naisen.txt".
        if (upper == UpperAscii(row.fileName)) return row.fileName;
    }
    return std::nullopt;
}

std::vector<std::string> WriteSelectionFileList(const int (&selection)[kWriteSelCount]) {
    std::vector<std::string> list;
    for (int block = 0; block < kWriteSelCount - 1; ++block) {
        // The index times 500 is the block's first number, so entry 3 stands for 1500. Values
        // other than 1 count as not selected.
        if (selection[block] == 1) list.push_back(SpeedDialBlockFileName(block * 500));
    }
    if (selection[kWriteSelCount - 1] == 1) list.push_back("naisen.txt");
    // With only the extension directory selected, the list holds naisen.txt twice. The test keeps
    // back() from being called on an empty vector.
    if (!list.empty()) list.push_back(list.back());
    return list;
}
