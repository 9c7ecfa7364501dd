// CProgressDlgBase: what the two progress windows share.
//
// A progress window is modeless, has a caption bar without close box, a percent field and a bar
// from 0 to 100. Code that reports progress finds the window by its caption and posts it one of
// the WM_PRG_* messages (platform/ui_port.h); the operation that owns the window may also call
// HandleMessage directly for its own 0 % and 100 %. Enter and Escape never close it.
//
// The window opens centred over its parent (the main window) and stays above it; without a
// parent on screen it opens in the middle of the screen.
//
// Use:  auto* dlg = new CCommProgressDlg; dlg->m_nMode = 1; dlg->Create(mainWindow); dlg->Show();
//       ... dlg->Hide(); dlg->Destroy();
#pragma once

#include <wx/dialog.h>

#include <string_view>

#include "app/posted_message_target.h"
#include "platform/progress_position.h"

class wxGauge;
class wxTextCtrl;

class CProgressDlgBase : public wxDialog, public CPostedMessageTarget {
  public:
    // The current step: the percent where it starts and ends and the count it spans.
    int StartPos = 0;
    int EndPos = 0;
    int Range = 0;

    // Acts on the five progress messages; any other message is ignored.
    void HandleMessage(unsigned message, long argument);
    // Shows an absolute percent: above 100 shows 100; below 0 goes to the field unchanged.
    void UpDatePrg(int Pos);
    // Shows the position of the count within the current step.
    void UpDateByStep(int nCnt);

    int BarValue() const;
    wxString PercentText() const;

    bool Destroy() override;

  protected:
    explicit CProgressDlgBase(int pumpCount);

    // Creates the window with the caption; the derived class then adds its controls.
    bool CreateWindow(wxWindow* parent, std::string_view caption, int width, int height);
    // Adds the percent field, the percent sign and the bar at their positions (dialog units).
    void CreateProgressControls(const wxRect& percent, const wxRect& sign, const wxRect& bar);
    // The state after initialisation (bar at 0, field "0"); from then on the window takes
    // posted messages.
    void InitProgress();

  private:
    void OnPostedMessage(unsigned message, long argument) override;
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    const int m_nPumpCount;
    wxString m_strPercent = "%";
    wxGauge* m_pBar = nullptr;
    wxTextCtrl* m_pPercent = nullptr;
};
