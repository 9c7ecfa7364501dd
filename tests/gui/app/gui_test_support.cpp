/*
 * Drives real windows from the GUI thread while no event loop of the program runs. The helpers
 * that show, type, click or take pictures pump events in short slices between their steps, because
 * the toolkit handles input, focus and layout only while events are dispatched. What wxWidgets
 * does not offer is called straight in GTK, GDK and cairo through functions looked up by name with
 * dlsym, so a missing function leads to a failure result instead of a link error.
 */
#include "gui_test_support.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <thread>

namespace {

// One pass of a hand-made event loop: it empties the native queue, then handles queued wx events,
// then does idle work once. It does not wait for new events, so callers repeat it with short
// sleeps.
void RunPendingEvents() {
    // Makes a temporary loop active when none is, as between tests; inside a modal dialog the
    // running loop is kept. Without it GetActive() could return null.
    wxEventLoopGuarantor loopGuard;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    // Idle handling is where wx does its deferred work, such as UI updates.
    loop->ProcessIdle();
}

}  // namespace

void RunEventsFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    // The body comes before the time check, so even a duration of zero pumps the events once.
    do {
        RunPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool RunEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // time-out of zero, and events are not pumped at all.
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
    // Activation depends on the window manager, so this wait is limited to two seconds and its
    // result is ignored: a screen without one slows the test but does not fail it. Other windows
    // skip the wait.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
        RunEventsUntil([top] { return top->IsActive(); }, std::chrono::seconds(2));
    }
    // Leaves time for the resizing and painting that follow the first showing.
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
    // The simulated keys go to whatever window has the focus, so the focus change has to be
    // processed before the first one is sent.
    RunEventsFor(std::chrono::milliseconds(30));
    wxUIActionSimulator sim;
    // Goes byte by byte, so the text has to be ASCII: a UTF-8 character of three bytes would be
    // sent as three separate keys.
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
    // Screen coordinates are needed because the simulator moves the real pointer. The window must
    // be visible and uncovered at its middle, or the click lands on another one.
    const wxRect rect = window->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    // Lets the pointer's arrival be handled before the button goes down.
    RunEventsFor(std::chrono::milliseconds(30));
    sim.MouseClick();
    RunEventsFor(std::chrono::milliseconds(100));
}

namespace {

// Renders the window's widget tree into an image with GTK itself, so the picture shows the
// window's current state whatever else is on the test screen.
wxImage RenderWindow(wxWindow* window) {
    using SurfaceCreate = void* (*)(int, int, int);
    using Create = void* (*)(void*);
    using Draw = void (*)(void*, void*);
    using Flush = void (*)(void*);
    using Data = unsigned char* (*)(void*);
    using Stride = int (*)(void*);
    using Destroy = void (*)(void*);
    const auto surfaceCreate =
        reinterpret_cast<SurfaceCreate>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    const auto create = reinterpret_cast<Create>(dlsym(RTLD_DEFAULT, "cairo_create"));
    const auto draw = reinterpret_cast<Draw>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    const auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "cairo_surface_flush"));
    const auto data = reinterpret_cast<Data>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_data"));
    const auto stride =
        reinterpret_cast<Stride>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_stride"));
    const auto destroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    const auto destroySurface =
        reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    // All eight functions are needed; an invalid image tells SaveScreenshot() to return false.
    if (!surfaceCreate || !create || !draw || !flush || !data || !stride || !destroy ||
        !destroySurface) {
        return wxImage();
    }
    const wxSize size = window->GetSize();
    constexpr int kFormatRgb24 = 1;  // CAIRO_FORMAT_RGB24: 32 bits per pixel, 0xXXRRGGBB
    void* surface = surfaceCreate(kFormatRgb24, size.x, size.y);
    void* cr = create(surface);
    draw(window->GetHandle(), cr);
    // Cairo may hold back drawing, so the pixels may be read only after the flush.
    flush(surface);
    wxImage image(size.x, size.y);
    const unsigned char* pixels = data(surface);
    // A row can be longer than width * 4 bytes because of padding, so rows are found through the
    // stride.
    const int rowBytes = stride(surface);
    for (int y = 0; y < size.y; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * rowBytes);
        for (int x = 0; x < size.x; ++x) {
            // The pixel is read as a whole 32-bit number, which makes the shifts independent of
            // byte order: 0x00FF8040 gives red 0xFF, green 0x80 and blue 0x40.
            const std::uint32_t p = row[x];
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    // The context and the surface are separate references, and both have to be released.
    destroy(cr);
    destroySurface(surface);
    return image;
}

}  // namespace

bool SaveScreenshot(wxWindow* window, const std::string& name) {
    RunEventsFor(std::chrono::milliseconds(50));
    const wxImage image = RenderWindow(window);
    if (!image.IsOk()) return false;
    wxFileName::Mkdir(VORNEX_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = wxString(VORNEX_SCREENSHOT_DIR) + "/" + wxString::FromUTF8(name) + ".png";
    return image.SaveFile(path, wxBITMAP_TYPE_PNG);
}

bool SaveScreenArea(const wxRect& area, const std::string& name) {
    RunEventsFor(std::chrono::milliseconds(50));
    using RootWindow = void* (*)();
    using FromWindow = void* (*)(void*, int, int, int, int);
    using Save = int (*)(void*, const char*, const char*, void**, ...);
    using Unref = void (*)(void*);
    const auto rootWindow =
        reinterpret_cast<RootWindow>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    const auto fromWindow =
        reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    const auto save = reinterpret_cast<Save>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!rootWindow || !fromWindow || !save || !unref) return false;
    // Returns a new pixbuf that this function owns, or null when the area cannot be read.
    void* pixbuf = fromWindow(rootWindow(), area.x, area.y, area.width, area.height);
    if (pixbuf == nullptr) return false;
    wxFileName::Mkdir(VORNEX_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = std::string(VORNEX_SCREENSHOT_DIR) + "/" + name + ".png";
    // The first null declines the error details; the second ends the list of key and value
    // options.
    const bool saved = save(pixbuf, path.c_str(), "png", nullptr, nullptr) != 0;
    unref(pixbuf);
    return saved;
}

void* KeptAboveHandle(wxWindow* window) {
    using TransientFor = void* (*)(void*);
    const auto transientFor =
        reinterpret_cast<TransientFor>(dlsym(RTLD_DEFAULT, "gtk_window_get_transient_for"));
    if (transientFor == nullptr || window->GetHandle() == nullptr) return nullptr;
    return transientFor(window->GetHandle());
}

void ClickButton(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    // The assertion leaves just this function, so a caller goes on after a missing button, with
    // the failure recorded.
    ASSERT_NE(button, nullptr) << "no control " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // The handler runs inside this call, so callers can read the dialog's return code right
    // afterwards.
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
    // The minimum is the height below which lines are cut; the natural height may be larger and is
    // not required.
    heightForWidth(label->GetHandle(), width, &minimum, &natural);
    return minimum;
}

}  // namespace

void ExpectTextsFit(wxWindow* window) {
    // Looks at direct children only; controls nested in a panel are not measured.
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown()) continue;
        const std::string label = child->GetLabel().utf8_string();
        const wxSize actual = child->GetSize();
        if (dynamic_cast<wxStaticText*>(child) != nullptr) {
            // Labels wrap: all their lines must fit the height.
            const int needed = NeededHeightAtWidth(child, actual.x);
            // A label that cannot be measured ends the whole check, so a missing GTK function does
            // not pass as a fit.
            ASSERT_GE(needed, 0) << "cannot measure " << label;
            EXPECT_LE(needed, actual.y) << "cut: " << label;
        } else if (dynamic_cast<wxButton*>(child) != nullptr ||
                   dynamic_cast<wxCheckBox*>(child) != nullptr) {
            // Buttons and check boxes are compared with their best size in both directions, since
            // their text is not expected to wrap.
            const wxSize best = child->GetBestSize();
            EXPECT_LE(best.x, actual.x) << "too wide: " << label;
            EXPECT_LE(best.y, actual.y) << "too tall: " << label;
        }
    }
}
