/*
 * Lets the user edit one observation text and stores it in each document of the manager's current
 * selection. The memo is bound to the manager's observation source; on save, the TIPO of that
 * query's row picks a selection and an UPDATE, and one shared routine runs that UPDATE for each
 * selected row. The data sets are the manager's own, so cursor moves made here are seen there too.
 */
#include "edoc/dialogs/U_eDocObservacao.h"

#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"

namespace edoc::dialogs {

TF_eDocObservacao::TF_eDocObservacao(ui::Component* owner, PortaGerenciador& porta)
    : TF_DetailGrid5(owner, "TF_eDocObservacao"), porta_(porta) {
    SetName("F_eDocObservacao");
    SetCaption("Observações");
    B_Novo->SetVisible(false);
    Novo1->Visible = false;
    Label1 = ui::make<ui::Label>(this, "Label1", this);
    Label1->SetCaption("Observações");
    DBMemo1 = ui::make<ui::DBMemo>(this, "DBMemo1", this);
    DBMemo1->SetDataSource(&porta_.DS_Observacoes());
    DBMemo1->SetDataField("OBSERVACOES");
    Label1->FocusControl = DBMemo1;
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

void TF_eDocObservacao::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    // A cancelled NF-e keeps its text as it is.
    data::Query& notas = porta_.Q_NFeSelecionada();
    // Only the first selected note decides; a closed or empty selection leaves the memo editable.
    bool cancelada = false;
    if (notas.Active() && !notas.IsEmpty()) {
        notas.First();
        cancelada = notas.FieldByName("SITUACAO").AsString() == "C";
    }
    // Assigned on each show, so a form shown again does not keep the state of the previous
    // selection.
    DBMemo1->ReadOnly = cancelada;
    if (DBMemo1->CanFocus()) DBMemo1->SetFocus();
}

void TF_eDocObservacao::B_GravaClick(ui::Component*) {
    // The destructor closes the form on each way out: a normal return, a No to the question, or an
    // exception rethrown by grava.
    struct Fecha {
        TF_eDocObservacao* f;
        ~Fecha() { f->Close(); }
    } fecha{this};
    gravaObservacoes();
}

void TF_eDocObservacao::gravaObservacoes() {
    data::Query& obs = porta_.Q_Observacoes();
    // A closed or empty query gives an empty tipo, which falls to the last branch below, the one
    // for NOTA_SAIDA.
    const std::string tipo = obs.Active() && !obs.IsEmpty() ? obs.FieldByName("TIPO").AsString() : "";
    if (tipo == "ne")
        gravarObservacaoEntrada(porta_.selecionarNFe());
    else if (tipo == "ct")
        gravarObservacaoCTe(porta_.selecionarCTe());
    else
        gravarObservacaoSaida(porta_.selecionarNFe());
}

void TF_eDocObservacao::gravarObservacaoEntrada(data::Query& Q_Notas) {
    grava(Q_Notas,
          "BEGIN UPDATE KORVA_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = :OBSERVACOES"
          " WHERE ID_NOTA_FISCAL = :CHAVE; END;",
          "ID_NOTA_FISCAL", "NFe");
}

void TF_eDocObservacao::gravarObservacaoSaida(data::Query& Q_Notas) {
    grava(Q_Notas,
          "BEGIN UPDATE KORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = :OBSERVACOES"
          " WHERE ID_NOTA_FISCAL = :CHAVE; END;",
          "ID_NOTA_FISCAL", "NFe");
}

void TF_eDocObservacao::gravarObservacaoCTe(data::Query& Q_Notas) {
    grava(Q_Notas,
          "BEGIN UPDATE KORVA_FIS.CTE SET OBSERVACOES_GERAIS = :OBSERVACOES WHERE ID_CTE = :CHAVE; END;",
          "ID_CTE", "CTe");
}

void TF_eDocObservacao::grava(data::Query& Q_Notas, const std::string& update, const char* chave,
                              const char* documento) {
    if (!Q_Notas.Active()) Q_Notas.Open();
    // FormShow or an earlier save may have left the cursor elsewhere, and the loop below runs from
    // the current row to the end.
    Q_Notas.First();
    if (Q_Notas.RecordCount() > 1) {
        const std::string d = documento;
        const std::string pergunta = "Atenção! Existe mais de uma " + d + " selecionada. Esta observação será aplicada em "
                                     "todas " + d + "´s selecionadas.\rCofirma a operação?";
        // No is the default button; only Yes writes: a box closed any other way writes nothing.
        if (ui::MessageDlgCaption("Atenção", pergunta, ui::mtWarning, {ui::mbYes, ui::mbNo}, ui::mbNo) != ui::mrYes) return;
    }
    const std::string texto = DBMemo1->Text();
    db::Session& banco = porta_.Q_Observacoes().Session();
    try {
        // A transaction already open is joined, so the commit or rollback below also settles
        // whatever it held.
        if (!banco.inTransaction()) banco.startTransaction();
        // With three rows selected, a failure on the third undoes the first two, since the commit
        // waits for the whole loop.
        for (; !Q_Notas.Eof(); Q_Notas.Next())
            banco.execute(update, {{"OBSERVACOES", texto}, {"CHAVE", Q_Notas.FieldByName(chave).AsFloat()}});
        banco.commit();
    } catch (const ui::AgentFailure&) {
        // This handler comes first so that the failure reaches the caller; the general one below
        // shows a message and swallows the error.
        if (banco.inTransaction()) banco.rollback();
        throw;
    } catch (const std::exception& e) {
        if (banco.inTransaction()) banco.rollback();
        ui::MessageDlg(std::string("Problemas ao gravar Observações!\r") + e.what(), ui::mtError, {ui::mbOK});
    }
}

}  // namespace edoc::dialogs
