// An XML document from the main unit (or a local document) parsed from bytes, every element's
// text read, and the received speed-dial, extension and call-history elements turned into work
// file bodies in both modes.
#include "fuzz/fuzz_input.h"
#include "phonebook/transfer_documents.h"
#include "platform/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CXmlDocument document;
    if (document.LoadFromBytes(FuzzText(data, size)) != 1) return 0;
    CXmlElementList all = document.ElementsByTagName("*");
    for (std::size_t i = 0; i < all.Length() && i < 64; ++i) (void)all.Text(i);
    for (int mode : {0, 1}) {
        std::string file;
        ConvertSpeedDialElement(document, file, mode);
        ConvertExtensionElement(document, file, mode);
        ConvertCallHistoryElement(document, file, mode);
        (void)RecordFileDataLines(file);
    }
    return 0;
}
