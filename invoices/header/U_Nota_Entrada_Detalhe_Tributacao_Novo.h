#pragma once
// The record forms of the tax tab's lines: a main-tax line (ICMS or IPI per nature of operation, typed
// lines exempt or other only) and an other-tax line (withholdings and similar, with their withholding
// code, fixed rates and a value the user may take over).
#include "invoices/rules/DialogosTributacao.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"

namespace invoices {

class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public shell::forms::TF_DetailGrid2 {
public:
    explicit TF_Nota_Entrada_Detalhe_Tributacao_Novo(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void B_NovoClick(ui::Component* Sender);
    void rtipoimpostoClick(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void cxExit(ui::Component* Sender);
    // Whether the line may be typed (a new or typed line of an invoice that is no freight invoice),
    // and the controls that follow from it.
    void HabilitaCampos();

    ui::Panel* pnlCampos;
    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;
    ui::DBRadioGroup *rtipoimposto, *cx;
    ui::DBMemo* DBMemo1;

private:
    bool gravando_ = false;
};

class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo : public shell::forms::TF_DetailGrid2 {
public:
    explicit TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(ui::Component* owner);

    void FormShow(ui::Component* Sender);
    void DBEdit1Exit(ui::Component* Sender);
    void DBEdit1KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void b_impostoClick(ui::Component* Sender);
    void DBEdit5Exit(ui::Component* Sender);
    void DBEdit5KeyDown(ui::Component* Sender, int& Key, unsigned Shift);
    void b_retencaoClick(ui::Component* Sender);
    void DBEdit2Exit(ui::Component* Sender);
    void DBEdit3Exit(ui::Component* Sender);
    void chkLiberadoImpostoClick(ui::Component* Sender);

    ui::DBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5;
    ui::DBText *DBText1, *DBText2;
    ui::SpeedButton *b_imposto, *b_retencao;
    ui::Panel* pnlCodigoRetencao;
    ui::DBCheckBox* chkLiberadoImposto;
    double baseCalculo_Old = 0, baseCalculo_New = 0, aliquota_Old = 0, aliquota_New = 0;

private:
    // The value recomputed from base and rate unless the user took it over.
    void recalculaValor();
    // A changed base or rate hands the value back to the computation.
    void desmarcaLiberado();
    bool notaFinalizada() const;
    // The controls the shared exits address.
    dialogos_tributacao::CamposOutraTributacao controles() { return {DBEdit3, DBEdit2, DBEdit5, pnlCodigoRetencao, chkLiberadoImposto, DBEdit4}; }
    bool saindoDoCodigo_ = false;
};

// The factories the header's sub-form registry uses (InstalaFabricaSubformulario).
ui::Form* CriaNotaEntradaDetalheTributacaoNovo();
ui::Form* CriaNotaEntradaDetalheOutraTributacaoNovo();

}  // namespace invoices
