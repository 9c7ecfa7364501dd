// How the tool's windows appear on the accessibility bus, as a screen reader announces them.
//
// A text field has no name of its own there: NameAfterLabel(field, label) gives it the text of
// the label beside it and relates the two (labelled-by, label-for). The toolkit's plain windows
// are announced as frames: AnnounceAsDialog(window) makes the bus announce a dialog with its
// caption. Without GTK both do nothing.
#pragma once

class wxControl;
class wxTopLevelWindow;
class wxWindow;

void NameAfterLabel(wxWindow* field, wxControl* label);
void AnnounceAsDialog(wxTopLevelWindow* window);
