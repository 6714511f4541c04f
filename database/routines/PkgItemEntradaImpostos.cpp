// The tax computations of an incoming item that the database does for the item screens: the base and
// the value of the ICMS rate difference (DIFAL) per calculation form, and the social-security
// retentions of a service item. Money is rounded to cents as the database's ROUND does.
#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

double numero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }

double centavos(double v) { return db::fmt::roundDecimal(v, 2); }

// "U" (single base) and an empty form take the goods value as the base; any other form is the double
// base: the goods value without the origin state's ICMS, grossed up by the internal rate (the ICMS of
// the destination is part of its own base). A released base is the one the user typed.
db::Value baseDifAliquota(db::Session&, std::vector<db::Value>& a) {
  const std::string forma = a[0].isNull() ? "" : a[0].asString();
  const double mercadoria = numero(a[1]);
  const double origem = numero(a[3]);
  const double interno = numero(a[4]);
  if (numero(a[5]) == 1) return db::Value(numero(a[6]));
  if (forma.empty() || forma == "U" || interno >= 100) return db::Value(centavos(mercadoria));
  return db::Value(centavos((mercadoria - mercadoria * origem / 100) / (1 - interno / 100)));
}

// Single base: the base times the rate difference. Double base: the internal ICMS of the base less the
// origin state's ICMS of the goods value, never below 0.
db::Value valorDifAliquota(db::Session&, std::vector<db::Value>& a) {
  const std::string forma = a[0].isNull() ? "" : a[0].asString();
  const double mercadoria = numero(a[1]);
  const double base = numero(a[2]);
  const double diferencial = numero(a[3]);
  const double interno = numero(a[4]);
  const double origem = numero(a[5]);
  if (forma.empty() || forma == "U") return db::Value(centavos(base * diferencial / 100));
  const double valor = centavos(base * interno / 100 - mercadoria * origem / 100);
  return db::Value(valor < 0 ? 0.0 : valor);
}

// Principal retention: base times rate. Additional retention: the special-retirement bases of 15, 20
// and 25 years, each times its rate, summed. Both in cents, written into the in/out parameters.
db::Value impostosPrevidencia(db::Session&, std::vector<db::Value>& a) {
  a[2] = db::Value(centavos(numero(a[0]) * numero(a[1]) / 100));
  a[9] = db::Value(centavos(numero(a[3]) * numero(a[4]) / 100 + numero(a[5]) * numero(a[6]) / 100 +
                            numero(a[7]) * numero(a[8]) / 100));
  return {};
}

}  // namespace

void registerPkgItemEntradaImpostos() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA",
                {db::in("P_FORMA_CALCULO_DIFAL"), db::in("P_VALOR_MERCADORIA"), db::in("P_DIFERENCIAL_ALIQUOTA"),
                 db::in("P_ALIQUOTA_ESTADO_ORIGEM"), db::in("P_ALIQUOTA_ICMS_INTERNO"),
                 db::in("P_LIBERA_BASE_DIF_ALIQUOTA"), db::in("P_BASE_DIFERENCIAL_ALIQUOTA")},
                baseDifAliquota);
  r.addFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA",
                {db::in("P_FORMA_CALCULO_DIFAL"), db::in("P_VALOR_MERCADORIA"), db::in("P_BASE_DIFERENCIAL_ALIQUOTA"),
                 db::in("P_DIFERENCIAL_ALIQUOTA"), db::in("P_ALIQUOTA_ICMS_INTERNO"), db::in("P_ALIQUOTA_ESTADO_ORIGEM")},
                valorDifAliquota);
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA",
                 {db::in("P_BASE_CALCULO"), db::in("P_ALIQUOTA"), db::inOut("P_RETENCAO_PRINCIPAL"),
                  db::in("P_BASE_15_ANOS"), db::in("P_ALIQUOTA_15_ANOS"), db::in("P_BASE_20_ANOS"),
                  db::in("P_ALIQUOTA_20_ANOS"), db::in("P_BASE_25_ANOS"), db::in("P_ALIQUOTA_25_ANOS"),
                  db::inOut("P_RETENCAO_ADICIONAL")},
                 impostosPrevidencia);
}

}  // namespace database::routines
