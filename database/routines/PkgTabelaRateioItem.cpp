// KORVA_GER.PKG_TABELA_RATEIO_ITEM: a title's costs from an apportionment table.

#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

namespace {

// Cents as the database's ROUND gives them (2.675 is 2.68, not the binary 2.67).
double centavos(double v) { return db::fmt::roundDecimal(v, 2); }

}  // namespace

void registerPkgTabelaRateioItem() {
  auto& r = db::Routines::global();
  // The title's cost rows become one per item of the table, each its share of the title's value in
  // cents; the last takes what rounding left, so the rows add up to the value.
  r.addProcedure("KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR",
                 {db::in("P_ID_TABELA_RATEIO"), db::in("P_SEQUENCIAL_TITULO_PAGAR")},
                 [](db::Session& s, std::vector<db::Value>& a) {
                   const double valor = s.scalar("SELECT NVL(VALOR, 0) FROM KORVA_FIN.TITULO_PAGAR"
                                                 " WHERE SEQUENCIAL_TITULO_PAGAR = :T",
                                                 {{"T", a[1]}})
                                            .asDouble();
                   db::ResultSet itens = s.query(
                       "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, NVL(PERCENTUAL, 0) FROM KORVA_GER.TABELA_RATEIO_ITEM"
                       " WHERE ID_TABELA_RATEIO = :R ORDER BY CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO",
                       {{"R", a[0]}});
                   if (itens.empty()) return db::Value();
                   s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", a[1]}});
                   double distribuido = 0;
                   for (size_t i = 0; i < itens.rows.size(); ++i) {
                     const auto& l = itens.rows[i];
                     const bool ultimo = i + 1 == itens.rows.size();
                     const double parte = ultimo ? centavos(valor - distribuido) : centavos(valor * l[2].asDouble() / 100.0);
                     distribuido += parte;
                     s.execute("INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
                               " CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
                               " VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :T, :E, :O, :V)",
                               {{"T", a[1]}, {"E", l[0]}, {"O", l[1]}, {"V", parte}});
                   }
                   return db::Value();
                 });
}

}  // namespace database::routines
