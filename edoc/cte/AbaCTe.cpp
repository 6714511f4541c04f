// The manager's CT-e routines: the text and batch header of a send, the checks before it, the button
// enabling after a selection change in the trip and loose CT-e grids, and the entry notes of the
// freight letters after the documents dialog.
#include "edoc/cte/ValidacaoCTe.h"
#include "edoc/cte/tx2/TextoCTe.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

// Hands the CT-e text, the batch header and the pre-send checks to the cte functions; the text
// generator and the checks get a callback that sends their messages to the form's log, and the
// finished text is then saved from the same CTe object. Both grid check handlers meet in
// selecaoCTeAlterada, which rebuilds the staged selection, reopens Q_CTeSelecionado and sets the
// buttons from it. The entry notes are a separate step that walks two queries it expects to be
// open already.
void TF_eDoc::gerarTX2CTe(TCTe& CTe) {
    cte::tx2::GeradorTX2CTe().gerarTX2CTe(CTe, [this](const std::string& t, ui::Color c) { exibirLog(t, c); });
    gravarTX2CTe(CTe);
}

double TF_eDoc::gerarLoteCTe(TStringList& Lote) {
    if (!Q_Parametros.Active()) Q_Parametros.Open();
    // With no parameter row the version goes on as an empty string, so gerarLoteCTe has to cope
    // with that value. The query is opened on demand and stays open for later calls.
    const std::string versao =
        Q_Parametros.IsEmpty() ? "" : Q_Parametros.FieldByName("VERSAO_CTE_MODAL").AsString();
    return cte::tx2::gerarLoteCTe(Lote, versao);
}

bool TF_eDoc::validarTagsCTe(const std::string& Identificacao, double IdCTe) {
    return cte::validarTagsCTe(Identificacao, IdCTe, [this](const std::string& t, ui::Color c) { exibirLog(t, c); });
}

bool TF_eDoc::verificarSefazParalisada(const std::string& Retorno) {
    return cte::verificarSefazParalisada(Retorno, [this](const std::string& t, ui::Color c) { exibirLog(t, c); });
}

void TF_eDoc::selecaoCTeAlterada(bool viagem) {
    // The old selection must be cleared before the chosen grid stages its own, and both must
    // happen before Q_CTeSelecionado is reopened, or the buttons would reflect the previous
    // selection.
    shell::LimpaClausulaIn(1);
    if (viagem)
        selecionarCTeViagem();
    else
        selecionarCTeAvulso();
    Q_CTeSelecionado.Close();
    Q_CTeSelecionado.Open();
    // Only the last row decides the buttons: with several CT-e selected, the ESPECIE of the others
    // is not looked at.
    Q_CTeSelecionado.Last();
    const bool vazia = Q_CTeSelecionado.IsEmpty();
    const std::string especie = vazia ? "" : Q_CTeSelecionado.FieldByName("ESPECIE").AsString();
    if (especie == "CTe") {
        habilitaBotoes(true);
    } else if (especie == "CT") {
        // A CT-e issued on paper is only printed.
        btnImprime->SetEnabled(true);
        btnPreview->SetEnabled(true);
        for (ui::Button* b : {btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                              btnDocumentos, BtnCertificados})
            b->SetEnabled(false);
        btnTermoCompromisso->SetVisible(false);
    } else {
        habilitaBotoes(false);
    }
    if (!vazia) {
        // This runs after the branches on purpose, because it overrides them: a "CT" row with the
        // flag at 1 has btnCancela disabled by the loop above and enabled again here. A null flag
        // counts as not set.
        const data::Field& fora = Q_CTeSelecionado.FieldByName("DOCUMENTO_EMITIDO_FORA_SISTEMA");
        if (!fora.IsNull() && fora.AsInteger() == 1) btnCancela->SetEnabled(true);
    }
}

void TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged(ui::Component*) { selecaoCTeAlterada(true); }
void TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(ui::Component*) { selecaoCTeAlterada(false); }

void TF_eDoc::geraNotaEntradaCartaFrete() {
    const char* bloco = "BEGIN\n  KORVA_FIS.PKG_CTE.gerar_nota_entrada_carta_frete(:id_cte);\nEND;";
    db::Session& banco = db::database("Data_Base");
    auto gera = [&](data::Query& q) { banco.execute(bloco, {{"id_cte", data::ToDbValue(q.FieldByName("ID_CTE").Value())}}); };
    // A query that is not open is skipped without an error, so either kind of letter may be
    // absent.
    if (Q_CartaFrete.Active())
        for (Q_CartaFrete.First(); !Q_CartaFrete.Eof(); Q_CartaFrete.Next()) gera(Q_CartaFrete);
    if (Q_CartaFreteImpressa.Active())
        for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next()) {
            // A reprinted letter whose entry note already exists gets none again.
            const data::Variant existente = shell::BuscaValorTabela(
                "KORVA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_CARTA_FRETE",
                Q_CartaFreteImpressa.FieldByName("SEQUENCIAL_CARTA_FRETE").Value());
            if (existente.IsNull()) gera(Q_CartaFreteImpressa);
        }
}

}  // namespace edoc::manager
