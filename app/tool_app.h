// CToolApp: the desktop tool's application object. Start-up prepares the process-wide state,
// then the main window runs as a modal dialog; when it closes, the program ends.
#pragma once

#include <wx/app.h>

#include <memory>
#include <mutex>

#include "app/tool_context.h"
#include "app/wx_ui_port.h"
#include "link/cipher_library.h"
#include "platform/clock.h"

class CMainUnitLink;

class CToolApp : public wxApp {
  public:
    CToolApp();
    ~CToolApp() override;

    // The one link object; created by the main window, deleted when the program ends.
    std::unique_ptr<CMainUnitLink> m_pLink;
    // The phone book data lock: held by each browser request and by the phone book menu while it
    // stops the server and commits the edits.
    std::mutex m_csData;

    // Start-up: the cipher library VORNEX_CIPHER_LIBRARY names, the start-up folder, the data
    // image, the socket library. False (the program ends) after the message when the named
    // cipher library cannot be used, and without a word or a window when the socket library
    // cannot start.
    bool OnInit() override;
    // The main window, modally; the program ends when it closes.
    int OnRun() override;
    // Deletes the link and stops the socket library.
    int OnExit() override;

  private:
    // The cipher library of every transfer; empty without the setting (pass-through).
    std::unique_ptr<CCipherLibrary> m_pCipher;
    WxUiPort m_ui;
    RealClock m_clock;
    ToolContext m_context{m_ui, m_clock, m_pLink, m_csData};
};

wxDECLARE_APP(CToolApp);
