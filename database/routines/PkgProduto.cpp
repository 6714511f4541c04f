// KORVA_VEN.PKG_PRODUTO: the compositions a product takes part in.
#include "database/routines/Routines.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

namespace database::routines {

void registerPkgProduto() {
    // PPL_COMPOSICAO(produto): one row per composed product (KORVA_VEN.COMPOSICAO) of which the product
    // is a component, with the composed product's own material as the main material; a composed product
    // given itself yields its own row too. A product in no composition yields no rows.
    db::Routines::global().addTableFunction(
        "KORVA_VEN.PKG_PRODUTO.PPL_COMPOSICAO", {db::in("P_CODIGO_PRODUTO")},
        {"CODIGO_PRODUTO_PAI", "CODIGO_MATERIAL_PRINCIPAL", "CODIGO_PRODUTO", "QUANTIDADE"},
        [](db::Session& s, const std::vector<db::Value>& a) {
            return s.query("SELECT C.CODIGO_PRODUTO_PAI, P.CODIGO_MATERIAL CODIGO_MATERIAL_PRINCIPAL,\n"
                           "       C.CODIGO_PRODUTO_FILHO CODIGO_PRODUTO, C.QUANTIDADE\n"
                           "  FROM KORVA_VEN.COMPOSICAO C JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = C.CODIGO_PRODUTO_PAI\n"
                           " WHERE C.CODIGO_PRODUTO_FILHO = :P\n"
                           "UNION\n"
                           "SELECT P.CODIGO_PRODUTO, P.CODIGO_MATERIAL, P.CODIGO_PRODUTO, 1\n"
                           "  FROM KORVA_VEN.PRODUTO P\n"
                           " WHERE P.CODIGO_PRODUTO = :P\n"
                           "   AND EXISTS (SELECT 1 FROM KORVA_VEN.COMPOSICAO C WHERE C.CODIGO_PRODUTO_PAI = P.CODIGO_PRODUTO)\n"
                           " ORDER BY 1",
                           {{"P", a.empty() ? db::Value() : a[0]}});
        });
}

}  // namespace database::routines
