#include "gui_test_support.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <thread>

namespace {

void RunPendingEvents() {
    wxEventLoopGuarantor loopGuard;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
}

}  // namespace

void RunEventsFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    do {
        RunPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool RunEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        RunPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ShowAndSettle(wxWindow* window) {
    window->Show();
    window->Raise();
    RunEventsUntil([window] { return window->IsShownOnScreen(); });
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
        RunEventsUntil([top] { return top->IsActive(); }, std::chrono::seconds(2));
    }
    RunEventsFor(std::chrono::milliseconds(150));
}

namespace {

// Focuses the window unless it has the focus already (focusing a text field selects its text).
void FocusOn(wxWindow* window) {
    if (wxWindow::FindFocus() != window) window->SetFocus();
}

}  // namespace

void TypeText(wxWindow* focus, const std::string& text) {
    FocusOn(focus);
    RunEventsFor(std::chrono::milliseconds(30));
    wxUIActionSimulator sim;
    for (char c : text) {
        sim.Char(static_cast<unsigned char>(c));
        RunEventsFor(std::chrono::milliseconds(5));
    }
    RunEventsFor(std::chrono::milliseconds(50));
}

void PressKey(wxWindow* focus, int keyCode) {
    FocusOn(focus);
    RunEventsFor(std::chrono::milliseconds(30));
    wxUIActionSimulator sim;
    sim.Char(keyCode);
    RunEventsFor(std::chrono::milliseconds(100));
}

void ClickOn(wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    RunEventsFor(std::chrono::milliseconds(30));
    sim.MouseClick();
    RunEventsFor(std::chrono::milliseconds(100));
}

bool SaveScreenshot(wxWindow* window, const std::string& name) {
    window->Update();
    RunEventsFor(std::chrono::milliseconds(100));
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    wxFileName::Mkdir(VORNEX_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = wxString(VORNEX_SCREENSHOT_DIR) + "/" + wxString::FromUTF8(name) + ".png";
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

void ClickButton(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

namespace {

// The height GTK needs to show all of a wrapping label at the given width; -1 without GTK.
int NeededHeightAtWidth(wxWindow* label, int width) {
    using HeightForWidth = void (*)(void*, int, int*, int*);
    const auto heightForWidth = reinterpret_cast<HeightForWidth>(
        dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height_for_width"));
    if (heightForWidth == nullptr || label->GetHandle() == nullptr) return -1;
    int minimum = 0;
    int natural = 0;
    heightForWidth(label->GetHandle(), width, &minimum, &natural);
    return minimum;
}

}  // namespace

void ExpectTextsFit(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown()) continue;
        const std::string label = child->GetLabel().utf8_string();
        const wxSize actual = child->GetSize();
        if (dynamic_cast<wxStaticText*>(child) != nullptr) {
            // Labels wrap: all their lines must fit the height.
            const int needed = NeededHeightAtWidth(child, actual.x);
            ASSERT_GE(needed, 0) << "cannot measure " << label;
            EXPECT_LE(needed, actual.y) << "cut: " << label;
        } else if (dynamic_cast<wxButton*>(child) != nullptr ||
                   dynamic_cast<wxCheckBox*>(child) != nullptr) {
            const wxSize best = child->GetBestSize();
            EXPECT_LE(best.x, actual.x) << "too wide: " << label;
            EXPECT_LE(best.y, actual.y) << "too tall: " << label;
        }
    }
}
