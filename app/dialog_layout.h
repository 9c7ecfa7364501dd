// Fonts, dialog-unit geometry and small helpers shared by every dialog of the desktop tool.
//
// The dialogs are laid out in dialog units: a horizontal unit is a quarter of the dialog font's
// average character width, a vertical unit an eighth of its height. Every dialog sets the dialog
// font first, then places its controls with DluRect, so the layout keeps its proportions whatever
// font the system ends up with.
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/toplevel.h>

class wxButton;
class wxDialog;
class wxStaticText;
class wxWindow;

// The Japanese user-interface font at 9 points: Noto Sans CJK JP when it is installed, else the
// system's default font (whose fallback chain supplies the Japanese glyphs).
wxFont DialogFont();

// A rectangle given in dialog units of the window, in pixels.
wxRect DluRect(wxWindow* window, int x, int y, int width, int height);
wxSize DluSize(wxWindow* window, int width, int height);

// A static text at the rectangle (dialog units), wrapped to its width.
wxStaticText* AddLabel(wxWindow* dialog, int id, const wxString& text, int x, int y, int width,
                       int height, long style = 0);

// A push button at the rectangle (dialog units); the text is UTF-8.
wxButton* AddButton(wxWindow* dialog, int id, const char* text, int x, int y, int width,
                    int height);

// The default "OK" button and the "ｷｬﾝｾﾙ" button (50 x 14 dialog units) on one row.
void AddOkCancelButtons(wxWindow* dialog, int okX, int cancelX, int y);

// Breaks text into lines that fit the width in pixels when drawn in the window's font. Existing
// line breaks stay; Japanese text has no blanks, so any character may end a line, except that a
// closing mark (。、」) and the like) never starts one.
wxString WrapToWidth(wxWindow* window, const wxString& text, int width);

// Ends the dialog with the code: a modal dialog leaves its loop, a modeless one is hidden. Either
// way GetReturnCode() tells how it ended.
void EndDialogWith(wxDialog& dialog, int code);

// The standard window style of the tool's modal dialogs: caption, close box, modal frame.
constexpr long kModalDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
