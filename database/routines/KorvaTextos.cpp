// Stand-alone text functions of the schema KORVA that reports call: a CNPJ with its marks and an
// amount in words.
#include <cctype>
#include <string>

#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"
#include "platform/print/Extenso.h"

namespace database::routines {

namespace {

// "99.999.999/9999-99" from the digits, leading zeros dropped and the number zero-filled to 14, as
// the module's own routine writes it. A text without digits, or with more than 14 significant ones,
// comes back as it is: a report shows what was stored instead of failing.
db::Value formataCnpj(const db::Value& v) {
  if (v.isNull()) return v;
  const std::string texto = v.asString();
  std::string d;
  for (char c : texto)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  if (d.empty()) return v;
  const auto primeiro = d.find_first_not_of('0');
  d = primeiro == std::string::npos ? "0" : d.substr(primeiro);
  if (d.size() > 14) return v;
  d.insert(0, 14 - d.size(), '0');
  const std::string f =
      d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
  // Built in place: GCC's -O2 sees a false free of a non-heap object in the moved temporary.
  return db::Value::textOf(f.data(), f.size());
}

}  // namespace

void registerKorvaTextos() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA.FORMATA_CNPJ", {db::in("P_CNPJ")},
                [](db::Session&, std::vector<db::Value>& a) { return formataCnpj(a[0]); });
  // The amount in lower-case words of reais and centavos; NULL for NULL.
  r.addFunction("KORVA.EXTENSO", {db::in("P_VALOR")}, [](db::Session&, std::vector<db::Value>& a) {
    if (a[0].isNull()) return db::Value();
    print::TExtenso e;
    e.Value = a[0].asDouble();
    const std::string t = e.Text();
    return db::Value::textOf(t.data(), t.size());
  });
}

}  // namespace database::routines
