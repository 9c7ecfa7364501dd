#include "app/tool_app.h"

#include <csignal>
#include <cstdlib>

#include "app/main_dlg.h"
#include "app/toolkit_style.h"
#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "link/tcp_socket.h"
#include "platform/pending_files.h"
#include "platform/user_data_folder.h"

namespace {

// The option of the desktop entry: started from the desktop menu, the tool keeps its work files
// in the user's data folder instead of the folder the menu happened to start it in.
constexpr const char* kDataFolderOption = "--data-folder";

}  // namespace

// Runs before the toolkit starts. The tool's windows are drawn without OpenGL, so GTK is told
// not to open a GL display for them: with a software GL driver that alone maps some 40 MB
// (about half the tool's resident memory at start-up) and changes nothing on the screen. A
// GDK_GL the user set is kept.
CToolApp::CToolApp() { setenv("GDK_GL", "disable", 0); }

CToolApp::~CToolApp() = default;

bool CToolApp::OnInit() {
    // The tool's only option is the desktop entry's; the base class's parser is not run.
    SetAppName("vornex");
    // A save beyond the file-size limit fails as on a full disk (and leaves no partial file)
    // instead of ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // A save cut short by SIGINT, SIGTERM or SIGHUP leaves no partial file beside the user's.
    RemovePendingFilesOnSignals();
    ApplyCompactControlStyle();
    if (argc > 1 && argv[1] == wxString(kDataFolderOption)) {
        std::string error;
        if (!EnterUserDataFolder(error)) {
            m_ui.MessageBox(0, "\n作業フォルダを用意できません。\n" + error + "\n", "エラー",
                            MessageStyle::Error);
            return false;
        }
    }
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
