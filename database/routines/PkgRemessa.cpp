// KORVA_FIN.PKG_REMESSA: what the slips read of the remittance package.
#include <cctype>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// Empty (NULL as a value) when the code has no digit.
std::string codigoFormatado(const db::Value& codigo) {
  std::string d;
  if (!codigo.isNull())
    for (char c : codigo.asString())
      if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  if (!d.empty() && d.size() < 20) d.insert(0, 20 - d.size(), '0');
  return d;
}

}  // namespace

void registerPkgRemessa() {
  auto& r = db::Routines::global();
  // The payee code as the bank's files carry it: its digits only, zero-filled to 20 positions (the
  // widest payee field of the layouts); NULL when the code has no digit. The bank does not change it
  // in this stand-in.
  r.addFunction("KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", {db::in("P_CODIGO_BANCO"), db::in("P_CODIGO_CEDENTE")},
                [](db::Session&, std::vector<db::Value>& a) {
                  // Built in place: GCC's -O2 sees a false free of a non-heap object in the moved temporary.
                  const std::string d = codigoFormatado(a[1]);
                  return db::Value::textOf(d.data(), d.size());
                });
}

}  // namespace database::routines
