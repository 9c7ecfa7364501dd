// CWriteRangeDlg: chooses what a phone book write sends to the main unit, the twenty blocks of
// 500 speed-dial numbers and the extension directory. Its state lives in the selection it is
// given (normally g_bWriteSel): entry k is 1 while box k is ticked. OK is refused while nothing
// is ticked.
#pragma once

#include <wx/dialog.h>

#include <array>

#include "link/file_list.h"

class UiPort;
class wxCheckBox;

class CWriteRangeDlg : public wxDialog {
  public:
    // Clears the selection; all boxes start cleared.
    CWriteRangeDlg(wxWindow* parent, UiPort& ui, int (&selection)[kWriteSelCount]);

    wxCheckBox* Box(int entry) const;

  private:
    void OnBoxClicked(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    UiPort& m_ui;
    int (&m_selection)[kWriteSelCount];
    std::array<wxCheckBox*, kWriteSelCount> m_boxes{};
};

// The id of the box of an entry: 2570 + entry.
constexpr int kFirstWriteRangeBoxId = 2570;
