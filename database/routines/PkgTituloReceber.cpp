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

// The next nosso número of a title: one more than the last number used, on the counter the title's
// bank keeps (BANCO.NUMERO_BOLETO for numbering type 'B' or none, CONTA_CORRENTE.NUMERO_BOLETO for
// 'C'), left as text in the title's NUMERO_TITULO_BANCO. The counter is that of the correspondent
// bank and account when the title has them, else of its bank and account (the bank's default account
// when the title names none), as the range warning reads it. Every call draws a new number.
void geraNossoNumero(db::Session& s, const db::Value& titulo) {
  db::ResultSet t = s.query(
      "SELECT NVL(T.BANCO_CORRESPONDENTE, T.CODIGO_BANCO) BANCO,"
      " NVL(T.SEQ_CONTA_CORRESPONDENTE, NVL(T.SEQUENCIAL_CONTA_CORRENTE,"
      "   (SELECT B.SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = T.CODIGO_BANCO))) CONTA"
      " FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :T",
      {{"T", titulo}});
  if (t.rows.empty())
    throw db::Error(20001, "ORA-20001: Título a receber " + titulo.asString() + " não encontrado.");
  const db::Value banco = t.rows[0][0], conta = t.rows[0][1];
  if (banco.isNull()) throw db::Error(20001, "ORA-20001: O título " + titulo.asString() + " não tem banco.");
  db::ResultSet b = s.query("SELECT TIPO_NUMERACAO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :B", {{"B", banco}});
  if (b.rows.empty()) throw db::Error(20001, "ORA-20001: Banco " + banco.asString() + " não cadastrado.");
  const std::string tipo = b.rows[0][0].isNull() ? "B" : b.rows[0][0].asString();
  db::Value numero;
  if (tipo == "B") {
    s.execute("UPDATE KORVA_FIN.BANCO SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 WHERE CODIGO_BANCO = :B",
              {{"B", banco}});
    numero = s.scalar("SELECT NUMERO_BOLETO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :B", {{"B", banco}});
  } else if (tipo == "C") {
    if (conta.isNull() ||
        s.execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1"
                  " WHERE SEQUENCIAL_CONTA_CORRENTE = :C",
                  {{"C", conta}}) == 0)
      throw db::Error(20001, "ORA-20001: O título " + titulo.asString() + " não tem conta corrente para o nosso número.");
    numero = s.scalar("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C",
                      {{"C", conta}});
  } else {
    throw db::Error(20001, "ORA-20001: Tipo de numeração de boleto inválido: " + tipo);
  }
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld", static_cast<long long>(numero.asInt()));
  s.execute("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N WHERE SEQUENCIAL_TITULO_RECEBER = :T",
            {{"N", db::Value(std::string(texto))}, {"T", titulo}});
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
  r.addProcedure("KORVA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO", {db::in("P_SEQUENCIAL_TITULO_RECEBER")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   geraNossoNumero(s, a[0]);
                   return db::Value();
                 });
}

}  // namespace database::routines
