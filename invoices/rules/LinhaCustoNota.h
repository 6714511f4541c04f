#pragma once
// "Detalhes Distribuição Financeira": one line of the invoice's cost distribution (a commitment or,
// with the unified chart, an account, a cost object and a value), edited in place on the header's
// Q_DistribuicaoCusto. Both headers' line dialogs are this form under their own class names; each
// header tells it where its line, its invoice and its related documents are. Its edits check what is
// typed only once the user leaves them, so opening a line for a change re-validates nothing.
#include <functional>
#include <string>

#include "shell/ContaContabil.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

// What a header hands its line dialog.
struct OrigemLinhaCusto {
    data::Query* linha = nullptr;            // Q_DistribuicaoCusto
    data::DataSource* dsLinha = nullptr;     // its data source
    data::DataSource* dsTotais = nullptr;    // Q_Total_Custo's
    std::function<data::Query&()> nota;      // the invoice record
    // The header's related-documents tab shows rows: the account query is then restricted by the kind.
    std::function<bool()> comDocumentosRelacionados;
};

class LinhaCustoNota : public shell::forms::TF_DetailGrid2 {
public:
    LinhaCustoNota(ui::Component* owner, const std::string& classe, OrigemLinhaCusto origem);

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
    data::Query& Nota();
    db::Value Empresa();
    std::string Situacao();
    void AbreConsultaConta(const db::Value& codigo_objeto_custo);
    OrigemLinhaCusto origem_;
};

// The checks of a distribution line before it is posted: the commitment (or account) with its cost
// object, the account, the value; `contaCabecalho` is the header's Q_ContaContabil.
void ChecaLinhaCusto(data::DataSet& ds, data::Query& nota, LinhaCustoNota* linha, int plano_contas_unificado,
                     data::Query& contaCabecalho);

}  // namespace invoices
