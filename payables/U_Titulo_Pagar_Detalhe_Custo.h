#pragma once
// TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): the record form of one cost row of a
// payable title, opened by the detail form on its Q_Custo_Titulo_Pagar: the value, the account
// ("Empenho", "Conta Contábil" with the unified chart), the cost object, the accounting history and
// an observation. The detail form's row checks run when the row is posted and read this form's
// Q_ContaContabil, which verifica_conta_contabil fills.
#include <memory>
#include <string>

#include "payables/DialogosTitulo.h"
#include "platform/data/Query.h"
#include "platform/db/Value.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public shell::forms::TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Custo(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void B_GravaClick(ui::Component* sender);
    void b_empenhoClick(ui::Component* sender);
    void b_objetoClick(ui::Component* sender);
    void btn_historicoClick(ui::Component* sender);
    void DBEdit2Exit(ui::Component* sender);
    void DBEdit3Exit(ui::Component* sender);
    void DBEdit4Exit(ui::Component* sender);

    // Reads the account's ledger data for the title's company and fills, frees or clears the row's
    // cost object by it (the row is put into edit state when it is in neither edit nor insert).
    void verifica_conta_contabil(const db::Value& codigo_empenho);

    data::Query Q_ContaContabil{"Q_ContaContabil"};
    int plano_contas_unificado = 0;
    // The title list's return mode (its utiliza_devolucao, set by the list's caller): the row is
    // posted and applied by the form itself.
    bool utiliza_devolucao() const;

    ui::Panel* Panel2;
    ui::DBText *DBText10, *DBText12;
    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;
    ui::GroupBox* GroupBox1;
    ui::Label *Label3, *L_Conta_Contabil;
    ui::SpeedButton *b_objeto, *b_empenho, *btn_historico;
    ui::DBText *DBText2, *DBText3, *DBText4;
    ui::DBMemo* DBMemo1;
    ui::Panel* Panelhistorico;

private:
    db::Value Empresa() const;
    data::DataSet& Linha() const;
    bool Inserindo() const;
    TF_Titulo_Pagar_Detalhe& detalhe_;
};

extern TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo;

// The detail form's cost dialog and instalment generator as the factory of DialogosTitulo.h builds
// them; any other dialog is the placeholder.
std::unique_ptr<DialogoTituloPagar> CriaDialogoCustoParcelas(DialogoTitulo d, TF_Titulo_Pagar_Detalhe& detalhe);

}  // namespace payables
