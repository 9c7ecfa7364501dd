#include "app/tool_app.h"

#include "app/main_dlg.h"
#include "app/toolkit_style.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "link/tcp_socket.h"

CToolApp::CToolApp() = default;

CToolApp::~CToolApp() = default;

bool CToolApp::OnInit() {
    // The tool takes no command-line options, so the base class's parser is not run.
    SetAppName("vornex");
    ApplyCompactControlStyle();
    if (!LoadStartupCipher(m_ui, m_pCipher)) return false;
    m_context.cipher = m_pCipher.get();
    // The start-up folder is the current directory, the banks get their start-up content, the
    // duplicate check is on and the usage lists are empty.
    InitialiseDataImage();
    m_pLink.reset();
    if (SocketsStartup() != 0) return false;
    return true;
}

int CToolApp::OnRun() {
    CMainDlg dialog(nullptr, m_context);
    SetTopWindow(&dialog);
    dialog.ShowModal();
    SetTopWindow(nullptr);
    return 0;
}

int CToolApp::OnExit() {
    m_pLink.reset();
    SocketsCleanup();
    return wxApp::OnExit();
}
