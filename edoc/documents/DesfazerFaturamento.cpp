// Taking back the invoicing of the shipment notes selected on the Romaneio tab, one database
// transaction per note, and the release of the retained ICMS-ST units the note used.
#include <string>

#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

namespace {

db::Session& banco() { return db::database("Data_Base"); }

// Goes through long long because std::to_string of a double would write 123 as 123.000000, which
// is no use as a key in text form.
std::string inteiro(const data::Field& f) { return std::to_string(static_cast<long long>(f.AsFloat())); }

}  // namespace

// The checks and both questions come before the webhook and the first database write. After that
// each marked note stands alone: if the third of five fails, the first two stay undone, the third
// is rolled back, the last two are not touched, and the exception goes on to the caller once the
// buttons and the selection are restored.
void TF_eDoc::btnDesfazerClick(ui::Component*) {
    data::Query& selecionadas = selecionarNFe();
    // Gives no result to test, so it can stop the undo only by throwing.
    verificaSelecaoFaturamento(selecionadas);
    if (ui::MessageDlg("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // A closed query, an absent column and a null all count as zero re-deliveries, and the second
    // question is then skipped.
    const data::Field* reentregas = Q_Romaneio.Active() ? Q_Romaneio.FindField("QTDE_REENTREGA") : nullptr;
    const long long qtdeReentrega = reentregas && !reentregas->IsNull() ? reentregas->AsInteger() : 0;
    // Asks whenever the counts differ: with 3 re-deliveries on the shipment and 1 selected the
    // user must confirm, with 3 selected there is no question.
    if (qtdeReentrega > 0 && qtdeReentrega != V_QtdeReentradaSelecionado &&
        ui::MessageDlg("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja "
                       "continuar?",
                       ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;

    habilitaBotoes(false);
    db::Session& s = banco();
    try {
        for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next()) {
            const data::Field* sel = Q_Romaneio.FindField("SEL");
            // The loop walks the whole Romaneio query and picks rows by their own mark; a null SEL
            // counts as not marked. The set in selecionadas serves only the check above and the
            // re-marking at the end.
            if (!sel || sel->IsNull() || sel->AsInteger() != 1) continue;
            // The webhook reads the load as it stands before the undo; once posted it stays posted,
            // whatever happens to the note's transaction, which opens after it so no write waits on the peer.
            shipment::enviarWebhookReclassificacao(inteiro(Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO")), "D");
            // Opened anew on each pass, because the commit at the end of the pass closes it. If a
            // transaction is already open the note joins it, and that commit ends it as well.
            if (!s.inTransaction()) s.startTransaction();
            s.execute("BEGIN \n  KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido);\nEND;",
                      {{"seq_romaneio", Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsFloat()},
                       {"sequencial_pedido", Q_Romaneio.FieldByName("SEQUENCIAL_PEDIDO").AsFloat()}});
            // Compares with the text the query shows, accent included, so another wording in that
            // column would turn the release of the ICMS-ST units off.
            if (Q_Romaneio.FieldByName("REENTREGA").AsString() == "Não") {
                Q_VerificaControle.Close();
                Q_VerificaControle.Open();
                if (!Q_VerificaControle.IsEmpty()) {
                    const data::Field& saida = Q_Romaneio.FieldByName("SEQUENCIAL_NOTA_SAIDA");
                    for (Q_VerificaControle.First(); !Q_VerificaControle.Eof(); Q_VerificaControle.Next())
                        atualizarControleIcmsStRetido(inteiro(saida));
                    // Has to come after the update, which finds the incoming notes through this
                    // exit note's control rows and would find nothing once they were gone.
                    excluirControleICMSSTRetido(saida.AsFloat());
                }
                Q_VerificaControle.Close();
            }
            if (s.inTransaction()) s.commit();
        }
    } catch (...) {
        // The rollback comes before the screen is restored, so no transaction is held open while
        // the form is worked on. It takes back only the current note, as the earlier ones are
        // committed.
        if (s.inTransaction()) s.rollback();
        habilitaBotoes(true);
        remarcarSelecao(selecionadas);
        throw;
    }
    ui::MessageDlg("Processamento Concluído!", ui::mtInformation, {ui::mbOK});
    remarcarSelecao(selecionadas);
    habilitaBotoes(true);
}

// For each incoming note and material the exit note used, this works out what is left once its use
// no longer counts, and writes the balance to the lowest-id control row held by other exit notes.
// With 100 units entered and other notes using 30 and 20, it stores 50, whatever this note itself
// had used.
void TF_eDoc::atualizarControleIcmsStRetido(const std::string& SequencialNotaSaida) {
    db::Session& s = banco();
    // The join to ITEM_ENTRADA repeats a control row for each matching item line; the GROUP BY
    // brings that back to one row per incoming note and material.
    const db::ResultSet controles = s.query(
        "SELECT /*PRG #9123*/ C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL"
        " FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C, KORVA_MAT.ITEM_ENTRADA I"
        " WHERE C.SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA AND I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA"
        " AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL"
        " GROUP BY C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL ORDER BY C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL",
        {{"P_NOTA_SAIDA", SequencialNotaSaida}});
    if (controles.empty() || controles.at(0, "SEQUENCIAL_NOTA_ENTRADA").isNull() ||
        controles.at(0, "SEQUENCIAL_NOTA_ENTRADA").asDouble() <= 0)
        return;
    for (std::size_t i = 0; i < controles.rows.size(); ++i) {
        const db::Params chave{{"ENTRADA", controles.at(i, "SEQUENCIAL_NOTA_ENTRADA")},
                               {"MATERIAL", controles.at(i, "CODIGO_MATERIAL")},
                               {"P_NOTA_SAIDA", SequencialNotaSaida}};
        // This exit note is left out by the condition and not by deletion, since its control rows
        // still exist at this point of the transaction.
        const db::ResultSet outras = s.query(
            "SELECT C.ID_CONTROLE_ICMSST_RETIDO,"
            " (SELECT SUM(I.QUANTIDADE) FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :ENTRADA"
            " AND I.CODIGO_MATERIAL = :MATERIAL) QUANTIDADE_ENTRADA,"
            " (SELECT SUM(NVL(C2.UNIDADES_UTILIZADAS, 0)) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C2"
            " WHERE C2.SEQUENCIAL_NOTA_ENTRADA = :ENTRADA AND C2.CODIGO_MATERIAL = :MATERIAL"
            " AND C2.SEQUENCIAL_NOTA_SAIDA <> :P_NOTA_SAIDA) UTILIZADAS"
            " FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C"
            " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :ENTRADA AND C.CODIGO_MATERIAL = :MATERIAL"
            " AND C.SEQUENCIAL_NOTA_SAIDA <> :P_NOTA_SAIDA ORDER BY C.ID_CONTROLE_ICMSST_RETIDO",
            chave);
        // With no other exit note on this incoming note and material there is no row to carry the
        // balance.
        if (outras.empty()) continue;
        const db::Value& entrada = outras.at(0, "QUANTIDADE_ENTRADA");
        const db::Value& utilizadas = outras.at(0, "UTILIZADAS");
        // A SUM over no rows is null in SQL, so null is read as zero on both sides.
        const double disponiveis =
            (entrada.isNull() ? 0.0 : entrada.asDouble()) - (utilizadas.isNull() ? 0.0 : utilizadas.asDouble());
        if (disponiveis <= 0) continue;
        // Part of the caller's transaction (undoing an invoicing): no commit here.
        s.execute("BEGIN\n  UPDATE KORVA_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :UNIDADES"
                  " WHERE ID_CONTROLE_ICMSST_RETIDO = :ID;\nEND;",
                  {{"UNIDADES", disponiveis}, {"ID", outras.at(0, "ID_CONTROLE_ICMSST_RETIDO")}});
    }
}

}  // namespace edoc::manager
