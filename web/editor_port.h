// The editor server's port and document root as a desktop user gets them without privileges or
// configuration.
#pragma once

#include <filesystem>

struct EditorPortChoice {
    int port;
    // When the port cannot be bound for want of privileges, listen on one the system chooses.
    bool freePortFallback;
};

// `requested` (0 to 65535) when given (not negative); else the value of VORNEX_HTTP_PORT when
// it is a port number (0 to 65535; other text is ignored); else 80 with the fallback.
EditorPortChoice ChooseEditorPort(int requested, const char* environmentValue);

// HTMLFiles/ beside the executable; in an installed layout (bin/ beside share/) the first of
// that and ../share/vornex/HTMLFiles that exists.
std::filesystem::path DefaultDocumentRoot();
