#pragma once
// The list of what stopped an online accounting posting, with its A4 report.
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/PageDevice.h"
#include "platform/print/Report.h"
#include "platform/ui/DBGrid.h"
#include "shell/forms/C_Form5.h"

namespace module {

class TF_ProcessarContabilizacaoInconsistencia : public shell::forms::TF_Single_Form5, public print::HoldsReports {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(ui::Component* owner);
    std::vector<const print::Report*> Reports() const override { return {&Relatorio}; }

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void B_ImprimeClick(ui::Component* sender);
    void RelatorioBeforePrint(print::Report& report);
    // Renders the report on a device (the button prints on the printer device).
    int ImprimeEm(print::PageDevice& device);

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;
    data::Query Q_Inconsistencia;
    data::DataSource DS_Inconsistencia;
    ui::DBGrid* cxGrid1DBTableView1;
    ui::SpeedButton* B_Imprime;
    print::Report Relatorio;

private:
    void montaRelatorio();
    print::DataSetSource fonte_;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

}  // namespace module
