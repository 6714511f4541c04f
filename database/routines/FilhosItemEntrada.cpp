// What the database does for an item's child records: the batches a material's products propose and
// the conversion of a product's quantity to its material's stock unit, an item's cost lines from an
// apportionment table, and the CIAP instalments of an item's assets.
#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

double numero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }

double centavos(double v) { return db::fmt::roundDecimal(v, 2); }

// The product's quantity in its material's stock unit: as it is when the product's unit is the
// material's (or no product is named), times the material's conversion factor of that unit otherwise,
// 0 without one.
db::Value quantidadeConvertidaProduto(db::Session& s, std::vector<db::Value>& a) {
  const auto r = s.query(
      "SELECT P.CODIGO_MATERIAL, P.CODIGO_UNIDADE_MEDIDA, M.CODIGO_UNIDADE_MEDIDA FROM KORVA_VEN.PRODUTO P"
      " LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL WHERE P.SEQUENCIAL_PRODUTO = :P",
      {{"P", a[0]}});
  const double quantidade = numero(a[1]);
  if (r.empty()) return db::Value(quantidade);
  const auto& l = r.rows[0];
  if (l[1].isNull() || (!l[2].isNull() && l[1].asString() == l[2].asString())) return db::Value(quantidade);
  const db::Value fator = s.scalar(
      "SELECT FATOR_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :M AND UNIDADE_MEDIDA_CONVERSAO = :U",
      {{"M", l[0]}, {"U", l[1]}});
  return db::Value(fator.isNull() ? 0.0 : quantidade * fator.asDouble());
}

// One batch for the item, of the material's product in the material's own unit (else its first
// product), with the item's stock quantity when the units agree and 0 otherwise; nothing when the
// item already has batches or the material no product.
db::Value geraLoteValidade(db::Session& s, std::vector<db::Value>& a) {
  if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", a[0]}}).asInt() > 0)
    return {};
  const auto p = s.query(
      "SELECT P.SEQUENCIAL_PRODUTO, CASE WHEN P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA THEN 1 ELSE 0 END"
      " FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"
      " WHERE P.CODIGO_MATERIAL = :M ORDER BY 2 DESC, P.CODIGO_PRODUTO",
      {{"M", a[1]}});
  if (p.empty()) return {};
  const double quantidade =
      p.rows[0][1].asInt() == 1
          ? numero(s.scalar("SELECT QUANTIDADE_UND FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                            {{"I", a[0]}}))
          : 0.0;
  s.execute("INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE)"
            " VALUES (KORVA_MAT.SQ_LOTE_VALIDADE.NEXTVAL, :I, :P, :Q)",
            {{"I", a[0]}, {"P", p.rows[0][0]}, {"Q", quantidade}});
  return {};
}

// The cost lines of the invoice's items of the material and stock room become one per line of the
// table, each its percentage of the items' value (total, accessory expenses and freight) in cents; the
// last takes what rounding left. A table without lines changes nothing.
db::Value incluirDistribuicaoEntrada(db::Session& s, std::vector<db::Value>& a) {
  const db::Params item = {{"A", a[1]}, {"M", a[2]}, {"N", a[3]}};
  const double valor = numero(s.scalar(
      "SELECT SUM(NVL(VALOR_TOTAL, 0) + NVL(DESPESAS_ACESSORIAS, 0) + NVL(VALOR_FRETE, 0)) FROM KORVA_MAT.ITEM_ENTRADA"
      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
      item));
  const auto linhas = s.query(
      "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(PERCENTUAL, 0) FROM KORVA_GER.TABELA_RATEIO_ITEM"
      " WHERE ID_TABELA_RATEIO = :R ORDER BY CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO",
      {{"R", a[0]}});
  if (linhas.empty()) return {};
  s.execute("DELETE FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
            item);
  double dado = 0;
  for (std::size_t i = 0; i < linhas.rows.size(); ++i) {
    const auto& l = linhas.rows[i];
    const double parte = i + 1 == linhas.rows.size() ? centavos(valor - dado) : centavos(valor * numero(l[2]) / 100.0);
    dado += parte;
    s.execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
              " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
              " VALUES (KORVA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL, :N, :M, :A, :E, :O, :V)",
              {{"N", a[3]}, {"M", a[2]}, {"A", a[1]}, {"E", l[0]}, {"O", l[1]}, {"V", parte}});
  }
  return {};
}

// The item's instalments anew: as many as asked, each the instalment value to four places and the
// last what is left of the credit, so that they add up to it. A count below 1 leaves none.
db::Value gerarParcelaItemEntrada(db::Session& s, std::vector<db::Value>& a) {
  s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", a[0]}});
  const auto parcelas = std::int64_t(numero(a[1]));
  const double credito = numero(a[2]);
  const double valor = db::fmt::roundDecimal(parcelas > 0 && numero(a[3]) == 0 ? credito / double(parcelas) : numero(a[3]), 4);
  double dado = 0;
  for (std::int64_t n = 1; n <= parcelas; ++n) {
    const double parte = n == parcelas ? db::fmt::roundDecimal(credito - dado, 4) : valor;
    dado += parte;
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA,"
              " NUMERO_PARCELA, VALOR) VALUES (KORVA_MAT.SQ_ITEM_ENTRADA_BEM_CIAP.NEXTVAL, :I, :N, :V)",
              {{"I", a[0]}, {"N", n}, {"V", parte}});
  }
  return {};
}

}  // namespace

void registerFilhosItemEntrada() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA",
                {db::in("P_SEQUENCIAL_PRODUTO"), db::in("P_QUANTIDADE")}, quantidadeConvertidaProduto);
  r.addProcedure("KORVA_MAT.PKG_LOTE_VALIDADE.GERA_LOTE_VALIDADE",
                 {db::in("P_SEQUENCIAL_ITEM_ENTRADA"), db::in("P_CODIGO_MATERIAL")}, geraLoteValidade);
  r.addProcedure("KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_ENTRADA",
                 {db::in("P_ID_TABELA_RATEIO"), db::in("P_CODIGO_ALMOXARIFADO"), db::in("P_CODIGO_MATERIAL"),
                  db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                 incluirDistribuicaoEntrada);
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA",
                 {db::in("P_SEQUENCIAL_ITEM_ENTRADA"), db::in("P_NUMERO_PARCELAS"), db::in("P_VALOR_CREDITO"),
                  db::in("P_VALOR_PARCELA")},
                 gerarParcelaItemEntrada);
}

}  // namespace database::routines
