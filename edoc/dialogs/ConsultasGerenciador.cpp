#include "edoc/dialogs/ConsultasGerenciador.h"

#include "edoc/manager/U_eDoc.h"

namespace edoc::dialogs {

ConsultasDialogos::ConsultasDialogos(manager::TF_eDoc& f) {
    // One row per kind that has the current document; the memo shows the first.
    f.Q_Observacoes.SQL().Add(
        "SELECT 'ne' TIPO, N.OBSERVACOES_ADICIONAIS OBSERVACOES, N.ID_NOTA_FISCAL CHAVE"
        " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
        " UNION ALL SELECT 'ns' TIPO, S.OBSERVACOES_CORPO OBSERVACOES, S.ID_NOTA_FISCAL CHAVE"
        " FROM KORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
        " UNION ALL SELECT 'ct' TIPO, C.OBSERVACOES_GERAIS OBSERVACOES, C.ID_CTE CHAVE"
        " FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE"
        " UNION ALL SELECT 'mdf' TIPO, M.INFORMACAO_COMPLEMENTAR OBSERVACOES, M.ID_MDFE CHAVE"
        " FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE");
    f.Q_Observacoes.CachedUpdates = true;
    // The memo edits the cached row; only the dialog's save writes to the database.
    f.UPDObservacoes.ModifySQL.Add("/* written by the observations dialog */");
    f.Q_Observacoes.UpdateObject = &f.UPDObservacoes;
}

}  // namespace edoc::dialogs
