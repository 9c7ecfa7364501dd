#include "app/progress_dlg_base.h"

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/accessibility.h"
#include "app/dialog_layout.h"
#include "app/wx_ui_port.h"

namespace {

constexpr int kPercentFieldId = 1009;
constexpr int kPercentSignId = 2557;
constexpr int kBarId = 2164;

}  // namespace

CProgressDlgBase::CProgressDlgBase(int pumpCount) : m_nPumpCount(pumpCount) {}

bool CProgressDlgBase::CreateWindow(wxWindow* parent, std::string_view caption, int width,
                                    int height) {
    const wxString title = wxString::FromUTF8(caption.data(), caption.size());
    if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION)) {
        return false;
    }
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, width, height));
    // A window with a parent stays above it; it opens over the middle of the parent while that
    // is on screen, else over the middle of the screen.
    const auto* owner = dynamic_cast<const wxTopLevelWindow*>(parent);
    if (parent != nullptr && parent->IsShown() && (owner == nullptr || !owner->IsIconized())) {
        CentreOnParent();
    } else {
        CentreOnScreen();
    }
    Bind(wxEVT_CHAR_HOOK, &CProgressDlgBase::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CProgressDlgBase::OnClose, this);
    return true;
}

void CProgressDlgBase::CreateProgressControls(const wxRect& percent, const wxRect& sign,
                                              const wxRect& bar) {
    m_pPercent = new wxTextCtrl(this, kPercentFieldId, wxEmptyString, percent.GetPosition(),
                                percent.GetSize(), wxTE_READONLY | wxTE_RIGHT);
    m_pPercent->SetCanFocus(false);
    NameForScreenReader(m_pPercent, "進捗率（%）");
    new wxStaticText(this, kPercentSignId, m_strPercent, sign.GetPosition(), sign.GetSize());
    m_pBar = new wxGauge(this, kBarId, 100, bar.GetPosition(), bar.GetSize(),
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    // The bar holds the keyboard focus (the text fields never take it), so the window gets the
    // keys, and swallows Enter and Escape.
    m_pBar->SetCanFocus(true);
}

void CProgressDlgBase::InitProgress() {
    m_pBar->SetFocus();
    m_pBar->SetValue(0);
    m_pPercent->ChangeValue("0");
    RegisterTarget(WindowHandleOf(this), std::string(GetTitle().utf8_string()));
}

void CProgressDlgBase::HandleMessage(unsigned message, long argument) {
    const int value = static_cast<int>(argument);
    switch (message) {
        case WM_PRG_UPDATE:
            UpDatePrg(value);
            break;
        case WM_PRG_STARTPOS:
            StartPos = value;
            break;
        case WM_PRG_ENDPOS:
            EndPos = value;
            break;
        case WM_PRG_RANGE:
            Range = value;
            break;
        case WM_PRG_STEP:
            UpDateByStep(value);
            break;
        default:
            break;
    }
}

void CProgressDlgBase::UpDatePrg(int Pos) {
    if (Pos > 100) Pos = 100;
    // The bar keeps itself within its range, as the field does not.
    m_pBar->SetValue(std::clamp(Pos, 0, 100));
    m_pPercent->ChangeValue(wxString::Format("%d", Pos));
    Refresh(true);
    PumpUiEvents(m_nPumpCount);
}

void CProgressDlgBase::UpDateByStep(int nCnt) {
    UpDatePrg(StepPosition(StartPos, EndPos, Range, nCnt));
}

int CProgressDlgBase::BarValue() const { return m_pBar->GetValue(); }

wxString CProgressDlgBase::PercentText() const { return m_pPercent->GetValue(); }

bool CProgressDlgBase::Destroy() {
    UnregisterTarget();
    return wxDialog::Destroy();
}

void CProgressDlgBase::OnPostedMessage(unsigned message, long argument) {
    HandleMessage(message, argument);
}

void CProgressDlgBase::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
        case WXK_ESCAPE:
            return;  // swallowed: the keyboard never closes a progress window
        default:
            event.Skip();
    }
}

void CProgressDlgBase::OnClose(wxCloseEvent& event) {
    // The operation that opened the window closes it.
    if (event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}
