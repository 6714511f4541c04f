// The retained ICMS-ST units of an entry note's material, counted again when an exit note stops using
// them (its invoicing undone): what is left of the entry quantity after the other exit notes' use.
// The update belongs to the caller's transaction, so a rollback of the undo takes it back too.
#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"

namespace edoc::manager {

void TF_eDoc::atualizarControleIcmsStRetido(const std::string& SequencialNotaSaida) {
    db::Session& s = db::database("Data_Base");
    const db::ResultSet controles = s.query(
        "SELECT /*PRG#ICMSST-RETIDO*/ C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL"
        " FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C, KORVA_MAT.ITEM_ENTRADA I"
        " WHERE C.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"
        " AND I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL"
        " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO",
        {{"SEQUENCIAL_NOTA_SAIDA", SequencialNotaSaida}});
    if (controles.rows.empty()) return;
    const db::Value primeira = controles.at(0, "SEQUENCIAL_NOTA_ENTRADA");
    if (primeira.isNull() || !(primeira.asDouble() > 0)) return;
    for (std::size_t i = 0; i < controles.rows.size(); ++i) {
        const db::Value entrada = controles.at(i, "SEQUENCIAL_NOTA_ENTRADA");
        const db::Value material = controles.at(i, "CODIGO_MATERIAL");
        // The entry quantity of the material (all its lines on the entry note) beside each control row
        // of the other exit notes.
        const db::ResultSet outras = s.query(
            "SELECT /*PRG#ICMSST-RETIDO*/ C.ID_CONTROLE_ICMSST_RETIDO, C.UNIDADES_UTILIZADAS,"
            " (SELECT SUM(I.QUANTIDADE) FROM KORVA_MAT.ITEM_ENTRADA I"
            " WHERE I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL)"
            " QUANTIDADE_ENTRADA"
            " FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO C"
            " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            " AND C.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA"
            " ORDER BY C.ID_CONTROLE_ICMSST_RETIDO",
            {{"SEQUENCIAL_NOTA_ENTRADA", entrada},
             {"CODIGO_MATERIAL", material},
             {"SEQUENCIAL_NOTA_SAIDA", SequencialNotaSaida}});
        if (outras.rows.empty()) continue;
        const db::Value quantidade = outras.at(0, "QUANTIDADE_ENTRADA");
        double disponiveis = quantidade.isNull() ? 0 : quantidade.asDouble();
        for (std::size_t j = 0; j < outras.rows.size(); ++j) {
            const db::Value usadas = outras.at(j, "UNIDADES_UTILIZADAS");
            if (!usadas.isNull()) disponiveis -= usadas.asDouble();
        }
        if (!(disponiveis > 0)) continue;
        s.execute(
            "BEGIN\n"
            "  UPDATE KORVA_VEN.CONTROLE_ICMSST_RETIDO SET UNIDADES_DISPONIVEIS = :UNIDADES_DISPONIVEIS"
            " WHERE ID_CONTROLE_ICMSST_RETIDO = :ID_CONTROLE_ICMSST_RETIDO;\n"
            "END;",
            {{"UNIDADES_DISPONIVEIS", disponiveis},
             {"ID_CONTROLE_ICMSST_RETIDO", outras.at(0, "ID_CONTROLE_ICMSST_RETIDO")}});
    }
}

}  // namespace edoc::manager
