/*
 * Turns dialog units into pixels, creates labels and buttons at such positions, wraps text and
 * ends dialogs. The conversions go through ConvertDialogToPixels of the given window, so its font
 * must be set before the first position is computed. AddLabel also reads the client size, which
 * therefore has to be set before labels are added. AddLabel, AddButton and AddOkCancelButtons
 * build on DluRect, while WrapToWidth measures in pixels with the window's own font.
 */
#include "app/dialog_layout.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/fontenum.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>

namespace {

constexpr int kDialogFontPoints = 9;
// Height of two lines of text in dialog units.
constexpr int kTwoLineHeight = 16;
const char* const kJapaneseFaceName = "Noto Sans CJK JP";

// Characters that must not begin a line in Japanese text.
bool IsClosingMark(wxUniChar c) {
    static const wxString marks = wxString::FromUTF8(
        "、。，．・：；？！」』）】］｝〕〉》ー～々ぁぃぅぇぉっゃゅょァィゥェォッャュョ");
    return marks.Find(c) != wxNOT_FOUND || c == ',' || c == '.' || c == ')' || c == ']';
}

}  // namespace

wxFont DialogFont() {
    // Built on the first call and reused; that call must come after wxWidgets is initialised,
    // since it asks for the installed faces.
    static const wxFont font = [] {
        if (wxFontEnumerator::IsValidFacename(kJapaneseFaceName)) {
            return wxFont(wxFontInfo(kDialogFontPoints).FaceName(kJapaneseFaceName));
        }
        wxFont fallback = wxNORMAL_FONT->GetBaseFont();
        fallback.SetPointSize(kDialogFontPoints);
        return fallback;
    }();
    return font;
}

wxRect DluRect(wxWindow* window, int x, int y, int width, int height) {
    return wxRect(window->ConvertDialogToPixels(wxPoint(x, y)),
                  window->ConvertDialogToPixels(wxSize(width, height)));
}

wxSize DluSize(wxWindow* window, int width, int height) {
    return window->ConvertDialogToPixels(wxSize(width, height));
}

wxString WrapToWidth(wxWindow* window, const wxString& text, int width) {
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    wxString result;
    wxString line;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\n') {
            result += line + '\n';
            line.clear();
            continue;
        }
        wxString candidate = line + c;
        // Without the test for an empty line, a character wider than the width would put a blank
        // line before itself.
        if (!line.empty() && dc.GetTextExtent(candidate).x > width) {
            // A closing mark never starts a line: it takes the last character along with it.
            if (IsClosingMark(c) && line.length() > 1) {
                // With "ABC" on the line and "。" not fitting, "AB" is closed and "C。" starts the
                // next line.
                result += line.Left(line.length() - 1) + '\n';
                line = line.Last() + wxString(c);
                continue;
            }
            result += line + '\n';
            line = wxString(c);
            continue;
        }
        line = candidate;
    }
    // The last line gets no break after it, so text that fits comes back unchanged.
    result += line;
    return result;
}

void EndDialogWith(wxDialog& dialog, int code) {
    // EndModal may only be called on a modal dialog; for a modeless one the code has to be stored
    // here.
    dialog.SetReturnCode(code);
    if (dialog.IsModal()) {
        dialog.EndModal(code);
    } else {
        dialog.Hide();
    }
}

wxStaticText* AddLabel(wxWindow* dialog, int id, const wxString& text, int x, int y, int width,
                       int height, long style) {
    wxRect r = DluRect(dialog, x, y, width, height);
    auto* label = new wxStaticText(dialog, id, text, r.GetPosition(), r.GetSize(),
                                   style | wxST_NO_AUTORESIZE);
    // A one-line label whose text is a little wider than its box (the Japanese font is wider
    // than the one the layout was drawn for) grows sideways rather than breaking its line, as
    // far as the window allows.
    const int natural = label->GetBestSize().x;
    const int clientWidth = dialog->GetClientSize().x;
    if (height < kTwoLineHeight && natural > r.width && !text.Contains('\n')) {
        const int grown = std::min(natural, clientWidth);
        // Grows to both sides: a box 100 wide at x 50 whose text needs 140 becomes 140 wide at x
        // 30.
        if (style & wxALIGN_CENTRE_HORIZONTAL) r.x -= (grown - r.width) / 2;
        r.width = grown;
        // The width was capped at the client width, so the upper bound is not negative, as
        // std::clamp requires.
        r.x = std::clamp(r.x, 0, clientWidth - r.width);
        label->SetSize(r);
    }
    return label;
}

wxButton* AddButton(wxWindow* dialog, int id, const char* text, int x, int y, int width,
                    int height) {
    const wxRect r = DluRect(dialog, x, y, width, height);
    return new wxButton(dialog, id, wxString::FromUTF8(text), r.GetPosition(), r.GetSize());
}

void AddOkCancelButtons(wxWindow* dialog, int okX, int cancelX, int y) {
    const wxRect ok = DluRect(dialog, okX, y, 50, 14);
    auto* okButton = new wxButton(dialog, wxID_OK, "OK", ok.GetPosition(), ok.GetSize());
    okButton->SetDefault();
    const wxRect cancel = DluRect(dialog, cancelX, y, 50, 14);
    new wxButton(dialog, wxID_CANCEL, wxString::FromUTF8("ｷｬﾝｾﾙ"), cancel.GetPosition(),
                 cancel.GetSize());
}
