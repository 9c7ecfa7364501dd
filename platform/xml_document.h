// CXmlDocument: loads an XML file, or a document in memory, and hands out the text of named
// elements as CP932 bytes.
//
//   CXmlDocument doc;
//   if (!doc.Load(path)) ...;                           // 1 parsed, 0 not (or LoadFromBytes)
//   CXmlElementList list = doc.ElementsByTagName("systan");
//   if (list.Length() > 0) text = list.Text(0);         // or doc.FirstElementText("systan")
//
// Decoding: a document that declares "Shift_JIS" (or another name of the same code page), and a
// document without a declaration, is read as CP932, so that ①, ㈱, ～ and the other characters
// Japanese business names use load; its text comes back byte for byte as it stood, also codes
// that Unicode would change (0xED40, 0x8790) and bytes CP932 does not define. Other declared
// encodings are read as declared and converted to CP932.
//
// Safety: the reader never touches the network, loads no external DTD and expands no entity of
// the document's own DTD (a reference to one contributes nothing to the text). The predefined
// entities (&amp; ...) and character references are ordinary text.
//
// Text: the concatenated text and CDATA content of the element and its descendants, line ends
// as LF, with leading and trailing blanks, TABs, CRs and LFs removed and the white space inside
// kept; characters that CP932 cannot hold (in a document of another encoding) become '?'.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

// The elements of one tag name, in document order. Keeps its document alive.
class CXmlElementList {
  public:
    std::size_t Length() const { return m_nodes.size(); }
    // The element's text as CP932 bytes; empty when the index is out of range.
    std::string Text(std::size_t index) const;

  private:
    friend class CXmlDocument;
    std::shared_ptr<_xmlDoc> m_doc;
    std::vector<const _xmlNode*> m_nodes;
    bool m_carried = false;
};

class CXmlDocument {
  public:
    // Parses the file. 1 when it was parsed, 0 otherwise (missing, unreadable, malformed); the
    // reason is kept in LastErrorCode and LastErrorText. A failed load drops the earlier document.
    int Load(const std::filesystem::path& path);
    // Parses a document already in memory, as Load parses a file's bytes; Path() is then empty.
    int LoadFromBytes(std::string_view bytes);
    // Every element with that tag name in document order; an empty list before a load.
    CXmlElementList ElementsByTagName(std::string_view name) const;
    // The text of the first element with that tag name; nullopt when there is none.
    std::optional<std::string> FirstElementText(std::string_view name) const;

    const std::filesystem::path& Path() const { return m_path; }
    // The parser's error number of the last failed load (0 after a successful one, -1 when the
    // file could not be read or decoded) and its description.
    int LastErrorCode() const { return m_nLastError; }
    const std::string& LastErrorText() const { return m_strLastError; }

  private:
    // Decodes and parses the bytes of a document; the result of Load and LoadFromBytes.
    int Parse(std::string bytes);

    std::filesystem::path m_path;
    std::shared_ptr<_xmlDoc> m_doc;
    // True when the document was read as CP932 with its bytes carried through the parser.
    bool m_carried = false;
    int m_nLastError = 0;
    std::string m_strLastError;
};
