// Routines of the schema KORVA_PDV that the document texts call.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Dates.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {
// 01/01/2021 as a day serial: the neutral date, not after any real validity date.
constexpr double kVigenciaNeutra = 44197.0;

// A value as the coupon texts carry it: a point before the decimals, no thousands separator.
std::string valorNFCe(double valor, int casas) {
  if (casas < 0) casas = 0;
  if (casas > 10) casas = 10;
  const double fator = std::pow(10.0, casas);
  // Halves away from zero, as the database's ROUND.
  double arredondado = std::round(valor * fator) / fator;
  if (arredondado == 0) arredondado = 0;  // no "-0.00"
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", casas, arredondado);
  return b;
}

// "DD/MM/YYYY[ HH24:MI[:SS]]" (the local date-and-time format of the point of sale); NULL when the text
// is not such a date.
db::Value dataDoTexto(const std::string& texto) {
  int d = 0, m = 0, a = 0, h = 0, mi = 0, se = 0;
  const int lidos = std::sscanf(texto.c_str(), "%d/%d/%d %d:%d:%d", &d, &m, &a, &h, &mi, &se);
  if (lidos < 3 || !db::dates::validDate(a, m, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
    return db::Value();
  return db::Value::dateTime(db::dates::toSerial({a, m, d, h, mi, se}));
}
}  // namespace

void registerPkgPdv() {
  auto& r = db::Routines::global();
  // The date a technical note comes into force for the company, model, version and environment; a row
  // of the company wins over a row for every company; without a row, the neutral date.
  r.addFunction("KORVA_PDV.DATAVIGENCIANOTATECNICA",
                {db::in("P_CODIGO_NOTA_TECNICA"), db::in("P_CODIGO_EMPRESA"), db::in("P_MODELO_DOCUMENTO"),
                 db::in("P_VERSAO"), db::in("P_AMBIENTE")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::Value d = s.scalar(
                      "SELECT DATA_VIGENCIA FROM KORVA_PDV.VIGENCIA_NOTA_TECNICA"
                      " WHERE CODIGO_NOTA_TECNICA = :N AND MODELO_DOCUMENTO = :M AND VERSAO = :V AND AMBIENTE = :A"
                      " AND (CODIGO_EMPRESA = :E OR CODIGO_EMPRESA IS NULL)"
                      " ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END",
                      {{"N", a[0]}, {"E", a[1]}, {"M", a[2]}, {"V", a[3]}, {"A", a[4]}});
                  return d.isNull() ? db::Value::dateTime(kVigenciaNeutra) : db::Value::dateTime(d.asDateTime());
                });
  // A monetary or quantity value of the coupon texts with that many decimals (2 when not given or
  // NULL); NULL for a NULL value.
  r.addFunction("KORVA_PDV.FORMAT_VALOR_NFCE", {db::in("P_VALOR"), {"P_CASAS", db::ParamMode::In, db::Value::integer(2)}},
                [](db::Session&, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  const int casas = a[1].isNull() ? 2 : int(a[1].asDouble());
                  return db::Value(valorNFCe(a[0].asDouble(), casas));
                });
  // The emission date of a coupon as the layout writes it: "YYYY-MM-DDTHH24:MI:SS-03:00".
  r.addFunction("KORVA_PDV.FORMAT_DATE_NFCE", {db::in("P_DATA")}, [](db::Session&, std::vector<db::Value>& a) {
    if (a[0].isNull()) return db::Value();
    const db::dates::Civil c = db::dates::fromSerial(a[0].asDateTime());
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d-03:00", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return db::Value(std::string(b));
  });
  // The contingency date of a point of sale from the text the screens write ("DD/MM/YYYY HH24:MI:SS").
  r.addFunction("KORVA_PDV.FORMAT_DATE_PDV", {db::in("P_DATA")}, [](db::Session&, std::vector<db::Value>& a) {
    if (a[0].isNull()) return db::Value();
    if (a[0].type() == db::ValueType::DateTime) return a[0];
    return dataDoTexto(a[0].asString());
  });
  // The digits of a text.
  r.addFunction("KORVA_PDV.SO_NUMERO", {db::in("P_TEXTO")}, [](db::Session&, std::vector<db::Value>& a) {
    std::string out;
    for (char c : a[0].asString())
      if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return db::Value::text(out);
  });
  // The payment indicator of an NF-e 3.10 coupon: "1" (on credit) when a payment is store credit
  // (code 05), "0" (cash) when it has payments, "2" (other) when it has none.
  r.addFunction("KORVA_PDV.RETORNA_FORMA_PGTO_NFCE", {db::in("P_ID_CUPOM")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  const db::ResultSet rs = s.query(
                      "SELECT F.CODIGO_FORMA_PGTO_SEFAZ CODIGO FROM KORVA_PDV.CUPOM_RECEBIMENTO R,"
                      " KORVA_PDV.FORMA_PAGAMENTO F WHERE R.ID_CUPOM = :ID"
                      " AND F.ID_FORMA_PAGAMENTO(+) = R.ID_FORMA_PAGAMENTO",
                      {{"ID", a[0]}});
                  if (rs.empty()) return db::Value("2");
                  for (std::size_t i = 0; i < rs.rows.size(); ++i)
                    if (rs.at(i, "CODIGO").asString() == "05") return db::Value("1");
                  return db::Value("0");
                });
  // The description of a coupon's state letter.
  r.addFunction("KORVA_PDV.DESCRICAO_SITUACAO", {db::in("P_SITUACAO")}, [](db::Session&, std::vector<db::Value>& a) {
    const std::string l = a[0].asString();
    const char* d = l == "D"   ? "Digitação"
                    : l == "P" ? "Processamento"
                    : l == "A" ? "Autorizada"
                    : l == "G" ? "Denegada"
                    : l == "C" ? "Cancelada"
                    : l == "B" ? "Não Transmitida"
                               : "";
    return db::Value::text(d);
  });
}

}  // namespace database::routines
