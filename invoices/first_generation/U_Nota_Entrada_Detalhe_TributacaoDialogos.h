#pragma once
// The two record dialogs of the first-generation header's tax page: a row of the entry-tax summary
// (only exempt and other rows are typed by hand) and an other-tax row (withholdings and the like, with
// the withholding code, fixed rates and a value the user may take over). Both edit the header's own
// datasets (Q_Grid_Tributacao, Q_Outra_Tributacao); the header's record rules check the posts.
#include "invoices/rules/DialogosTributacao.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe;

class TF_Nota_Entrada_Detalhe_Tributacao : public shell::forms::TF_DetailGrid2 {
public:
    // owner: the header.
    explicit TF_Nota_Entrada_Detalhe_Tributacao(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void rtipoimpostoClick(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void cxExit(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void HabilitaDesabilita();

    ui::Panel* PnlTributacao;
    ui::DBRadioGroup *rtipoimposto, *cx;
    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5;

private:
    TF_Nota_Entrada_Detalhe* cabecalho_;
    bool gravando_ = false;
};

class TF_Nota_Entrada_Detalhe_Outra_Tributacao : public shell::forms::TF_DetailGrid2 {
public:
    explicit TF_Nota_Entrada_Detalhe_Outra_Tributacao(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void b_impostoClick(ui::Component* Sender);
    void DBEdit4Exit(ui::Component* Sender);
    void DBEdit5Exit(ui::Component* Sender);
    void b_CodigoRetencaoClick(ui::Component* Sender);
    void chkLiberadoImpostoClick(ui::Component* Sender);

    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5;
    ui::DBText *DBText1, *DBText3;
    ui::SpeedButton *b_imposto, *b_CodigoRetencao;
    ui::Panel* PanelCodigoRetencao;
    ui::DBCheckBox* chkLiberadoImposto;
    double baseCalculo_Old = 0, baseCalculo_New = 0, aliquota_Old = 0, aliquota_New = 0;

private:
    // Base or rate exit: a changed value unmarks the release box; the value follows base and rate.
    void saiValor(const char* campo, double& antigo, double& novo);
    void recalcula();
    bool finalizada() const;
    // The controls the shared exits address.
    dialogos_tributacao::CamposOutraTributacao controles() { return {DBEdit2, DBEdit1, DBEdit5, PanelCodigoRetencao, chkLiberadoImposto, DBEdit3}; }
    TF_Nota_Entrada_Detalhe* cabecalho_;
    bool saindo_ = false;
};

}  // namespace invoices
