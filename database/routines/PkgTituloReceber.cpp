// Values of receivable titles the slips read: the open and the updated amount of a title, and the
// title's instalment number among the titles of its outgoing note.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// Cents as the database's ROUND gives them (2.675 is 2.68, not the binary 2.67).
double centavos(double v) { return db::fmt::roundDecimal(v, 2); }

struct Titulo {
  bool existe = false;
  double valor = 0, recebido = 0, multa = 0, mora = 0, desconto = 0;
  db::Value vencimento, dataDesconto;
};

Titulo le(db::Session& s, const db::Value& titulo) {
  Titulo t;
  if (titulo.isNull()) return t;
  db::ResultSet r = s.query(
      "SELECT NVL(VALOR, 0), NVL(VALOR_RECEBIDO, 0), NVL(MULTA, 0), NVL(MORA_DIARIA, 0), NVL(DESCONTO, 0),"
      " DATA_VENCIMENTO, DATA_DESCONTO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
      {{"T", titulo}});
  if (r.rows.empty()) return t;
  const auto& l = r.rows.front();
  t.existe = true;
  t.valor = l[0].asDouble();
  t.recebido = l[1].asDouble();
  t.multa = l[2].asDouble();
  t.mora = l[3].asDouble();
  t.desconto = l[4].asDouble();
  t.vencimento = l[5];
  t.dataDesconto = l[6];
  return t;
}

// The face value less what was received, never below 0.
double aberto(const Titulo& t) { return std::max(0.0, t.valor - t.recebido); }

// What the payer owes on the day: the open value; after the due date plus the fine (a percentage of
// the open value) and the daily interest (an amount per day late); on or before the discount's day
// less the discount (a percentage of the face value). Rounded to cents.
double atualizado(const Titulo& t, const db::Value& data) {
  double v = aberto(t);
  if (data.isNull()) return centavos(v);
  const double dia = std::floor(data.asDouble());
  if (!t.vencimento.isNull()) {
    const double atraso = dia - std::floor(t.vencimento.asDouble());
    if (atraso > 0) v += v * t.multa / 100.0 + t.mora * atraso;
  }
  if (!t.dataDesconto.isNull() && dia <= std::floor(t.dataDesconto.asDouble())) v -= t.valor * t.desconto / 100.0;
  return centavos(v);
}

}  // namespace

void registerPkgTituloReceber() {
  auto& r = db::Routines::global();
  // The day is optional: the open value does not depend on it.
  r.addFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO",
                {db::in("P_SEQUENCIAL_TITULO_RECEBER"), {"P_DATA", db::ParamMode::In, db::Value()}},
                [](db::Session& s, std::vector<db::Value>& a) {
                  Titulo t = le(s, a[0]);
                  return t.existe ? db::Value(centavos(aberto(t))) : db::Value();
                });
  r.addFunction("KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO",
                {db::in("P_SEQUENCIAL_TITULO_RECEBER"), db::in("P_DATA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  Titulo t = le(s, a[0]);
                  return t.existe ? db::Value(atualizado(t, a[1])) : db::Value();
                });
  // "001", "002", ...: the title's place by due date (then key) among the receivable titles of its
  // first outgoing note; "001" for a title of no note, NULL for no title.
  r.addFunction("KORVA_FIN.PARCELA", {db::in("P_SEQUENCIAL_TITULO_RECEBER")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  db::Value n = s.scalar(
                      "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T"
                      " WHERE EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_RECEBER X WHERE X.SEQUENCIAL_TITULO_RECEBER = :T)"
                      " AND (T.SEQUENCIAL_TITULO_RECEBER = :T OR T.SEQUENCIAL_TITULO_RECEBER IN ("
                      "   SELECT R.SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
                      "    WHERE R.SEQUENCIAL_NOTA_SAIDA = (SELECT MIN(R1.SEQUENCIAL_NOTA_SAIDA)"
                      "      FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R1 WHERE R1.SEQUENCIAL_TITULO_RECEBER = :T)))"
                      " AND (NVL(T.DATA_VENCIMENTO, 0) < NVL((SELECT X.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_RECEBER X"
                      "        WHERE X.SEQUENCIAL_TITULO_RECEBER = :T), 0)"
                      "   OR (NVL(T.DATA_VENCIMENTO, 0) = NVL((SELECT X.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_RECEBER X"
                      "        WHERE X.SEQUENCIAL_TITULO_RECEBER = :T), 0) AND T.SEQUENCIAL_TITULO_RECEBER <= :T))",
                      {{"T", a[0]}});
                  const long long posicao = n.asInt();
                  if (posicao <= 0) return db::Value();
                  char texto[24];
                  std::snprintf(texto, sizeof texto, "%03lld", posicao);
                  return db::Value(std::string(texto));
                });
}

}  // namespace database::routines
