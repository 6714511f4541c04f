#pragma once
// "Detalhes da Distribuição Financeira": the record form of one cost line of an incoming-invoice item
// (ledger account, cost object, asset, value, and by the invoice's category the fuel data or a
// maintenance or fleet service order), shared by both generations of the item form. The item form
// creates the one instance and opens it on its Q_Objeto_Custo_Empenho; the edits are bound to the item
// form's data sources, so the checks that run when the line is posted are the item form's
// (ChecaLinhaCusto).
#include <memory>
#include <string>

#include "invoices/items/ItemLinhaCusto.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/RegrasContaContabil.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class DialogoLinhaCusto : public shell::forms::TF_DetailGrid2 {
public:
    DialogoLinhaCusto(ui::Component* owner, const std::string& classe, std::unique_ptr<ItemLinhaCusto> item);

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
    // Reopens the item form's totals, so that "Distribuído" and "A Distribuir" follow the saved lines.
    void Atualiza_Valores();
    // The account mode of the line: direct application, unified chart or commitments.
    shell::ModoConta Modo();
    ItemLinhaCusto& Item() { return *item_; }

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
    void Trava(bool travada);
    std::unique_ptr<ItemLinhaCusto> item_;
    db::Value idBem_;
};

// The checks of a cost line when it is posted, in order: the balance, the asset, the ledger account
// (unified chart), the fuel data and the industrial maintenance order. Each refusal shows its message
// and aborts. Without the dialog only the balance is checked.
void ChecaLinhaCusto(data::Query& linha, data::DataSet& item, DialogoLinhaCusto* dialogo);
// A new cost line: its key, the balance still to distribute as its value, and the item's material,
// stock room and invoice.
void PadroesLinhaCusto(data::DataSet& linha, data::Query& totais, data::DataSet& item);

// The distribution tab's grid of cost lines: read only, with the fuel and service-order columns hidden
// until MostraColunasCusto shows them, and the sum of the values in its footer.
void PreparaGradeCusto(ui::DBGrid& grade, data::DataSource& linhas);
// Fuel columns for a fuel material of a category that asks for the asset, service-order columns for an
// invoice that demands the order.
void MostraColunasCusto(ui::DBGrid& grade, data::DataSet& nota, bool combustivel);
// Under the unified chart of accounts a line's commitment is an accounting account: the grid's third
// column reads "Conta Contábil" and the apportionment-table panel is offered; otherwise the column
// reads "Empenho" and the panel is hidden.
void MostraPlanoContasCusto(ui::DBGrid& grade, ui::Control& painelTabelaRateio, bool planoUnificado);
// The display formats of the cost lines and of the totals, and the joined descriptions the dialog writes.
void FormataLinhasCusto(data::DataSet& linhas);
void FormataTotaisCusto(data::DataSet& totais);

}  // namespace invoices
