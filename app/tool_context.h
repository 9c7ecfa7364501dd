// ToolContext: what the main window and its operations work with. The application object owns
// every part of it for the whole run; tests make their own.
#pragma once

#include <memory>
#include <mutex>

class CCipher;
class Clock;
class CMainUnitLink;
class UiPort;

struct ToolContext {
    UiPort& ui;
    // Every deliberate wait of the link.
    Clock& clock;
    // The one link object: the main window creates it when still empty; it stays null only when
    // it could not be allocated.
    std::unique_ptr<CMainUnitLink>& link;
    // The data lock (m_csData): held by each browser request, and by the menus and the local file
    // operations around their access to the banks and the call-history table.
    std::mutex& csData;
    // The cipher library loaded at start-up; nullptr: the link's pass-through cipher.
    CCipher* cipher = nullptr;
};
