// Entry point of the GUI tests: starts the toolkit on the test screen, then runs the tests on
// the GUI thread. No event loop runs between tests, as in the tool, where every loop belongs to a
// modal dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>

#include "app/toolkit_style.h"
#include "gui_test_support.h"

bool g_bModalDialogsShow = false;

namespace {

class CGuiTestApp : public wxApp {
  public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        ApplyCompactControlStyle();
        return true;
    }
};

// A modal dialog that no wxTEST_DIALOG expects would wait for a user forever: it fails the test
// and is cancelled at once.
class CUnexpectedDialogGuard : public wxModalDialogHook {
  protected:
    int Enter(wxDialog* dialog) override {
        if (g_bModalDialogsShow) return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << func.utf8_string() << ": "
                                          << cond.utf8_string() << " " << msg.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new CGuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxSetAssertHandler(ReportAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    CUnexpectedDialogGuard guard;
    guard.Register();
    const int result = RUN_ALL_TESTS();
    guard.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
