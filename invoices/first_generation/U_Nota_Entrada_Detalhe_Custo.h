#pragma once
// TF_Nota_Entrada_Detalhe_Custo, the first-generation "Detalhes Distribuição Financeira": one line of the invoice's
// cost distribution (a commitment or, with the unified chart, an account, a cost object and a value),
// edited in place on the header's Q_DistribuicaoCusto. Its edits check what is typed only once the
// user leaves them, so opening a line for a change re-validates nothing.
#include <string>

#include "shell/ContaContabil.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Custo : public shell::forms::TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Custo(ui::Component* owner, TF_Nota_Entrada_Detalhe& cabecalho);

    void FormShow(ui::Component* Sender);
    void DBEdit2Enter(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    void b_empenhoClick(ui::Component* Sender);
    void b_ObjetoCustoClick(ui::Component* Sender);
    void b_ContaContabilClick(ui::Component* Sender);
    // The account rule of the line's commitment: loads Q_ContaContabil and fills or locks the cost object.
    shell::ContaContabil verifica_conta_contabil(const db::Value& codigo_empenho);

    int plano_contas_unificado = 0;
    bool vchecaFormShow = false;
    double old_conta = 0, new_conta = 0;
    std::string v_ConsultaConta;

    data::Query Q_ContaContabil{"Q_ContaContabil"}, Q_ConsultaConta{"Q_ConsultaConta"};
    ui::GroupBox* GroupBox1;
    ui::Panel *Panel1, *Panel2;
    ui::Label *lblEmpenho, *lblDistribuido, *lblADistribuir;
    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;
    ui::DBEdit *txtEmpenho, *txtObjetoCusto, *txtConta, *txtDistribuido, *txtADistribuir;
    ui::SpeedButton *b_empenho, *b_ObjetoCusto, *b_ContaContabil;

private:
    data::Query& Linha();
    db::Value Empresa();
    std::string Situacao();
    // The header's related-documents tab shows rows: the account query restricted by the kind.
    bool ComDocumentosRelacionados();
    void AbreConsultaConta(const db::Value& codigo_objeto_custo);
    TF_Nota_Entrada_Detalhe& cabecalho_;
};

}  // namespace invoices
