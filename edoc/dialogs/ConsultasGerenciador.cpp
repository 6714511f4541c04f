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

    f.Q_NotaFiscal.SQL().Add(
        "SELECT /*PRG#NF-LAYOUT*/ N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.NUMERO_DOCUMENTO, N.SERIE, N.ESPECIE,"
        " N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.ID_ENTIDADE_DEST, N.NOME_DEST, N.VALOR_TOTAL, N.PESO_BRUTO,"
        " N.CHAVE_ACESSO, E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE,"
        " CP.ID_LAYOUT_NOTA_FISCAL, CP.DESCRICAO DESCRICAO_CATEGORIA,"
        " KORVA.EXTENSO_ESPANHOL(N.VALOR_TOTAL, NULL) TOTAL_EXTENSO_ESPANHOL"
        " FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.EMPRESA E, KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.CATEGORIA_PEDIDO CP"
        " WHERE E.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA"
        " AND S.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL"
        " AND CP.SEQUENCIAL_CATEGORIA_PEDIDO(+) = S.SEQUENCIAL_CATEGORIA_PEDIDO"
        " AND N.ID_NOTA_FISCAL = :id_nota_fiscal");
    f.Q_NotaFiscal.ParamByName("id_nota_fiscal").DataType = data::FieldType::Float;
    f.Q_ItemNota.SQL().Add(
        "SELECT /*PRG#NF-LAYOUT*/ I.ID_ITEM_NOTA, I.ID_NOTA_FISCAL, I.DESCRICAO_ITEM, I.UNIDADE, I.QUANTIDADE, I.PESO,"
        " I.VALOR_UNITARIO, I.VALOR_TOTAL, I.CST_ICMS"
        " FROM KORVA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY I.ID_ITEM_NOTA");
    f.Q_ItemNota.ParamByName("id_nota_fiscal").DataType = data::FieldType::Float;
}

}  // namespace edoc::dialogs
