/*
 * Looks up three connection.xml elements by name and takes the leading number of a version text:
 * "12.05" gives 12.
 */
#include "link/connection_document.h"

#include <cstdlib>

ConnectionFacts ReadConnectionFacts(const CXmlDocument& document) {
    return {document.FirstElementText("fw_ver"), document.FirstElementText("dev_type"),
            document.FirstElementText("password")};
}

long FirmwareMajor(const std::string& firmwareVersion) {
    return std::strtol(firmwareVersion.c_str(), nullptr, 10);
}
