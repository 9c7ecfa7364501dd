// The tool's window icon in every size drawn from its SVG at build time, so that the window
// system picks the size it shows (title bar, task switcher, dock) instead of scaling one bitmap.
#pragma once

#include <wx/iconbndl.h>

wxIconBundle WindowIcons();
