// What the payable-title detail form asks of the database besides the title list's values: the
// release of a short due term, the paid value, the ledger account of a commitment and the purchase
// orders of an invoice.
#include <cctype>
#include <cmath>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

std::string maiusculas(std::string t) {
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

std::string trim(const std::string& t) {
  const auto i = t.find_first_not_of(' ');
  if (i == std::string::npos) return "";
  return t.substr(i, t.find_last_not_of(' ') - i + 1);
}

// 1 when the title's short due term was released for that user and that due date, else 0.
db::Value liberacaoVencimento(db::Session& s, std::vector<db::Value>& a) {
  if (a[2].isNull() || a[3].isNull() || a[4].isNull()) return db::Value(std::int64_t(0));
  const double dia = std::floor(a[4].asDateTime());
  const auto n = s.scalar(
      "SELECT COUNT(*) FROM KORVA_FIN.LIBERACAO_VENCIMENTO_PAGAR L"
      " WHERE L.CODIGO_EMPRESA = :E AND L.CODIGO_FORNECEDOR = :F AND L.NUMERO_TITULO = :N"
      " AND UPPER(L.USUARIO_LIBERADO) = :U AND L.DATA_VENCIMENTO >= :D AND L.DATA_VENCIMENTO < :D1",
      {{"E", a[0]},
       {"F", a[1]},
       {"N", a[2]},
       {"U", maiusculas(trim(a[3].asString()))},
       {"D", db::Value::dateTime(dia)},
       {"D1", db::Value::dateTime(dia + 1)}});
  return db::Value(std::int64_t(n.asInt() > 0 ? 1 : 0));
}

// The ledger account number of a commitment for a company and cost object: the account its link of
// that company and object names, else the commitment's own account, else (unified chart) the account
// whose number is the commitment's code.
db::Value procuraContaEmpenho(db::Session& s, std::vector<db::Value>& a) {
  if (a[0].isNull()) return {};
  db::Value conta = s.scalar(
      "SELECT MAX(CC.CONTA) FROM KORVA_GER.EMPENHO_CONTA EC, KORVA_FIS.CONTA_CONTABIL CC"
      " WHERE EC.CODIGO_EMPENHO = :E AND EC.CODIGO_EMPRESA = :EMP AND NVL(EC.CODIGO_OBJETO_CUSTO, 0) = NVL(:O, 0)"
      " AND CC.CODIGO_CONTA_CONTABIL = EC.CODIGO_CONTA_CONTABIL",
      {{"E", a[0]}, {"EMP", a[1]}, {"O", a[2]}});
  if (!conta.isNull()) return conta;
  conta = s.scalar(
      "SELECT MAX(CC.CONTA) FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC"
      " WHERE E.CODIGO_EMPENHO = :E AND CC.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL",
      {{"E", a[0]}});
  if (!conta.isNull()) return conta;
  return s.scalar("SELECT MAX(CC.CONTA) FROM KORVA_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :E AND CC.CODIGO_EMPRESA = :EMP",
                  {{"E", a[0]}, {"EMP", a[1]}});
}

}  // namespace

void registerPkgTituloPagarDetalhe() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR",
                {db::in("P_CODIGO_EMPRESA"), db::in("P_CODIGO_FORNECEDOR"), db::in("P_NUMERO_TITULO"),
                 db::in("P_USUARIO_LIBERADO"), db::in("P_DATA_VENCIMENTO")},
                liberacaoVencimento);
  // What was paid on the title: its payments less their reversals, any day.
  r.addFunction("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO", {db::in("P_SEQUENCIAL_TITULO_PAGAR")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  return db::Value(s.scalar("SELECT NVL(SUM(CASE WHEN NVL(ESTORNO, 0) <> 0 THEN -VALOR_BRUTO ELSE VALOR_BRUTO END), 0)"
                                            " FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                                            {{"T", a[0]}})
                                       .asDouble());
                });
  r.addFunction("KORVA_FIN.PROCURA_CONTA_EMPENHO", {db::in("P_CODIGO_EMPENHO"), db::in("P_CODIGO_EMPRESA"), db::in("P_OBJETO_CUSTO")},
                procuraContaEmpenho);
  // The purchase orders delivered with the invoice, in number order, joined by ", "; NULL without any.
  r.addFunction("KORVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA", {db::in("P_SEQUENCIAL_NOTA_ENTRADA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::ResultSet r = s.query(
                      "SELECT DISTINCT NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE"
                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND NUMERO_ORDEM_COMPRA IS NOT NULL ORDER BY NUMERO_ORDEM_COMPRA",
                      {{"N", a[0]}});
                  std::string t;
                  for (const auto& l : r.rows) {
                    if (!t.empty()) t += ", ";
                    t += std::to_string(l[0].asInt());
                  }
                  return db::Value::textOf(t.data(), t.size());  // NULL without any
                });
}

}  // namespace database::routines
