#include "app/tool_app.h"

#include "app/main_dlg.h"
#include "app/toolkit_style.h"

bool CToolApp::OnInit() {
    // The tool takes no command-line options, so the base class's parser is not run.
    SetAppName("vornex");
    ApplyCompactControlStyle();
    return true;
}

int CToolApp::OnRun() {
    CMainDlg dialog(nullptr, m_ui);
    SetTopWindow(&dialog);
    dialog.ShowModal();
    SetTopWindow(nullptr);
    return 0;
}

int CToolApp::OnExit() { return wxApp::OnExit(); }
