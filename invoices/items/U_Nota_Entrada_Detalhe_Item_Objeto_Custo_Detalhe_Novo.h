#pragma once
// TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo, "Detalhes da Distribuição Financeira": one
// cost line of an incoming-invoice item (ledger account, cost object, asset, value, and by the
// invoice's category the fuel data or a maintenance or fleet service order). The item form creates
// the one instance and opens it on its Q_Objeto_Custo_Empenho; the edits are bound to the item form's
// data sources, so the checks that run when the line is posted are the item form's.
#include <string>

#include "invoices/ItemEntradaFormulario.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "shell/RegrasContaContabil.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Item_Novo;

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo : public shell::forms::TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(ui::Component* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item,
                                                           CabecalhoItemEntrada& cabecalho);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() override;

    void FormShow(ui::Component* Sender);
    // Loads the account's ledger data into Q_ContaContabil and fills, frees or clears the cost object.
    shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho);
    // Kept for callers outside the module's screens: the line's share against the item's base.
    double CalculaTotais(double Valor, double& distribuido);
    void DBEdit1Exit();
    void DBEdit2Exit();
    void DBEdit3Exit();
    void DBEdit4Exit();
    void DBEditNROSExit();
    void DBEdit6Exit();
    void b_empenhoClick();
    void b_objeto_custoClick();
    void b_equipamentoClick();
    void b_pesquisaOrdemServicoFrotasClick();
    void b_OrdemServicoFrotasClick();
    void B_NovoClick(ui::Component* Sender);
    // The account mode of the line: direct application, unified chart or commitments.
    shell::ModoConta Modo();

    int plano_contas_unificado = 0;
    data::Query Q_INFORMAR_EQUIPAMENTO{"Q_INFORMAR_EQUIPAMENTO"}, Q_ObjCusto{"Q_ObjCusto"};
    data::Query Q_ContaContabil{"Q_ContaContabil"};
    shell::ContaContabil Conta;
    ui::Panel* Panel1;
    ui::GroupBox *GroupBox1, *gpbFrotas, *grpManutencaoIndustrial, *gpOrdemServicoFrotas;
    ui::Label *lblDistribuido, *lblADistribuir, *lblConta, *lblObjetoCusto, *lblBem;
    ui::DBEdit *txtDistribuido, *txtADistribuir, *DBEdit3, *DBEdit2, *DBEdit1, *DBEdit4, *txtEmpenho, *txtObjetoCusto,
        *txtBem, *edtQuantidadeComb, *edtKMAtual, *DBEditQTOS, *DBEditNROS, *DBEdit5, *DBEdit6, *txtOrdemIndustrial,
        *txtOrdemFrotas;
    ui::SpeedButton *b_empenho, *b_objeto_custo, *b_equipamento, *b_pesquisaOrdemServicoFrotas, *b_OrdemServicoFrotas;

private:
    data::DataSet& Linha();
    db::Value Empresa();
    void ReabreTotais();
    void Trava(bool travada);
    TF_Nota_Entrada_Detalhe_Item_Novo& item_;
    CabecalhoItemEntrada& cabecalho_;
    db::Value idBem_;
};

extern TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

}  // namespace invoices
