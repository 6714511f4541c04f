#pragma once
// The bar-code type screens of the bank register: the type form TF_TipoCodBar ("Tipo de CodBar") on
// the bank form's Q_TipoCodBar, its field dialog TF_Config_Boleto ("Detalhes Pagamento Eletrônico")
// and the copy dialog TF_Copia_Config_Boleto. Their rules are in U_TipoCodBar.h.
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_Filter.h"

namespace payables {

class TF_Banco_Detalhe;
class TF_Config_Boleto;

class TF_TipoCodBar : public shell::forms::TF_DetailGrid2 {
public:
    TF_TipoCodBar(ui::Component* owner, TF_Banco_Detalhe& banco);
    ~TF_TipoCodBar() override;

    void FormShow(ui::Component* Sender);
    // "Adiciona", "Modifica" and "Exclui" of the layout grid share this handler.
    void ChamaCadastroConfigBoleto(ui::Component* Sender);

    data::Query Q_Config_Boleto{"Q_Config_Boleto"};
    data::UpdateSQL Upd_Config_Boleto{"Upd_Config_Boleto"};
    data::DataSource DS_Config_Boleto{"DS_Config_Boleto", &Q_Config_Boleto};
    ui::DBEdit *edtCodigo, *edtDescricao;
    ui::DBCheckBox* chkPadrao;
    ui::DBGrid* GridCampos;
    ui::SpeedButton *B_AdicionaCampo, *B_ModificaCampo, *B_ExcluiCampo;

    TF_Config_Boleto* Campo() const { return campo_; }

private:
    void ReabreCampos();
    TF_Banco_Detalhe& banco_;
    TF_Config_Boleto* campo_ = nullptr;
};

class TF_Config_Boleto : public shell::forms::TF_DetailGrid2 {
public:
    TF_Config_Boleto(ui::Component* owner, TF_TipoCodBar& tipo);

    void FormShow(ui::Component* Sender);
    void edtCampoExit(ui::Component* Sender);
    void b_campoClick(ui::Component* Sender);

    ui::DBEdit *edtOrdem, *edtCampo, *edtDescricao, *edtPosicao, *edtTamanho;
    ui::SpeedButton* b_campo;
    ui::DBRadioGroup* rgTipo;
};

class TF_Copia_Config_Boleto : public shell::forms::TFilter {
public:
    explicit TF_Copia_Config_Boleto(ui::Component* owner);

    void edtBancoExit(ui::Component* Sender);
    void b_bancoClick(ui::Component* Sender);
    void B_OKClick(ui::Component* Sender);

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;
    ui::Label *L_BancoOrigem, *L_TipoCodBarOrigem, *L_BancoDestino;
    ui::Edit* edtBanco;
    ui::SpeedButton* b_banco;
};

}  // namespace payables
