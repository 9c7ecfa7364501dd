// How the tool's windows appear on the accessibility bus, as a screen reader announces them.
//
// A text field has no name of its own there: NameAfterLabel(field, label) gives it the text of
// the label beside it and relates the two (labelled-by, label-for). The toolkit's plain windows
// are announced as frames: AnnounceAsDialog(window) makes the bus announce a dialog with its
// caption. A control with no label beside it (a list under a summary, a figure in a progress
// window) gets its name with NameForScreenReader. Without GTK they do nothing.
#pragma once

class wxControl;
class wxTopLevelWindow;
class wxWindow;

void NameAfterLabel(wxWindow* field, wxControl* label);
void AnnounceAsDialog(wxTopLevelWindow* window);
void NameForScreenReader(wxWindow* control, const char* utf8Name);
