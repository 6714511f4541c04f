#pragma once
// TF_eDocObservacao ("Observações"): the free observation text of the documents selected in the
// manager, written alike to every one of them. The memo edits the manager's cached observation row
// (Q_Observacoes); the save button writes the text by the row's kind:
//   'ne'  KORVA_MAT.NOTA_ENTRADA.OBSERVACOES_ADICIONAIS of the NF-e selection
//   'ct'  KORVA_FIS.CTE.OBSERVACOES_GERAIS of the CT-e selection
//   other KORVA_MAT.NOTA_SAIDA.OBSERVACOES_CORPO of the NF-e selection (on the MDF-e page that
//         selection is empty, so an MDF-e's text is shown and not stored)
// in one transaction, asking first when there are several documents.
#include <string>

#include "edoc/dialogs/PortaGerenciador.h"
#include "platform/ui/DBControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace edoc::dialogs {

class TF_eDocObservacao : public shell::forms::TF_DetailGrid5 {
public:
    TF_eDocObservacao(ui::Component* owner, PortaGerenciador& porta);

    void FormShow(ui::Component* sender);
    // Save: the writer of the row's kind, then the dialog closes (also after a failure).
    void B_GravaClick(ui::Component* sender);
    void gravaObservacoes();
    void gravarObservacaoEntrada(data::Query& Q_Notas);
    void gravarObservacaoSaida(data::Query& Q_Notas);
    void gravarObservacaoCTe(data::Query& Q_Notas);

    ui::Label* Label1;
    ui::DBMemo* DBMemo1;

private:
    void grava(data::Query& Q_Notas, const std::string& update, const char* chave, const char* documento);
    PortaGerenciador& porta_;
};

}  // namespace edoc::dialogs
