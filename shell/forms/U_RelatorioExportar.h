/*
 * Declares a dialog that needs a query for Excel or a report for PDF; saving in a format whose
 * source is null exports nothing.
 */
#pragma once
// The export dialog: a path and a format ("Excel" or "PDF").
#include "platform/data/Query.h"
#include "platform/print/Report.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_Consult_Form5.h"

namespace shell::forms {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
public:
    explicit TF_RelatorioExportar(ui::Component* owner, std::string className = "TF_RelatorioExportar");
    void FormCreate(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void b_arquivoClick(ui::Component* sender);
    // "&Salvar".
    void B_LocalizaClick(ui::Component* sender);

    // This class frees neither source; both must stay alive until the save is done.
    data::Query* Q_Registro = nullptr;
    print::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    ui::Edit* caminho;
    ui::SpeedButton* b_arquivo;
    ui::ComboBox* cxComboFormaExportar;
    ui::SaveDialog* SaveDialog1;
    // Set in FormCreate, freed and nulled in FormDestroy.
    TF_Print_Form5* Exportador = nullptr;
};

}  // namespace shell::forms
