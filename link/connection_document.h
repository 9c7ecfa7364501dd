// The facts the tool checks in the main unit's connection.xml: firmware version, device type
// and password, each the text of the first element of its name.
#pragma once

#include <optional>
#include <string>

#include "platform/xml_document.h"

struct ConnectionFacts {
    std::optional<std::string> firmwareVersion;  // "fw_ver"
    std::optional<std::string> deviceType;       // "dev_type"
    std::optional<std::string> password;         // "password"
};

// The facts of a loaded document; an element the document lacks stays nullopt.
ConnectionFacts ReadConnectionFacts(const CXmlDocument& document);

// The leading decimal number of a firmware version, as a C conversion reads it (0 without
// digits).
long FirmwareMajor(const std::string& firmwareVersion);
