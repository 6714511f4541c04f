// The line-based title-click sorts of the later bases, on real queries.
#include <gtest/gtest.h>

#include "BancoForms.h"
#include "shell/forms/ClausulasSql.h"

using namespace shell::forms;

TEST(FormsClausulas, LineSortsReplaceTheOrderingAndAddTheWhereMarker) {
    struct Caso {
        std::vector<std::string> linhas;
        bool whereSemOrderBy;
        std::vector<std::string> depois;
    };
    const std::string base = "SELECT CODIGO, NOME FROM KORVA.BANCO";
    const Caso casos[] = {
        // The browse base adds the WHERE marker only when the text has none.
        {{base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY CODIGO"}, false,
         {base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        {{base}, false, {base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        // The record and consultation bases add it whenever no ORDER BY line came off.
        {{base, "/* Clausula WHERE */"}, true,
         {base, "/* Clausula WHERE */", "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        {{base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY CODIGO"}, true,
         {base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
    };
    for (const Caso& c : casos) {
        forms_teste::BancoForms banco;
        data::Query q("Q");
        for (const auto& l : c.linhas) q.SQL().Add(l);
        OrdenaLinhasSql(q, "NOME", c.whereSemOrderBy);
        EXPECT_EQ(q.SQL().Lines(), c.depois);
        EXPECT_TRUE(q.Active());
    }
}

TEST(FormsClausulas, QuotingDoublesTheQuoteCharacters) {
    EXPECT_EQ(AspasCampo("Razão \"Social\""), "\"Razão \"\"Social\"\"\"");
    EXPECT_EQ(LiteralTexto("O'B"), "'O''B'");
}
