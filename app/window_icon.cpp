#include "app/window_icon.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "app/embedded_file.h"

wxIconBundle WindowIcons() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (std::size_t i = 0; i < kWindowIconPngsCount; ++i) {
        wxMemoryInputStream stream(kWindowIconPngs[i].data, kWindowIconPngs[i].size);
        const wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (!image.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}
