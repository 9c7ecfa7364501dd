// CWriteRangeDlg: chooses what a phone book write sends to the main unit, the twenty blocks of
// 500 speed-dial numbers and the extension directory. Its state lives in the selection it is
// given (normally g_bWriteSel): entry k is 1 while box k is ticked. OK is refused while nothing
// is ticked. Given a compare handler, the dialog has one more row below its own controls (which
// keep their places) with the button 比較, which hands the handler the ticked selection.
#pragma once

#include <wx/dialog.h>

#include <array>
#include <functional>

#include "link/file_list.h"

class UiPort;
class wxCheckBox;

// Shows what the ticked selection would change on the main unit, the dialog as owner.
using WriteRangeCompare = std::function<void(wxWindow* dialog, const int (&)[kWriteSelCount])>;

class CWriteRangeDlg : public wxDialog {
  public:
    // Clears the selection; all boxes start cleared.
    CWriteRangeDlg(wxWindow* parent, UiPort& ui, int (&selection)[kWriteSelCount],
                   WriteRangeCompare compare = {});

    wxCheckBox* Box(int entry) const;

  private:
    void OnBoxClicked(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCompare(wxCommandEvent& event);
    // False after the message when nothing is ticked.
    bool AnythingChosen();

    WriteRangeCompare m_compare;

    UiPort& m_ui;
    int (&m_selection)[kWriteSelCount];
    std::array<wxCheckBox*, kWriteSelCount> m_boxes{};
};

// The id of the box of an entry: 2570 + entry.
constexpr int kFirstWriteRangeBoxId = 2570;
// The compare button.
constexpr int kWriteRangeCompareId = 2591;
