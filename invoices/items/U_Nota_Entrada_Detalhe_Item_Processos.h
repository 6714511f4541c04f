#pragma once
// "Valores não retidos por Processos Administrativos/Judiciais": the amounts of one item's principal
// ("P") or additional ("A") social-security retention that legal processes of the company suspend. Each
// row is written the moment it is posted or deleted, apart from the item's own save. Opened by the item
// forms of both generations.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form5.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item_Processos : public shell::forms::TF_Single_Form5 {
public:
    TF_Nota_Entrada_Detalhe_Item_Processos(ui::Component* AOwner, double pSequencialItemEntrada, const std::string& pTipo,
                                           double pCodigoEmpresa);

    // The sum of the rows' values (a Null counts 0).
    double valorTotalDosProcessos();

    void FormShow(ui::Component* sender);
    void qryItemProcessoAfterInsert(data::DataSet& d);
    void qryItemProcessoBeforePost(data::DataSet& d);
    void gravaAlteracao();
    // The process look-up of the current row; false when the user cancelled it.
    bool PesquisaProcesso();
    void btnAdicionaClick();
    void btnExcluiClick();
    void btnSairClick();

    data::Query qryItemProcesso{"qryItemProcesso"};
    data::UpdateSQL updItemProcesso{"updItemProcesso"};
    data::DataSource dsItemProcesso{"dsItemProcesso"};
    ui::DBGrid* grdProcessosItemEntrada;
    ui::SpeedButton *btnAdiciona, *btnExclui;

private:
    double FSequencialItemEntrada;
    double FCodigoEmpresa;
    std::string FTipo;
};

// The companies whose processes a company may use: the head offices of which it is a branch, and itself
// when it is no branch of another company; an IN list over :codigo_empresa.
extern const char* const kEmpresasDoProcesso;

}  // namespace invoices
