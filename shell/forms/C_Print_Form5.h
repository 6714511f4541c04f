#pragma once
// The later print-option dialog: the report preview, spreadsheet and PDF export, and opening the
// written file with the desktop's spreadsheet program.
#include <string>

#include "platform/data/Query.h"
#include "platform/print/Report.h"
#include "shell/forms/C_Print_Form.h"

namespace shell::forms {

class TF_Print_Form5 : public PrintFormBase {
public:
    explicit TF_Print_Form5(ui::Component* owner, std::string className = "TF_Print_Form5");

    void Preview(ui::Component* Sender, print::Report& Report);
    // The query's fields as a spreadsheet ("Relatório" sheet, display labels on the first row).
    void exportar_excel2(data::Query& Q_Registro, const std::string& caminho);
    // The same file with the overwrite question first; NumeroTotalColunas 0 means every field.
    void exportar_excel(data::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
    void exportar_pdf(print::Report& ppRelatorio, const std::string& caminho);
    void exportar_relatorio(data::Query* Q_Registro, print::Report* ppRelatorio, int NumeroTotalColunas);
    // Opens the file with the desktop's program; false (after the warning) when none starts.
    bool AbrePlanilha(const std::string& arquivo);

    ui::SpeedButton *B_Exportar, *B_Envia;

private:
    // False when the file exists and the user declines to overwrite it.
    bool PodeSobrescrever(const std::string& caminho);
};

extern TF_Print_Form5* F_Print_Form5;

}  // namespace shell::forms
