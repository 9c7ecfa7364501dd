#include "platform/xml_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/temp_dir.h"

namespace {

// CP932 bytes of the characters that libxml2's own Shift_JIS table refuses, and a half-width
// katakana.
const std::string kMaru1 = "\x87\x40";  // ①
const std::string kKabu = "\x87\x8A";   // ㈱
const std::string kTilde = "\x81\x60";  // ～
const std::string kKanaA = "\xB1";      // ｱ
const std::string kSjisDecl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

class XmlDocumentTest : public ::testing::Test {
  protected:
    // Writes the bytes to a file and loads it.
    int LoadBytes(const std::string& bytes) {
        std::filesystem::path path = m_dir / "doc.xml";
        WriteFileBytes(path, bytes);
        return m_doc.Load(path);
    }

    TempDir m_dir;
    CXmlDocument m_doc;
};

TEST_F(XmlDocumentTest, Cp932CharactersSurviveWithDeclarationOrWithout) {
    const std::string name = kMaru1 + kKabu + kTilde + kKanaA + "\x93\x8C\x8B\x9E";  // ...東京
    const std::string body = "<root><systan>0000,123," + name + ",\xB1\xB2,1,01,0,</systan></root>";
    for (const std::string& decl :
         {kSjisDecl, std::string("<?xml version='1.0' encoding='shift_jis'?>"),
          std::string("<?xml version=\"1.0\"?>"), std::string()}) {
        SCOPED_TRACE(decl);
        ASSERT_EQ(LoadBytes(decl + body), 1) << m_doc.LastErrorText();
        EXPECT_EQ(m_doc.FirstElementText("systan"), "0000,123," + name + ",\xB1\xB2,1,01,0,");
    }
}

TEST_F(XmlDocumentTest, ShiftJisTextComesBackByteForByte) {
    // 髙 as 0xED40 and as 0xFA5C, ≒ as 0x8790, a byte CP932 does not define, a lone lead byte.
    const std::string name = "\xED\x40\xFA\x5C\x87\x90\xA0\x93\x8C";
    for (const std::string& decl : {kSjisDecl, std::string()}) {
        ASSERT_EQ(
            LoadBytes(decl + "<root><systan>0000,1," + name + ",</systan><a>x\x87</a></root>"), 1)
            << m_doc.LastErrorText();
        EXPECT_EQ(m_doc.FirstElementText("systan"), "0000,1," + name + ",");
        EXPECT_EQ(m_doc.FirstElementText("a"), "x\x87");
    }
}

TEST_F(XmlDocumentTest, OtherDeclaredEncodingsAreReadAsDeclaredAndHandedBackAsCp932) {
    // ① and ～ written as UTF-8 in a UTF-8 document.
    ASSERT_EQ(
        LoadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE2\x91\xA0\xEF\xBD\x9E</a>"), 1);
    EXPECT_EQ(m_doc.FirstElementText("a"), kMaru1 + kTilde);
    // A character CP932 cannot hold becomes '?', the rest stays.
    ASSERT_EQ(LoadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x\xC3\xBF"
                        "y</a>"),
              1);
    std::string text = m_doc.FirstElementText("a").value();
    EXPECT_EQ(text.front(), 'x');
    EXPECT_EQ(text.back(), 'y');
    EXPECT_NE(text.find('?'), std::string::npos);
}

TEST_F(XmlDocumentTest, TextIsTrimmedOutsideAndKeepsLineEndsAsLfInside) {
    struct Case {
        const char* content;
        const char* text;
    };
    const Case cases[] = {
        // The received layout: every line ends in comma LF LF; the last comma stays.
        {"\n\n0000,1,\n\n0001,2,\n\n", "0000,1,\n\n0001,2,"},
        // CR LF and a bare CR inside the text both arrive as LF.
        {"\r\n0000,1,\r\n0001,2\r3\r", "0000,1,\n0001,2\n3"},
        {" \t a  b \t\r\n c \t\r\n", "a  b \t\n c"},
        {"", ""},
        {" \n\t ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ASSERT_EQ(LoadBytes(std::string("<root><x>") + c.content + "</x></root>"), 1);
        EXPECT_EQ(m_doc.FirstElementText("x"), c.text);
    }
    // A full-width blank is text, not white space to trim.
    ASSERT_EQ(LoadBytes(kSjisDecl + "<x>\x81\x40"
                                    "a\x81\x40</x>"),
              1);
    EXPECT_EQ(m_doc.FirstElementText("x"),
              "\x81\x40"
              "a\x81\x40");
}

TEST_F(XmlDocumentTest, ElementsComeInDocumentOrderWithTheirDescendantsText) {
    ASSERT_EQ(LoadBytes("<root><e>one<b>two</b><!-- no --><![CDATA[<three>]]></e>"
                        "<c><e>four &amp; &lt;five&gt; &#x41;</e></c><?pi six?></root>"),
              1);
    CXmlElementList list = m_doc.ElementsByTagName("e");
    ASSERT_EQ(list.Length(), 2u);
    EXPECT_EQ(list.Text(0), "onetwo<three>");
    EXPECT_EQ(list.Text(1), "four & <five> A");
    EXPECT_EQ(list.Text(2), "");
    EXPECT_EQ(m_doc.ElementsByTagName("root").Length(), 1u);
    EXPECT_EQ(m_doc.ElementsByTagName("E").Length(), 0u);  // names are case-sensitive
    EXPECT_EQ(m_doc.FirstElementText("missing"), std::nullopt);
    EXPECT_EQ(m_doc.ElementsByTagName("*").Length(), 5u);  // root, e, b, c, e
}

TEST_F(XmlDocumentTest, ListKeepsItsDocumentAfterTheReaderMovesOn) {
    ASSERT_EQ(LoadBytes("<root><a>first</a></root>"), 1);
    CXmlElementList list = m_doc.ElementsByTagName("a");
    ASSERT_EQ(LoadBytes("<root><a>second</a></root>"), 1);
    EXPECT_EQ(list.Text(0), "first");
    EXPECT_EQ(m_doc.FirstElementText("a"), "second");
}

TEST_F(XmlDocumentTest, FailedLoadsReturnZeroAndDropTheEarlierDocument) {
    ASSERT_EQ(LoadBytes("<root><a>x</a></root>"), 1);
    EXPECT_EQ(m_doc.LastErrorCode(), 0);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"bare ampersand in a name", kSjisDecl + "<root><systan>0000,1,A&B,</systan></root>"},
        {"unclosed element", "<root><systan>0000</root>"},
        {"empty file", ""},
        {"two roots", "<a/><b/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadBytes(c.bytes), 0);
        EXPECT_NE(m_doc.LastErrorCode(), 0);
        EXPECT_FALSE(m_doc.LastErrorText().empty());
        EXPECT_EQ(m_doc.ElementsByTagName("a").Length(), 0u);
    }
    EXPECT_EQ(m_doc.Load(m_dir / "missing.xml"), 0);
    EXPECT_EQ(m_doc.LastErrorCode(), -1);
    EXPECT_EQ(m_doc.Path(), m_dir / "missing.xml");
}

TEST_F(XmlDocumentTest, EntitiesOfTheDocumentAreNeverExpanded) {
    WriteFileBytes(m_dir / "secret.txt", "SECRET");
    // An internal entity and an external one pointing at a local file: neither reaches the text.
    std::string doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n<!ENTITY inner \"INNER\">\n"
        "<!ENTITY outer SYSTEM \"" +
        (m_dir / "secret.txt").string() + "\">\n]>\n<root><a>x&inner;y&outer;z</a></root>";
    ASSERT_EQ(LoadBytes(doc), 1) << m_doc.LastErrorText();
    EXPECT_EQ(m_doc.FirstElementText("a"), "xyz");
}

TEST_F(XmlDocumentTest, NestedEntityBombNeitherExpandsNorHangs) {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n<!ENTITY e0 \"AAAAAAAAAA\">\n";
    for (int i = 1; i <= 9; ++i) {
        doc += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) doc += "&e" + std::to_string(i - 1) + ";";
        doc += "\">\n";
    }
    doc += "]>\n<root><a>&e9;</a></root>";
    int loaded = LoadBytes(doc);
    // The parser may refuse the document; if it takes it, the entity stays unexpanded.
    if (loaded == 1) {
        EXPECT_EQ(m_doc.FirstElementText("a"), "");
    } else {
        EXPECT_NE(m_doc.LastErrorCode(), 0);
    }
}

TEST_F(XmlDocumentTest, DocumentInMemoryLoadsAsTheSameFileDoes) {
    const std::string body = "<root><a>" + kMaru1 + kKabu + "</a><a>x</a></root>";
    for (const std::string& bytes : {kSjisDecl + body, body,
                                     std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                 "<root><a>\xE2\x91\xA0</a></root>")}) {
        ASSERT_EQ(LoadBytes(bytes), 1) << m_doc.LastErrorText();
        CXmlDocument inMemory;
        ASSERT_EQ(inMemory.LoadFromBytes(bytes), 1) << inMemory.LastErrorText();
        EXPECT_TRUE(inMemory.Path().empty());
        EXPECT_EQ(inMemory.LastErrorCode(), 0);
        ASSERT_EQ(inMemory.ElementsByTagName("a").Length(), m_doc.ElementsByTagName("a").Length());
        EXPECT_EQ(inMemory.FirstElementText("a"), m_doc.FirstElementText("a"));
    }
    // A malformed document fails as from a file, and drops the document loaded before.
    CXmlDocument inMemory;
    ASSERT_EQ(inMemory.LoadFromBytes(body), 1);
    EXPECT_EQ(inMemory.LoadFromBytes("<root><a>x</b></root>"), 0);
    EXPECT_NE(inMemory.LastErrorCode(), 0);
    EXPECT_EQ(inMemory.ElementsByTagName("a").Length(), 0u);
}

}  // namespace
