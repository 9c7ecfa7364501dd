#include "app/contact_import_dlg.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/accessibility.h"
#include "app/dialog_layout.h"

CContactImportDlg::CContactImportDlg(wxWindow* parent, const std::filesystem::path& file,
                                     const ContactImport& import)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("取り込み"), wxDefaultPosition, wxDefaultSize,
               kModalDialogStyle | wxRESIZE_BORDER) {
    SetFont(DialogFont());
    AnnounceAsDialog(this);
    SetClientSize(DluSize(this, 300, 200));
    wxStaticText* fileLabel =
        AddLabel(this, wxID_ANY, wxString::FromUTF8(file.filename().string()), 7, 7, 286, 10);
    std::string text;
    for (const std::string& line : ContactImportReport(import)) text += line + "\n";
    text += import.Error.empty() ? ContactImportSummary(import.Plan) : import.Error;
    const wxRect rect = DluRect(this, 7, 20, 286, 152);
    m_pReport = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(text), rect.GetPosition(),
                               rect.GetSize(), wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_pReport->SetName("report");
    NameAfterLabel(m_pReport, fileLabel);
    m_pStore = AddButton(this, wxID_OK, "登録", 183, 179, 50, 14);
    AddButton(this, wxID_CANCEL, "キャンセル", 243, 179, 50, 14);
    const bool storable = import.Error.empty() && !import.Plan.Puts.empty();
    m_pStore->Enable(storable);
    (storable ? m_pStore : static_cast<wxButton*>(FindWindow(wxID_CANCEL)))->SetDefault();
    CentreOnParent();
}

std::string CContactImportDlg::ReportText() const { return m_pReport->GetValue().utf8_string(); }
