// CToolApp: the desktop tool's application object. Start-up prepares the process-wide state,
// then the main window runs as a modal dialog; when it closes, the program ends.
#pragma once

#include <wx/app.h>

#include <mutex>

#include "app/wx_ui_port.h"

class CToolApp : public wxApp {
  public:
    // The phone book data lock: held by each browser request and by the phone book menu while it
    // stops the server and commits the edits.
    std::mutex m_csData;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    UiPort& Ui() { return m_ui; }

  private:
    WxUiPort m_ui;
};

wxDECLARE_APP(CToolApp);
