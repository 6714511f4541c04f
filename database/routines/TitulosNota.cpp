// The payables of an incoming invoice as the database keeps them: the number of a title made for an
// invoice, the cost lines of such a title, the due dates of its withheld-tax titles, the values of a
// supplier advance and the row that links an advance title to the invoice that uses it.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// Cents as the database's ROUND gives them (2.675 is 2.68, not the binary 2.67).
double arredonda2(double v) { return db::fmt::roundDecimal(v, 2); }

std::string numeroInteiro(const db::Value& v) {
  if (v.isNull()) return "";
  if (v.type() == db::ValueType::Text) return v.asString();
  const double d = v.asDouble();
  return std::to_string(static_cast<long long>(std::llround(d)));
}

// The invoice's number, the company's complement and the invoice's own complement, then "/" and the
// place of the new title among the invoice's own titles (advances and contract titles left out). Once
// a title was removed, that place may be a number another title of the invoice still carries: the
// next number no title of the invoice carries is taken instead, so that no two titles share one.
db::Value complementoTitulo(db::Session& s, std::vector<db::Value>& a) {
  db::ResultSet n = s.query("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", a[0]}});
  std::string numero = n.empty() ? "" : numeroInteiro(n.rows[0][0]);
  if (!a[1].isNull()) numero += a[1].asString();
  if (!a[2].isNull() && a[2].asDouble() != 0) numero += "-" + numeroInteiro(a[2]);
  const long long proprios =
      s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(ORIGEM, 'M') NOT IN ('A', 'T')",
               {{"N", a[0]}})
          .asInt();
  const auto emUso = [&s, &a](const std::string& n) {
    return !s.query("SELECT 1 FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND NUMERO_TITULO = :T",
                    {{"N", a[0]}, {"T", n}})
                .empty();
  };
  const auto texto = [&numero](long long parcela) { return numero + "/" + std::to_string(parcela); };
  long long parcela = proprios + 1;
  // A number cut at the column's width no longer tells instalments apart: it is left as it is.
  while (texto(parcela).size() <= 20 && emUso(texto(parcela))) ++parcela;
  a[3] = db::Value(texto(parcela).substr(0, 20));
  return {};
}

// The title's value spread over the invoice's distribution lines by their share of the invoice total;
// the last line takes what rounding left. Lines already there for the title are replaced. A title not
// stored yet (a screen's post not applied) has no value to spread: nothing is written for it.
db::Value geraCustoTituloPagar(db::Session& s, std::vector<db::Value>& a) {
  const db::Value nota = a[0], titulo = a[1];
  const db::Value guardado =
      s.scalar("SELECT NVL(VALOR, 0) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", titulo}});
  if (guardado.isNull()) return {};
  const double valorTitulo = guardado.asDouble();
  const double total =
      s.scalar("SELECT NVL(VALOR_TOTAL, 0) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}}).asDouble();
  db::ResultSet linhas = s.query(
      "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(VALOR, 0) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO"
      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY ID_NOTA_ENTRADA_CUSTO",
      {{"N", nota}});
  s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", titulo}});
  if (linhas.empty() || total == 0) return {};
  double somado = 0;
  for (std::size_t i = 0; i < linhas.rows.size(); ++i) {
    const auto& l = linhas.rows[i];
    const bool ultima = i + 1 == linhas.rows.size();
    const double v = ultima ? arredonda2(valorTitulo - somado) : arredonda2(l[2].asDouble() / total * valorTitulo);
    somado += v;
    s.execute(
        "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO,"
        " CODIGO_OBJETO_CUSTO, VALOR) VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, :E, :O, :V)",
        {{"T", titulo}, {"E", l[0]}, {"O", l[1]}, {"V", v}});
  }
  return {};
}

// After a title of the invoice changed: its withheld-tax titles (one tax line, or all when none is
// named) fall due with the earliest of the invoice's remaining ordinary titles.
db::Value atualizaImpostoTituloDataPgto(db::Session& s, std::vector<db::Value>& a) {
  const db::Value primeiro = s.scalar(
      "SELECT MIN(DATA_VENCIMENTO) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
      " AND SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND NVL(ORIGEM, 'M') NOT IN ('A', 'T') AND CODIGO_EMPRESA = :E",
      {{"N", a[0]}, {"E", a[2]}});
  if (primeiro.isNull()) return {};
  s.execute(
      "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = :D WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
      " AND SEQUENCIAL_TRIBUTACAO_ENTRADA IS NOT NULL AND (:TRIB IS NULL OR SEQUENCIAL_TRIBUTACAO_ENTRADA = :TRIB)",
      {{"D", primeiro}, {"N", a[0]}, {"TRIB", a[1]}});
  return {};
}

}  // namespace

void registerTitulosNota() {
  auto& r = db::Routines::global();
  r.addProcedure("KORVA_FIN.COMPLEMENTO_TITULO",
                 {db::in("P_SEQUENCIAL_NOTA_ENTRADA"), db::in("P_COMPLEMENTO_TITULO"), db::in("P_NUMERO_COMPLEMENTO"),
                  db::out("P_COMPLEMENTO_TITULO_NUMERO")},
                 complementoTitulo);
  r.addProcedure("KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR",
                 {db::in("P_SEQUENCIAL_NOTA_ENTRADA"), db::in("P_SEQUENCIAL_TITULO_PAGAR"),
                  db::RoutineParam{"P_DATA_VENCIMENTO", db::ParamMode::In, db::Value()}},
                 geraCustoTituloPagar);
  r.addProcedure("KORVA_FIN.PKG_TITULO_PAGAR.ATUALIZAIMPOSTOTITULODATAPGTO",
                 {db::in("P_SEQUENCIAL_NOTA_ENTRADA"), db::in("P_SEQ_TRIBUTACAO_ENTRADA"), db::in("P_CODIGO_EMPRESA")},
                 atualizaImpostoTituloDataPgto);
  // KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO and PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO
  // are registered with the supplier advances, PKG_TITULO_RECEBER.VALOR_ABERTO with the receivable titles.
}

// An advance or contract title that takes an invoice's key is set against that invoice: the link row
// carries what the invoice uses of it, the title's value not yet used by other invoices, at most what
// the invoice still owes after its other links.
void createAdvanceLinkTrigger(db::Session& session) {
  static const char* const kSql =
      "CREATE TRIGGER IF NOT EXISTS \"KORVA_FIN.TG_TITULO_PAGAR_VINCULO\"\n"
      " AFTER UPDATE OF SEQUENCIAL_NOTA_ENTRADA ON \"KORVA_FIN.TITULO_PAGAR\"\n"
      " WHEN NEW.ORIGEM IN ('A', 'T') AND NEW.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL\n"
      "  AND NEW.SEQUENCIAL_NOTA_ENTRADA IS NOT OLD.SEQUENCIAL_NOTA_ENTRADA\n"
      "  AND NOT EXISTS (SELECT 1 FROM \"KORVA_MAT.VENCIMENTOS_NOTA\" V WHERE V.SEQUENCIAL_NOTA_ENTRADA = NEW.SEQUENCIAL_NOTA_ENTRADA\n"
      "                   AND V.SEQUENCIAL_TITULO_PAGAR = NEW.SEQUENCIAL_TITULO_PAGAR)\n"
      "BEGIN\n"
      " INSERT INTO \"KORVA_MAT.VENCIMENTOS_NOTA\" (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR, VALOR_PAGO)\n"
      " SELECT N.SEQUENCIAL_NOTA_ENTRADA, NEW.SEQUENCIAL_TITULO_PAGAR, N.CODIGO_FORNECEDOR, NEW.VALOR,\n"
      "  ROUND(MAX(0, MIN(IFNULL(NEW.VALOR, 0) - IFNULL((SELECT SUM(U.VALOR_PAGO) FROM \"KORVA_MAT.VENCIMENTOS_NOTA\" U\n"
      "                                                  WHERE U.SEQUENCIAL_TITULO_PAGAR = NEW.SEQUENCIAL_TITULO_PAGAR), 0),\n"
      "                   IFNULL(N.VALOR_TOTAL, 0) - IFNULL((SELECT SUM(U.VALOR_PAGO) FROM \"KORVA_MAT.VENCIMENTOS_NOTA\" U\n"
      "                                                  WHERE U.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0))), 2)\n"
      " FROM \"KORVA_MAT.NOTA_ENTRADA\" N WHERE N.SEQUENCIAL_NOTA_ENTRADA = NEW.SEQUENCIAL_NOTA_ENTRADA;\n"
      "END";
  createTriggers(session, "KORVA_FIN.TG_TITULO_PAGAR_VINCULO", kSql);
}

}  // namespace database::routines
