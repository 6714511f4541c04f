#pragma once
// TF_GerarParcelasContasPagar ("Gerar Parcelas Contas Pagar"): from an open payable title, the
// instalments: copies of the title with their own key, number, due date and value (and, for a
// forecast, origin, emission date and collection place), each with a copy of the title's costs.
#include <memory>
#include <string>
#include <vector>

#include "payables/DialogosTitulo.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public shell::forms::TF_Single_Form {
public:
    TF_GerarParcelasContasPagar(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe);
    ~TF_GerarParcelasContasPagar() override;

    void FormShow(ui::Component* sender);
    void Edit1Exit(ui::Component* sender);
    void AdrockRadioGroup1Click(ui::Component* sender);
    void cxRadioGroup1Click(ui::Component* sender);
    void B_LocalClick(ui::Component* sender);
    void EditEmpresaLocalExit(ui::Component* sender);
    void B_OKClick(ui::Component* sender);

    // Key of the last instalment created (0 when none was, or after a failure) and the number of the
    // instalment being created.
    double v_new_sequencial = 0;
    std::string v_numero_titulo;

    ui::Edit* Edit1;
    ui::Label *Label4, *Label7, *Label3, *Label10;
    ui::RadioGroup* AdrockRadioGroup1;
    ui::DateEdit* cxDateEdit1;
    ui::Edit* Edit2;
    ui::RadioGroup* cxRadioGroup1;
    ui::Panel* Panel2;
    ui::Edit* EditEmpresaLocal;
    ui::SpeedButton* B_Local;
    ui::DateEdit* cxDateEdit2;
    ui::SpeedButton* B_OK;

private:
    TF_Titulo_Pagar_Detalhe& detalhe_;
};

extern TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar;

// The numbers of instalments 1 to n of a title numbered `numero`: "/" counts as "-", the part between
// the first and the second "-" (all after the first, or the whole number without one) is the
// instalment, counted on from it (from 0 when it is no whole number).
std::vector<std::string> NumerosParcelas(const std::string& numero, int n);

// The generator as one of the detail form's dialogs, and the detail form's generator (none while the
// dialog is another).
std::unique_ptr<DialogoTituloPagar> CriaDialogoGerarParcelas(TF_Titulo_Pagar_Detalhe& detalhe);
TF_GerarParcelasContasPagar* GeradorParcelasDe(const TF_Titulo_Pagar_Detalhe& detalhe);

}  // namespace payables
