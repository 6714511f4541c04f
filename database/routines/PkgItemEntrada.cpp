// Routines the invoice header calls when a tab is shown: the generation of an invoice's items from the
// document it came from, the cost line of a freight invoice and the kind of references an invoice has.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// The items of an invoice without items, one per line of the document with the invoice's access key.
// An invoice that has items already keeps them: showing its items tab again adds nothing.
db::Value geraItemEntrada(db::Session& s, std::vector<db::Value>& a) {
  const db::Params nota{{"S", a[0]}};
  // Called with an order (year, number): one item per approved order item with a quantity left to
  // deliver, in the order's item order; the invoice's other items stay.
  if (a.size() > 2 && !a[2].isNull()) {
    s.execute(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
        " CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, VALOR_DESCONTO_ITEM, DESCONTO_NOTA,"
        " DESPESAS_ACESSORIAS)"
        " SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, :S, I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_MEDIDA,"
        " NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0), I.VALOR_UNITARIO,"
        " ROUND((NVL(I.QUANTIDADE, 0) - NVL(I.QUANTIDADE_RECEBIDA, 0)) * NVL(I.VALOR_UNITARIO, 0), 2), 0, 0, 0"
        " FROM KORVA_MAT.ITEM_COMPRA I WHERE I.NUMERO_ORDEM_COMPRA = :O AND (:A IS NULL OR NVL(I.ANO_ORDEM_COMPRA, :A) = :A)"
        " AND I.APROVADO = 1 AND NVL(I.QUANTIDADE_RECEBIDA, 0) < NVL(I.QUANTIDADE, 0) ORDER BY I.ID_ITEM_COMPRA",
        {{"S", a[0]}, {"A", a[1]}, {"O", a[2]}});
    return {};
  }
  if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", nota).asInt() > 0)
    return {};
  s.execute(
      "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
      " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, VALOR_DESCONTO_ITEM, DESCONTO_NOTA,"
      " DESPESAS_ACESSORIAS)"
      " SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, N.SEQUENCIAL_NOTA_ENTRADA, D.CODIGO_MATERIAL, D.CODIGO_NATUREZA_OPERACAO,"
      " D.QUANTIDADE, D.VALOR_UNITARIO, D.VALOR_TOTAL, 0, 0, 0"
      " FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.ITEM_DOCUMENTO_ENTRADA D ON D.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE"
      " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S ORDER BY D.NUMERO_ITEM",
      nota);
  return {};
}

// A freight invoice charged to a commitment gets one generated cost line of its whole value; its
// earlier generated line is replaced, lines typed by the user stay.
db::Value geraCustoNotaFrete(db::Session& s, std::vector<db::Value>& a) {
  const db::Params nota{{"S", a[0]}};
  const auto n = s.query(
      "SELECT N.CODIGO_EMPENHO, N.CODIGO_OBJETO_CUSTO, NVL(N.VALOR_TOTAL, 0) FROM KORVA_MAT.NOTA_ENTRADA N"
      " JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
      " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(C.FRETE, 0) = 1",
      nota);
  if (n.empty() || n.rows[0][0].isNull()) return {};
  s.execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND ORIGEM = 'A'", nota);
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,"
            " CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_CUSTO.NEXTVAL, :S, :E, :O, :V, 'A')",
            {{"S", a[0]}, {"E", n.rows[0][0]}, {"O", n.rows[0][1]}, {"V", n.rows[0][2]}});
  return {};
}

// 1: the invoice refers to other incoming invoices through its related documents; 0: it does not.
db::Value verificaNotaReferenciada(db::Session& s, std::vector<db::Value>& a) {
  const auto n = s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                          " AND NOTA_ENTRADA_RELACIONADA IS NOT NULL",
                          {{"S", a[0]}});
  return db::Value(std::int64_t(n.asInt() > 0 ? 1 : 0));
}

}  // namespace

void registerPkgItemEntrada() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA",
                 {db::in("P_SEQUENCIAL_NOTA_ENTRADA"), db::RoutineParam{"P_ANO_ORDEM_COMPRA", db::ParamMode::In, db::Value()},
                  db::RoutineParam{"P_NUMERO_ORDEM_COMPRA", db::ParamMode::In, db::Value()}},
                 geraItemEntrada);
  r.addProcedure("KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_NOTA_FRETE", {db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                 geraCustoNotaFrete);
  r.addFunction("KORVA_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA", {db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                verificaNotaReferenciada);
}

}  // namespace database::routines
