// KORVA_FIN.PKG_REMESSA: what the slips read of the remittance package.
#include <cctype>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgRemessa() {
  auto& r = db::Routines::global();
  // The payee code as the bank's files carry it: its digits only, zero-filled to 20 positions (the
  // widest payee field of the layouts); NULL when the code has no digit. The bank does not change it
  // in this stand-in.
  r.addFunction("KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", {db::in("P_CODIGO_BANCO"), db::in("P_CODIGO_CEDENTE")},
                [](db::Session&, std::vector<db::Value>& a) {
                  std::string d;
                  if (!a[1].isNull())
                    for (char c : a[1].asString())
                      if (std::isdigit(static_cast<unsigned char>(c))) d += c;
                  if (d.empty()) return db::Value();
                  if (d.size() < 20) d.insert(0, 20 - d.size(), '0');
                  return db::Value(d);
                });
}

}  // namespace database::routines
