// Routines the NF-e document text reads: the GTIN check and the state of a fleet plate.
#include <cctype>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// GTIN-8, -12, -13 or -14: digits only, and the last is the check digit of the others (weights 3
// and 1 from the right).
bool gtinValido(const std::string& g) {
  if (g.size() != 8 && g.size() != 12 && g.size() != 13 && g.size() != 14) return false;
  for (char c : g)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int soma = 0;
  int peso = 3;
  for (std::size_t i = g.size() - 1; i-- > 0;) {
    soma += (g[i] - '0') * peso;
    peso = peso == 3 ? 1 : 3;
  }
  return (10 - soma % 10) % 10 == g.back() - '0';
}

}  // namespace

void registerDocumentoTx2() {
  auto& r = db::Routines::global();
  // 1 when the text is a GTIN with a right check digit, else 0 (also for NULL).
  r.addFunction("KORVA.VALIDA_GTIN", {db::in("P_GTIN")}, [](db::Session&, std::vector<db::Value>& a) {
    return db::Value(static_cast<long long>(!a[0].isNull() && gtinValido(a[0].asString()) ? 1 : 0));
  });
  // The state of the fleet vehicle with that plate (as written, without separators); NULL when the
  // fleet has none.
  r.addFunction("KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA", {db::in("P_PLACA")},
                [](db::Session& s, std::vector<db::Value>& a) {
                  if (a[0].isNull()) return db::Value();
                  return s.scalar(
                      "SELECT MAX(UF_PLACA) FROM KORVA_FRO.EQUIPAMENTO"
                      " WHERE UPPER(REPLACE(REPLACE(PLACA, '-', ''), ' ', '')) = UPPER(:P)",
                      {{"P", a[0]}});
                });
}

}  // namespace database::routines
