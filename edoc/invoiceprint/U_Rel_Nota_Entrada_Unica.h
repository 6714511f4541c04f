#pragma once
// TF_Rel_Nota_Entrada_Unica ("Nota de Entrada"): the options of the single-invoice report, where the
// user picks the destination company; and the report TF_Relatorio_Nota_Entrada_Unica: the invoice's
// header values and its materials with their average cost. Both read the invoice of the list that
// opened them through its print context.
#include <string>

#include "platform/data/Query.h"
#include "platform/print/DataSetSource.h"
#include "platform/ui/StdControls.h"
#include "shell/ContextoImpressaoLista.h"
#include "shell/forms/C_Print_Form.h"
#include "shell/forms/U_Relatorio_Default.h"

namespace edoc::invoiceprint {

class TF_Relatorio_Nota_Entrada_Unica : public shell::forms::TF_Relatorio_Default {
public:
    TF_Relatorio_Nota_Entrada_Unica(ui::Component* owner, shell::ContextoImpressaoLista& lista);
    void SetEmpresaDestino(const std::string& v) { FEmpresaDestinoID = v; }
    const std::string& EmpresaDestino() const { return FEmpresaDestinoID; }
    // Opens the items and fills the labels (the report's before-print event).
    void QuickRep1BeforePrint();

    data::Query Q_Item_Entrada{"Q_Item_Entrada"};

private:
    shell::ContextoImpressaoLista& lista_;
    std::string FEmpresaDestinoID;
    print::DataSetSource fonteItens_{Q_Item_Entrada};
};

class TF_Rel_Nota_Entrada_Unica : public shell::forms::TF_Print_Form {
public:
    TF_Rel_Nota_Entrada_Unica(ui::Component* owner, shell::ContextoImpressaoLista& lista);
    void FormShow(ui::Component* sender);
    void B_VisualizaClick(ui::Component* sender);
    void BtnPesquisaEmpresaDestinoClick(ui::Component* sender);
    void EmpresaDestinoIDExit(ui::Component* sender);

    ui::Edit *NotaEntradaID, *EmpresaOrigemID, *EmpresaOrigemRazaoSocial, *EmpresaDestinoID, *EmpresaDestinoRazaoSocial;
    ui::SpeedButton* BtnPesquisaEmpresaDestino;
    data::Query BuscaEmpresa{"BuscaEmpresa"};

private:
    shell::ContextoImpressaoLista& lista_;
    bool EmpresaDestinoOK = false;
};

}  // namespace edoc::invoiceprint
