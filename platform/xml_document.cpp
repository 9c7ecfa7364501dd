/*
 * Turns XML bytes into a libxml2 tree and reads element text back out as CP932. Loading first
 * decides who decodes: CP932 input is converted here to UTF-8 with awkward bytes carried as
 * private-use characters, and other input is left to the parser. The carried flag then travels
 * with the document into each element list, because names going in and text coming out must use
 * the matching conversion. Lists share ownership of the tree, so they outlast a later load.
 */
#include "platform/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/text_encoding.h"

namespace {

void InitParserOnce() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Sizes are compared first, so the walk cannot run past the end of b. The casts matter because
// tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsCp932Name(std::string_view encoding) {
    static constexpr std::array<std::string_view, 9> kNames = {
        "Shift_JIS", "Shift-JIS", "SJIS",     "x-sjis",    "Windows-31J",
        "CP932",     "MS932",     "MS_Kanji", "csShiftJIS"};
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::string_view n) { return EqualsIgnoreCase(n, encoding); });
}

enum class Decoding {
    Cp932,     // convert to UTF-8 ourselves, carrying bytes, then parse ignoring the declaration
    AsParsed,  // let the parser follow the byte order mark or the declaration
};

// How the bytes are to be decoded: CP932 when the declaration names it or names no encoding at
// all (or there is no declaration); the parser's own detection for byte order marks and for
// every other declared encoding.
Decoding ChooseDecoding(std::string_view bytes) {
    // Byte order marks win over any declaration. The last two patterns are "<?" in UTF-16 without
    // a mark; they need the explicit length 4, since a plain literal would end at its first zero
    // byte.
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFE\xFF") ||
        bytes.starts_with("\xFF\xFE") || bytes.starts_with(std::string_view("<\0?\0", 4)) ||
        bytes.starts_with(std::string_view("\0<\0?", 4))) {
        return Decoding::AsParsed;
    }
    if (!bytes.starts_with("<?xml")) return Decoding::Cp932;
    // For <?xml version="1.0" encoding="SJIS"?> the word is found at 20, the opening quote at 29
    // and the same quote character again at 34, so the name is the 4 characters from 30. Without a
    // closing "?>" the search covers all the bytes.
    std::string_view decl = bytes.substr(0, bytes.find("?>"));
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return Decoding::Cp932;
    std::size_t quote = decl.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return Decoding::AsParsed;
    std::size_t end = decl.find(decl[quote], quote + 1);
    if (end == std::string_view::npos) return Decoding::AsParsed;
    std::string_view name = decl.substr(quote + 1, end - quote - 1);
    return IsCp932Name(name) ? Decoding::Cp932 : Decoding::AsParsed;
}

std::string QualifiedName(const xmlNode* node) {
    // The node's name lacks the prefix, so prefix "a" and name "b" are joined to "a:b"; a search
    // for "b" alone does not find that element.
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr) {
        name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":" + name;
    }
    return name;
}

// Text and CDATA content below the node, in document order. Entity references are skipped:
// the document's own entities are never expanded.
void AppendText(const xmlNode* node, std::string& out) {
    // Recursion keeps the order: <a>x<b>y</b>z</a> gives "xyz". Comments and processing
    // instructions fall to the default and add nothing.
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        switch (child->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (child->content != nullptr) {
                    out += reinterpret_cast<const char*>(child->content);
                }
                break;
            case XML_ELEMENT_NODE:
                AppendText(child, out);
                break;
            default:
                break;
        }
    }
}

std::string_view TrimXmlBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(kBlanks);
    // Text of blanks only ends here; substr would throw on a start of npos.
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

void CollectElements(const xmlNode* node, const std::string& name,
                     std::vector<const xmlNode*>& out) {
    for (const xmlNode* child = node; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        // An element is added before its children are visited, which gives document order, and a
        // match nested in another match is listed too. "*" takes every element.
        if (name == "*" || QualifiedName(child) == name) out.push_back(child);
        CollectElements(child->children, name, out);
    }
}

}  // namespace

std::string CXmlElementList::Text(std::size_t index) const {
    if (index >= m_nodes.size()) return {};
    std::string utf8;
    AppendText(m_nodes[index], utf8);
    // Carried characters must go back through the carrying conversion to become their original
    // bytes again.
    return m_carried ? CarriedUtf8ToCp932(TrimXmlBlanks(utf8))
                     : Utf8ToCp932Lossy(TrimXmlBlanks(utf8));
}

int CXmlDocument::Load(const std::filesystem::path& path) {
    m_path = path;
    // Dropped before the file is opened, so a failed load leaves no document. The -1 stands for
    // failures that come before the parser runs.
    m_doc.reset();
    m_nLastError = -1;

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_strLastError = "the file cannot be opened";
        return 0;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        m_strLastError = "the file cannot be read";
        return 0;
    }
    return Parse(std::move(bytes));
}

int CXmlDocument::LoadFromBytes(std::string_view bytes) {
    m_path.clear();
    m_doc.reset();
    m_nLastError = -1;
    return Parse(std::string(bytes));
}

int CXmlDocument::Parse(std::string bytes) {
    const char* encoding = nullptr;
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    const bool carried = ChooseDecoding(bytes) == Decoding::Cp932;
    if (carried) {
        // Every byte of the text comes back as it stood: a name with 0xED40 or a stray byte
        // goes back to the main unit unchanged instead of changing or failing the document.
        bytes = Cp932ToCarriedUtf8(bytes);
        encoding = "UTF-8";
        // The bytes are UTF-8 by now but the declaration may still say Shift_JIS; obeying it would
        // decode them a second time.
        options |= XML_PARSE_IGNORE_ENC;
    }
    // The parser takes its length as an int. The test follows the conversion because that can
    // lengthen the text: a half-width katakana grows from one byte to three.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        m_strLastError = "the file is too large";
        return 0;
    }

    InitParserOnce();
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(),
                                                                    xmlFreeParserCtxt);
    if (!ctxt) {
        m_strLastError = "out of memory";
        return 0;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, encoding, options);
    if (doc == nullptr) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        // A code of 0 would read as success, so it becomes -1.
        m_nLastError = error != nullptr && error->code != 0 ? error->code : -1;
        m_strLastError = error != nullptr && error->message != nullptr
                             ? std::string(TrimXmlBlanks(error->message))
                             : "the document is not well-formed";
        if (error != nullptr && error->line > 0) {
            m_strLastError += " (line " + std::to_string(error->line) + ")";
        }
        return 0;
    }
    // The deleter frees the tree when the last holder, document or list, lets go.
    m_doc.reset(doc, xmlFreeDoc);
    m_carried = carried;
    m_nLastError = 0;
    m_strLastError.clear();
    return 1;
}

CXmlElementList CXmlDocument::ElementsByTagName(std::string_view name) const {
    CXmlElementList list;
    if (!m_doc) return list;
    // The list's nodes are raw pointers into this tree, so it must hold a share.
    list.m_doc = m_doc;
    list.m_carried = m_carried;
    CollectElements(xmlDocGetRootElement(m_doc.get()),
                    m_carried ? Cp932ToCarriedUtf8(name) : Cp932ToUtf8Lossy(name), list.m_nodes);
    return list;
}

std::optional<std::string> CXmlDocument::FirstElementText(std::string_view name) const {
    CXmlElementList list = ElementsByTagName(name);
    // An element that exists but is empty gives an empty string, not nullopt.
    if (list.Length() == 0) return std::nullopt;
    return list.Text(0);
}
