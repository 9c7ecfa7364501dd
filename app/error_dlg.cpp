/*
 * Builds a modal dialog whose size follows its message: the text is wrapped to a fixed width, the
 * measured height of the label places the button, and both give the client size.
 */
#include "app/error_dlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/accessibility.h"
#include "app/dialog_layout.h"

namespace {

constexpr int kMessageId = 1000;
// Text width and margins in dialog units; the height follows the wrapped message.
constexpr int kTextWidth = 200;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

}  // namespace

CErrorDlg::CErrorDlg(wxWindow* parent, const wxString& message)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("エラー"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle | wxSTAY_ON_TOP),
      m_strMessage(message) {
    // The font comes before any size is computed, because dialog units are converted to pixels
    // through the window's font.
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    const wxSize textSize = DluSize(this, kTextWidth, 8);
    const wxPoint margin = ConvertDialogToPixels(wxPoint(kMargin, kMargin));
    m_pMessage = new wxStaticText(this, kMessageId, WrapToWidth(this, message, textSize.x), margin,
                                  wxDefaultSize, wxST_NO_AUTORESIZE);
    wxSize best = m_pMessage->GetBestSize();
    // The width stays fixed and the height grows with the wrapped lines, but never below 8 dialog
    // units.
    best.x = textSize.x;
    best.y = std::max(best.y, textSize.y);
    m_pMessage->SetSize(best);

    const wxSize button = DluSize(this, kButtonWidth, kButtonHeight);
    const int width = margin.x * 2 + best.x;
    // One margin above the text and one between text and button; the client size adds the third
    // below the button.
    const int buttonTop = margin.y * 2 + best.y;
    auto* ok =
        new wxButton(this, wxID_OK, "OK", wxPoint((width - button.x) / 2, buttonTop), button);
    ok->SetDefault();
    SetClientSize(width, buttonTop + button.y + margin.y);
    CentreOnScreen();
}

int CErrorDlg::ShowModal() {
    Raise();
    return wxDialog::ShowModal();
}

wxString CErrorDlg::Message() const { return m_strMessage; }
