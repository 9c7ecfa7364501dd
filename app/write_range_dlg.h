// CWriteRangeDlg: chooses what a phone book write sends to the main unit, the twenty blocks of
// 500 speed-dial numbers and the extension directory. Its state lives in the selection it is
// given (normally g_bWriteSel): entry k is 1 while box k is ticked. OK is refused while nothing
// is ticked.
#pragma once

#include <wx/dialog.h>

#include <array>

class UiPort;
class wxCheckBox;

// Entries 0 to 19: the speed-dial blocks k*500 to k*500+499; entry 20: the extension directory.
constexpr int kWriteSelCount = 21;
using WriteSelection = std::array<int, kWriteSelCount>;

class CWriteRangeDlg : public wxDialog {
  public:
    // Clears the selection; all boxes start cleared.
    CWriteRangeDlg(wxWindow* parent, UiPort& ui, WriteSelection& selection);

    wxCheckBox* Box(int entry) const;

  private:
    void OnBoxClicked(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    UiPort& m_ui;
    WriteSelection& m_selection;
    std::array<wxCheckBox*, kWriteSelCount> m_boxes{};
};

// The id of the box of an entry: 2570 + entry.
constexpr int kFirstWriteRangeBoxId = 2570;
