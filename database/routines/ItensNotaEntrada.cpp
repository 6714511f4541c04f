// Routines the invoice header runs around its items: the automatic tax lines of an invoice
// (KORVA_MAT.PKG_TRIBUTACAO_ENTRADA), the move of an item's cost-object distribution when its shares of
// the invoice discount and expenses change (KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC),
// the quantity in stock units (KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE) and the cost functions of KORVA_MAT.

#include "database/routines/Routines.h"
#include "platform/db/Error.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

double num(const db::Value& v) { return v.isNull() ? 0.0 : v.asDouble(); }

// One automatic line per tax, nature of operation and rate, summed over the invoice's items. An item
// without the tax's value counts its goods total as exempt ("Isentas", type 2) under that nature.
// The invoice's earlier automatic lines (ORIGEM 'A' or none) are replaced; typed lines stay.
struct ImpostoDoItem {
  int codigo;
  const char* base;
  const char* aliquota;
  const char* valor;
};
constexpr ImpostoDoItem kImpostos[] = {
    {1, "BASE_CALCULO_ICMS", "ICMS", "VALOR_ICMS_NFE"},
    {2, "BASE_CALCULO_IPI", "IPI", "VALOR_IPI_NFE"},
    {3, "BASE_CALCULO_PIS", "ALIQUOTA_PIS", "VALOR_PIS_NFE"},
    {4, "BASE_CALCULO_COFINS", "ALIQUOTA_COFINS", "VALOR_COFINS_NFE"},
    {11, "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS"},
};

db::Value geraTributacaoItem(db::Session& s, std::vector<db::Value>& a) {
  // Like the invoice's other recorded routines: each call is noted in KORVA_MAT.ROTINA_NOTA_CHAMADA,
  // and a KORVA_MAT.ROTINA_NOTA_FALHA row of the routine makes it raise.
  const std::string rotina = "KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM";
  const db::Value falha =
      s.scalar("SELECT MAX(MENSAGEM) FROM KORVA_MAT.ROTINA_NOTA_FALHA WHERE UPPER(ROTINA) = :R", {{"R", rotina}});
  if (!falha.isNull()) throw db::Error(20001, "ORA-20001: " + falha.asString());
  s.execute("INSERT INTO KORVA_MAT.ROTINA_NOTA_CHAMADA (ROTINA, SEQUENCIAL_NOTA_ENTRADA) VALUES (:R, :N)",
            {{"R", rotina}, {"N", a[0]}});
  const db::Params nota{{"S", a[0]}};
  s.execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(ORIGEM, 'A') = 'A'", nota);
  for (const ImpostoDoItem& i : kImpostos) {
    const std::string b = i.base, al = i.aliquota, v = i.valor;
    // Taxed lines, then the exempt remainder (ISS has none: an item without ISS is no service).
    const std::string tributado =
        "SELECT CODIGO_NATUREZA_OPERACAO, NVL(" + al + ", 0), SUM(NVL(" + b + ", 0)), SUM(NVL(" + v +
        ", 0)), 1 FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(" + v +
        ", 0) > 0 GROUP BY CODIGO_NATUREZA_OPERACAO, NVL(" + al + ", 0)";
    const std::string isento = "SELECT CODIGO_NATUREZA_OPERACAO, 0, SUM(NVL(VALOR_TOTAL, 0)), 0, 2"
                               " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(" + v +
                               ", 0) <= 0 GROUP BY CODIGO_NATUREZA_OPERACAO";
    for (const std::string& sql : {tributado, i.codigo == 11 ? std::string() : isento}) {
      if (sql.empty()) continue;
      const auto linhas = s.query(sql, nota);
      for (const auto& l : linhas.rows) {
        if (i.codigo != 1 && l[4].asInt() == 2 && num(l[2]) == 0) continue;
        s.execute(
            "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA,"
            " IMPOSTO_CREDITADO, IMPOSTO_CALCULADO, REDUCAO_BASE_ICMS, ORIGEM)"
            " VALUES (KORVA_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL, :S, :I, :T, :N, :B, :A, :V, :V, 0, 'A')",
            {{"S", a[0]}, {"I", std::int64_t(i.codigo)}, {"T", l[4]}, {"N", l[0]}, {"B", l[2]}, {"A", l[1]}, {"V", l[3]}});
      }
    }
  }
  return {};
}

// The quantity in the material's stock unit; 0 when the unit has no conversion for the material (the
// caller then keeps the quantity it converted itself).
db::Value quantidadeConvertida(db::Session& s, std::vector<db::Value>& a) {
  const db::Value propria = s.scalar(
      "SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M AND CODIGO_UNIDADE_MEDIDA = :U", {{"M", a[0]}, {"U", a[2]}});
  if (!propria.isNull()) return db::Value(num(a[1]));
  const db::Value fator = s.scalar(
      "SELECT FATOR_CONVERSAO FROM KORVA_MAT.CONVERSAO_UNIDADE WHERE CODIGO_MATERIAL = :M AND UNIDADE_MEDIDA_CONVERSAO = :U",
      {{"M", a[0]}, {"U", a[2]}});
  return db::Value(fator.isNull() ? 0.0 : num(a[1]) * fator.asDouble());
}

// Average unit cost of the material in the company up to the date: its entered goods value over its
// entered quantity, cancelled invoices left out; 0 without entries.
db::Value custoMedio(db::Session& s, std::vector<db::Value>& a) {
  const auto r = s.query(
      "SELECT NVL(SUM(I.VALOR_TOTAL), 0), NVL(SUM(I.QUANTIDADE), 0) FROM KORVA_MAT.ITEM_ENTRADA I"
      " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
      " WHERE I.CODIGO_MATERIAL = :M AND N.CODIGO_EMPRESA = :E AND NVL(N.SITUACAO, 'A') <> 'C'"
      " AND (N.DATA_ENTRADA IS NULL OR N.DATA_ENTRADA <= :D)",
      {{"M", a[0]}, {"D", a[1]}, {"E", a[2]}});
  const double quantidade = num(r.rows[0][1]);
  return db::Value(quantidade > 0 ? num(r.rows[0][0]) / quantidade : 0.0);
}

// The material's goods value on the invoice less its proportional share of the invoice discount.
db::Value calculaValorUnitario(db::Session& s, std::vector<db::Value>& a) {
  const double valor = num(s.scalar("SELECT NVL(SUM(VALOR_TOTAL), 0) FROM KORVA_MAT.ITEM_ENTRADA"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND CODIGO_MATERIAL = :M",
                                    {{"S", a[0]}, {"M", a[1]}}));
  const double total = num(a[3]);
  return db::Value(total > 0 ? valor - num(a[2]) * valor / total : valor);
}

}  // namespace

void registerItensNotaEntrada() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM", {db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                 geraTributacaoItem);
  // KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC is registered with the item tax routines.
  r.addFunction("KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA",
                {db::in("P_CODIGO_MATERIAL"), db::in("P_QUANTIDADE"), db::in("P_UNIDADE")}, quantidadeConvertida);
  r.addFunction("KORVA_MAT.CUSTO_MEDIO", {db::in("P_CODIGO_MATERIAL"), db::in("P_DATA"), db::in("P_CODIGO_EMPRESA")},
                custoMedio);
  r.addFunction("KORVA_MAT.CALCULA_VALOR_UNITARIO",
                {db::in("P_SEQUENCIAL_NOTA_ENTRADA"), db::in("P_CODIGO_MATERIAL"), db::in("P_DESCONTO_NOTA"),
                 db::in("P_TOTAL_PRODUTOS")},
                calculaValorUnitario);
}

}  // namespace database::routines
