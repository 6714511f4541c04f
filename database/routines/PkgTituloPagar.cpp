// Values of payable titles the module's lists read: the liquidated, updated and open amounts of a
// title, its favoured-party text, and the supplier's situation.
#include <algorithm>
#include <cmath>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// What was paid on the title up to the day: payments less their reversals.
double liquidado(db::Session& s, const db::Value& titulo, const db::Value& data) {
  if (titulo.isNull()) return 0;
  const double ate = data.isNull() ? 2958465.0 : std::floor(data.asDateTime()) + 0.99999;
  return s.scalar(
              "SELECT NVL(SUM(CASE WHEN NVL(ESTORNO, 0) <> 0 THEN -VALOR_BRUTO ELSE VALOR_BRUTO END), 0)"
              " FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T"
              " AND (DATA_PAGAMENTO IS NULL OR DATA_PAGAMENTO <= :D)",
              {{"T", titulo}, {"D", db::Value::dateTime(ate)}})
      .asDouble();
}

// The face value with expenses and interest, less rebate, and less the discount while its deadline
// has not passed; a missing title is worth nothing.
double atualizado(db::Session& s, const db::Value& titulo, const db::Value& data) {
  db::ResultSet r = s.query(
      "SELECT NVL(VALOR, 0), NVL(DESPESAS, 0), NVL(VALOR_JUROS, 0), NVL(ABATIMENTO, 0), NVL(DESCONTO, 0),"
      " DATA_DESCONTO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T",
      {{"T", titulo}});
  if (r.rows.empty()) return 0;
  const auto& l = r.rows.front();
  double v = l[0].asDouble() + l[1].asDouble() + l[2].asDouble() - l[3].asDouble();
  const bool comDesconto = !l[5].isNull() && !data.isNull() && std::floor(data.asDateTime()) <= std::floor(l[5].asDateTime());
  if (comDesconto) v -= l[4].asDouble();
  return v;
}

}  // namespace

void registerPkgTituloPagar() {
  auto& r = db::Routines::global();
  // KORVA_FIN.VALOR_INDICE, which the list reads, is registered with the NF-e functions.
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO",
                {db::in("P_SEQUENCIAL_TITULO_PAGAR"), db::in("P_DATA"), db::in("P_CODIGO_INDICE")},
                [](db::Session& s, std::vector<db::Value>& a) { return db::Value(liquidado(s, a[0], a[1])); });
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO", {db::in("P_SEQUENCIAL_TITULO_PAGAR"), db::in("P_DATA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return db::Value(atualizado(s, a[0], a[1]) - liquidado(s, a[0], a[1]));
                });
  // The day may be left out: all payments count.
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO",
                {db::in("P_SEQUENCIAL_TITULO_PAGAR"), db::RoutineParam{"P_DATA", db::ParamMode::In, db::Value()}},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const double v = s.scalar("SELECT NVL(VALOR, 0) FROM KORVA_FIN.TITULO_PAGAR"
                                            " WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                                            {{"T", a[0]}})
                                       .asDouble();
                  return db::Value(std::max(0.0, v - liquidado(s, a[0], a[1])));
                });
  // Whom the title pays: the favoured party, else the supplier, else the customer.
  r.addFunction("KORVA_FIN.DESCRICAO_TITULO", {db::in("P_SEQUENCIAL_TITULO_PAGAR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar(
                      "SELECT COALESCE((SELECT F.RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR F"
                      " WHERE F.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO),"
                      " (SELECT F.RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR),"
                      " (SELECT C.RAZAO_SOCIAL FROM KORVA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = T.CODIGO_CLIENTE))"
                      " FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :T",
                      {{"T", a[0]}});
                });
  // "B" for a blocked supplier, else its registered situation.
  r.addFunction("KORVA_MAT.SITUACAO_FORNECEDOR", {db::in("P_CODIGO_FORNECEDOR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return s.scalar("SELECT CASE WHEN NVL(BLOQUEADO, 0) = 1 THEN 'B' ELSE SITUACAO END"
                                  " FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F",
                                  {{"F", a[0]}});
                });
}

}  // namespace database::routines
