// The main unit's connection.xml as the tool reads it: firmware version, device type and
// password, and the firmware's major number.
#include "fuzz/fuzz_input.h"
#include "link/connection_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CXmlDocument document;
    if (document.LoadFromBytes(FuzzText(data, size)) != 1) return 0;
    ConnectionFacts facts = ReadConnectionFacts(document);
    if (facts.firmwareVersion) (void)FirmwareMajor(*facts.firmwareVersion);
    return 0;
}
