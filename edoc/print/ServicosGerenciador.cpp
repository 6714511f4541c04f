// Small services of the manager: open receivables of the notes of key 9, the access-key popup of the
// NF-e tab, the retained ICMS-ST control of an exit note, the closed slaughter tally of a cattle order
// and the not-transmitted state of a coupon.
#include <string>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

bool TF_eDoc::semTitulosReceberEmAberto() {
    const db::Value abertos = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER RR, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
        " WHERE RR.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
        " AND R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9)"
        " AND RR.DATA_BAIXA IS NULL");
    return abertos.isNull() || abertos.asInt() == 0;
}

void TF_eDoc::CopiarChaveAcesso1Click(ui::Component*) {
    CopiarChaveAcesso1->Visible = false;
    if (!Q_NFe.Active() || Q_NFe.IsEmpty()) return;
    sys::clipboard().setText(Q_NFe.FieldByName("CHAVE_ACESSO").AsString());
}

// The popup opens where the user clicked: its item is offered until it is chosen.
void TF_eDoc::DBText4Click(ui::Component*) { CopiarChaveAcesso1->Visible = true; }

void TF_eDoc::excluirControleICMSSTRetido(double SequencialNotaSaida) {
    // Part of the caller's transaction (undoing an invoicing): no commit here.
    db::database("Data_Base")
        .execute("BEGIN \n DELETE FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA;\nEND;",
                 {{"P_NOTA_SAIDA", SequencialNotaSaida}});
}

bool TF_eDoc::existeApuracaoFechadaCompraGado(int IdOrdemCompraGado) {
    const db::Value n = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE AL, KORVA_PCP.SIGSIF_APURACAO_ABATE A,"
        " KORVA_PEC.LOTE_ABATE L, KORVA_PEC.ACERTO_LOTE ACL, KORVA_PEC.ACERTO AC"
        " WHERE AC.ID_ORDEM_COMPRA_GADO = :ID AND ACL.ID_ACERTO = AC.ID_ACERTO"
        " AND L.ID_LOTE_ABATE = ACL.ID_LOTE_ABATE AND AL.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
        " AND A.ID_SIGSIF_APURACAO_ABATE = AL.ID_SIGSIF_APURACAO_ABATE AND TRUNC(A.DATA_ABATE) = TRUNC(L.DATA)"
        " AND A.DATA_FECHAMENTO IS NOT NULL AND NVL(A.SITUACAO, ' ') <> 'A'",
        {{"ID", IdOrdemCompraGado}});
    return !n.isNull() && n.asInt() > 0;
}

void TF_eDoc::setarSituacaoNFCeNaoTransmitida(double IdCupom) {
    db::Session& s = ganchos().sessaoPontoDeVenda ? ganchos().sessaoPontoDeVenda() : db::database("Data_Base");
    try {
        s.execute("BEGIN\n  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'B' WHERE ID_CUPOM = :ID_CUPOM;\n  COMMIT;\nEND;",
                  {{"ID_CUPOM", IdCupom}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a situação da NFCe para Não Transmitido\r") + e.what());
    }
}

}  // namespace edoc::manager
