#pragma once
// TF_LayoutNotaFiscal ("Layout Nota Fiscal"): the invoice print layouts of KORVA_FIS.LAYOUT_NOTA_FISCAL
// (the browse form; its record form opens the designer), and the two printer operations of a layout
// print: registering a user paper form with the current printer (SetCustomForm) and making a paper
// form the printer's default (SetFormToPrinter).
#include <string>

#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"
#include "shell/forms/C_EntryGrid5.h"

namespace edoc::dialogs {

class TF_LayoutNotaFiscal : public shell::forms::TF_EntryGrid5 {
public:
    explicit TF_LayoutNotaFiscal(ui::Component* owner);

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void MainTableAfterInsert(data::DataSet& ds);
    // Refuses a description another layout has.
    void MainTableBeforePost(data::DataSet& ds);
    void B_NovoClick(ui::Component* sender);
    void B_AlteraClick(ui::Component* sender);
    void B_ExcluiClick(ui::Component* sender);

    // A user paper form of ax by ay whole centimetres, registered afresh with the current printer and
    // selected in the application's printer settings. A name over 31 characters is refused.
    void SetCustomForm(const std::string& FormName, int ax, int ay);
    // The existing paper form as the current printer's default.
    void SetFormToPrinter(const std::string& FormName);
};

extern TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe;

}  // namespace edoc::dialogs
