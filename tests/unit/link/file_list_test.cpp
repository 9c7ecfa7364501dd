/*
 * Checks the list document that tells the other side which files to transfer, the names a write
 * selection produces, and the names that may be served. WriteSelectionFileList turns chosen
 * indexes into file names, and BuildFileListDocument wraps such names in tags with the host text
 * in front; ServedFileName is a separate lookup by name.
 */
#include "link/file_list.h"

#include <gtest/gtest.h>

TEST(FileList, ReadListCarriesTheHostTextInListOrder) {
    EXPECT_EQ(BuildFileListDocument({"naisen.txt", "sys-tan.txt"}, true, "pbx-main"),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n"
              "<NAISEN>pbx-main/naisen.txt</NAISEN>\r\n"
              "<SYS-TAN>pbx-main/sys-tan.txt</SYS-TAN>\r\n"
              "</root>\r\n");
    // The tag is not always the file name in capitals: naityaklog.txt gets NAITYAK.
    EXPECT_EQ(BuildFileListDocument({"naityaklog.txt"}, true, "10.0.0.2"),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n"
              "<NAITYAK>10.0.0.2/naityaklog.txt</NAITYAK>\r\n</root>\r\n");
}

TEST(FileList, WriteOfBlocksZeroAndNineteenAndTheExtensionDirectory) {
    int selection[kWriteSelCount] = {};
    selection[0] = 1;
    // An index below 20 names its block by index * 500, so 19 gives 9500. Index 20 is the
    // extension directory, and as the last name chosen it appears twice.
    selection[19] = 1;
    selection[20] = 1;
    std::vector<std::string> list = WriteSelectionFileList(selection);
    EXPECT_EQ(list, (std::vector<std::string>{"sys-tan0000.txt", "sys-tan9500.txt", "naisen.txt",
                                              "naisen.txt"}));
    EXPECT_EQ(BuildFileListDocument(list, false, "192.168.1.20"),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n"
              "<SYS-TAN0000>192.168.1.20/sys-tan0000.txt</SYS-TAN0000>\r\n"
              "<SYS-TAN9500>192.168.1.20/sys-tan9500.txt</SYS-TAN9500>\r\n"
              "<NAISEN>192.168.1.20/naisen.txt</NAISEN>\r\n"
              "<NAISEN>192.168.1.20/naisen.txt</NAISEN>\r\n"
              "</root>\r\n");
}

TEST(FileList, WriteSelectionDoublesTheLastName) {
    int selection[kWriteSelCount] = {};
    // With nothing chosen there is no last name to double, so the list stays empty.
    EXPECT_TRUE(WriteSelectionFileList(selection).empty());
    selection[0] = 1;
    EXPECT_EQ(WriteSelectionFileList(selection),
              (std::vector<std::string>{"sys-tan0000.txt", "sys-tan0000.txt"}));
    selection[0] = 0;
    selection[7] = 1;
    selection[8] = 1;
    EXPECT_EQ(WriteSelectionFileList(selection),
              (std::vector<std::string>{"sys-tan3500.txt", "sys-tan4000.txt", "sys-tan4000.txt"}));
}

TEST(FileList, EntriesGetTheTagOfTheFirstMatchingRowOrAreSkipped) {
    // Case is ignored in matching: the tag is in capitals, but the name goes into the entry as it
    // was given. sys-tan.txt.bak and unknown.txt match no row and leave no entry, so six names
    // give four.
    EXPECT_EQ(BuildFileListDocument({"SYS-TAN0500.TXT", "sys-tan.txt.bak", "unknown.txt",
                                     "dset-9000.txt", "dset-300.txt", "data-set.txt"},
                                    false, "h"),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n"
              "<SYS-TAN0500>h/SYS-TAN0500.TXT</SYS-TAN0500>\r\n"
              "<DSET-9000>h/dset-9000.txt</DSET-9000>\r\n"
              "<DSET-300>h/dset-300.txt</DSET-300>\r\n"
              "<DATA-SET>h/data-set.txt</DATA-SET>\r\n"
              "</root>\r\n");
}

TEST(FileList, ServedNames) {
    int served = 0;
    const char* names[] = {"file_list.xml", "data-set.txt", "sys-tan.txt",  "naisen.txt",
                           "one-touch.txt", "nandemo.txt",  "dset-9000.txt"};
    for (const char* name : names) {
        ASSERT_TRUE(ServedFileName(name).has_value()) << name;
        EXPECT_EQ(*ServedFileName(name), name);
    }
    for (int n = 0; n <= 9500; n += 500) {
        char name[32];
        std::snprintf(name, sizeof name, "sys-tan%04d.txt", n);
        served += ServedFileName(name).has_value() ? 1 : 0;
    }
    for (int h = 0; h <= 8; ++h) {
        served += ServedFileName("dset-" + std::to_string(h) + "00.txt").has_value() ? 1 : 0;
    }
    // The 7 single names, 20 blocks from 0 to 9500 and 9 dset names from 000 to 800 make 36. One
    // refused name in either loop makes the sum fall short.
    EXPECT_EQ(served + 7, 36);
    // Found without regard to case, and given back in lower case.
    EXPECT_EQ(ServedFileName("FILE_LIST.XML"), "file_list.xml");
    EXPECT_EQ(ServedFileName("Sys-Tan9500.TXT"), "sys-tan9500.txt");
    // This name has a tag in the list document, yet it is not served.
    EXPECT_FALSE(ServedFileName("naityaklog.txt").has_value());
    // The whole text has to match a name, so a path in front of a served one is refused.
    EXPECT_FALSE(ServedFileName("../naisen.txt").has_value());
    EXPECT_FALSE(ServedFileName("sys-tan10000.txt").has_value());
    EXPECT_FALSE(ServedFileName("").has_value());
}
