#pragma once
// The occurrences of a payable title: the entry dialog TF_Titulo_Pagar_Detalhe_Ocorrencia ("Detalhes
// Ocorrências"), a record form on the detail form's Q_HistoricoOcorrencia, and the observation viewer
// TF_Titulo_Pagar_Ocorrencia. The detail form's own handlers of the tab are in the unit's .cpp.
#include <string>

#include "payables/DialogosTitulo.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_Form.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public shell::forms::TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe);

    void FormShow(ui::Component* sender);
    void b_ocorrenciaClick(ui::Component* sender);
    void DBEdit1Exit(ui::Component* sender);
    void DBEdit1KeyDown(ui::Component* sender, int& key, unsigned shift);
    void AdrockMaskEdit1Change(ui::Component* sender);
    void B_NovoClick(ui::Component* sender);

    ui::DBDateEdit* AdrockDBDateTimeEdit1;
    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_ocorrencia;
    ui::DBText* DBText3;
    ui::MaskEdit* AdrockMaskEdit1;
    ui::DBMemo* DBMemo1;

private:
    TF_Titulo_Pagar_Detalhe& detalhe_;
};

class TF_Titulo_Pagar_Ocorrencia : public shell::forms::TF_Single_Form {
public:
    explicit TF_Titulo_Pagar_Ocorrencia(ui::Component* owner);
    void FormCreate(ui::Component* sender);
    ui::Memo* mObservacao;
};

// The refusal of an entry the user may not apply: "Operação não permitida! Usuário: "<user>", não tem
// permissão na oocorrencia a pagar: "<entry>".  Por favor, verifique!"
std::string TextoSemPermissaoOcorrencia(const std::string& descricao);

// Installs the occurrence dialog into the detail forms created from now on.
void InstalaOcorrencia();

}  // namespace payables
