// The item screens' stored routines: each worked example of database/README.md through a block and
// inside SQL, and the chart-of-accounts test the ledger statements use.
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "database/TestDatabase.h"

namespace {

// Runs a one-value query and reads it as a double. The callers paste their arguments into the text
// as SQL literals, so the routine under test runs inside a SELECT.
double escalar(db::Session& s, const std::string& sql) { return s.scalar(sql).asDouble(); }

// Base and value are two routines with different argument orders: the base takes 12 before 18, the
// value takes 18 before 12. The last call shows the floor at zero: 100 x 7 % - 1000 x 12 % = 7 -
// 120 = -113, which comes back as 0.
TEST(DatabaseItemEntrada, DifalBaseAndValueOfEachFormInSqlAndInABlock) {
  database::TestDatabase t;
  db::Session& s = t.session();
  // One worked example: base and valor are ready argument lists for the two routines, and esperado
  // is the result of the value routine only.
  struct Caso {
    const char* base;
    const char* valor;
    double esperado;
  };
  // The two routines are not chained: the base 1073.17 is typed by hand into the second valor
  // list. A changed base example therefore needs its valor list and esperado changed with it.
  const Caso casos[] = {
      // single base: the goods value, times the rate difference
      {"'U', 1000, 6, 12, 18, 0, 0", "'U', 1000, 1000, 6, 18, 12", 60.00},
      // double base: (1000 - 120) / 0.82 = 1073.17; 1073.17 x 18 % - 120 = 73.17
      {"'D', 1000, 6, 12, 18, 0, 0", "'D', 1000, 1073.17, 6, 18, 12", 73.17},
  };
  // The base checks pick their case by index, so the order of casos matters, and a case added to
  // the array gets only its value checked by the loop below.
  EXPECT_DOUBLE_EQ(escalar(s, std::string("SELECT KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA(") + casos[0].base +
                                  ") FROM KORVA.DUAL"),
                   1000);
  // 880 / 0.82 is 1073.1707..., and EXPECT_DOUBLE_EQ allows only a few units in the last place, so
  // this passes only if the routine itself rounds to cents.
  EXPECT_DOUBLE_EQ(escalar(s, std::string("SELECT KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA(") + casos[1].base +
                                  ") FROM KORVA.DUAL"),
                   1073.17);
  for (const Caso& c : casos) {
    // The package and function names are in lower case here and in upper case elsewhere, so the
    // lookup of stored routines has to ignore case.
    EXPECT_DOUBLE_EQ(escalar(s, std::string("SELECT KORVA_MAT.pkg_item_entrada.calcula_valor_dif_aliquota(") + c.valor +
                                    ") VALOR FROM KORVA.DUAL"),
                     c.esperado)
        << c.valor;
    // The same call as an assignment in a block. R is never bound beforehand: it is purely an
    // output, read back by name after execute.
    auto st = s.prepare(std::string("BEGIN :R := KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA(") + c.valor + "); END;");
    st.execute();
    EXPECT_DOUBLE_EQ(st.parameter("R").asDouble(), c.esperado) << c.valor;
  }
  // A released base is the typed one; nothing given reads as 0.
  EXPECT_DOUBLE_EQ(escalar(s, "SELECT KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA('D', 1000, 6, 12, 18, 1, 950)"
                              " FROM KORVA.DUAL"),
                   950);
  EXPECT_DOUBLE_EQ(escalar(s, "SELECT KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA(NULL, NULL, NULL, NULL, NULL,"
                              " NULL) FROM KORVA.DUAL"),
                   0);
  // The double base never gives a negative value.
  EXPECT_DOUBLE_EQ(escalar(s, "SELECT KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA('D', 1000, 100, 0, 7, 12)"
                              " FROM KORVA.DUAL"),
                   0);
}

// The main retention is 10000 x 11 % = 1100. The additional one sums three base and rate pairs:
// 2000 x 4 %, 1000 x 3 % and 500 x 2 %.
TEST(DatabaseItemEntrada, SocialSecurityRetentionsComeBackInTheInOutParameters) {
  database::TestDatabase t;
  auto st = t.session().prepare(
      "BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA(:BASE, :ALIQ, :PRINCIPAL, :B15, :A15, :B20, :A20,"
      " :B25, :A25, :ADICIONAL); END;");
  // PRINCIPAL and ADICIONAL are bound too, although they carry results, because the routine takes
  // them as in-out parameters. Starting them at 0 makes the values read afterwards the routine's
  // own.
  st.bind("BASE", 10000.0).bind("ALIQ", 11.0).bind("PRINCIPAL", 0.0).bind("B15", 2000.0).bind("A15", 4.0);
  st.bind("B20", 1000.0).bind("A20", 3.0).bind("B25", 500.0).bind("A25", 2.0).bind("ADICIONAL", 0.0);
  st.execute();
  EXPECT_DOUBLE_EQ(st.parameter("PRINCIPAL").asDouble(), 1100.00);
  EXPECT_DOUBLE_EQ(st.parameter("ADICIONAL").asDouble(), 120.00);  // 80 + 30 + 10
}

// POSSUI_FILHOS is given CODIGO_CONTA_CONTABIL, but a child names its parent by CONTA, so the
// routine has to go from the key to the account number and company before it looks for children.
TEST(DatabaseItemEntrada, AnAccountHasChildrenWhenAnAccountOfItsCompanyNamesItAsParent) {
  database::TestDatabase t;
  database::Fixture f(t.session());
  f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 1}, {"CODIGO_EMPRESA", 1}, {"CONTA", 3}});
  f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 2}, {"CODIGO_EMPRESA", 1}, {"CONTA", 301}, {"CONTA_PAI", 3}});
  // Another company's child does not count.
  f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 3}, {"CODIGO_EMPRESA", 2}, {"CONTA", 301}});
  // This row is the child of account 2, which is 301 in company 1. Account 3 is also 301, but in
  // company 2, so the same row must not make it a parent.
  f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", 4}, {"CODIGO_EMPRESA", 1}, {"CONTA", 9}, {"CONTA_PAI", 301}});
  db::Session& s = t.session();
  auto filhos = [&](int conta) {
    return s.scalar("SELECT KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:C) FROM DUAL", {{"C", conta}}).asInt();
  };
  EXPECT_EQ(filhos(1), 1);
  EXPECT_EQ(filhos(2), 1);
  EXPECT_EQ(filhos(3), 0);
  EXPECT_EQ(filhos(4), 0);
  // A key that no account has answers 0 rather than failing.
  EXPECT_EQ(filhos(99), 0);
  // The routine as a filter evaluated for each row, the way a ledger statement picks accounts
  // without children: of the four rows, 3 and 4 remain.
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL CC"
                     " WHERE KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0")
                .asInt(),
            2);
  auto st = s.prepare("BEGIN :R := KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(:C); END;");
  st.bind("C", 1).execute();
  EXPECT_EQ(st.parameter("R").asInt(), 1);
}

TEST(DatabaseItemEntrada, TheDistributionTakesTheItemsValueInItsProportions) {
  database::TestDatabase t;
  database::Fixture f(t.session());
  db::Session& s = t.session();
  // The distribution rows below carry no item key. They share only the note, material and stock
  // room with this item, so those three values have to stay the same in both places.
  f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 7}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"CODIGO_MATERIAL", 100},
                                   {"CODIGO_ALMOXARIFADO", 5}, {"VALOR_MERCADORIA", 1000}, {"DESCONTO_NOTA", 50},
                                   {"DESPESAS_ACESSORIAS", 20}, {"VALOR_FRETE", 30}});
  // The old values add up to 400, so the shares are 1/4, 1/4 and 1/2 of whatever the item is
  // worth.
  for (const auto& [id, valor] : {std::pair{1, 100.0}, std::pair{2, 100.0}, std::pair{3, 200.0}})
    f.row("KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA", {{"ID_OBJETO_CUSTO_ITEM_ENTRADA", id}, {"SEQUENCIAL_NOTA_ENTRADA", 1},
                                                  {"CODIGO_MATERIAL", 100}, {"CODIGO_ALMOXARIFADO", 5}, {"VALOR", valor}});
  // Ordered by the row's key, so the last element is the row that takes the differences in the
  // later steps.
  auto valores = [&] {
    std::vector<double> v;
    for (const auto& r :
         s.query("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA").rows)
      v.push_back(r[0].asDouble());
    return v;
  };
  // 1000 - 50 + 20 + 30 = 1000 in the proportions 1 : 1 : 2.
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA); COMMIT; END;",
            {{"SEQUENCIAL_ITEM_ENTRADA", 7}});
  // With the item's key alone the whole net value is shared out again: 1000 x 100 / 400 = 250 for
  // each of the first two rows and 1000 x 200 / 400 = 500 for the third.
  EXPECT_EQ(valores(), (std::vector<double>{250, 250, 500}));
  // Old and new shares of the note, as the headers' apportionment passes them: the difference (the
  // discount of 50 and the expenses of 20 both gone: +30) goes to the last row, the others stay.
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(7, 50, 20, 0, 0); END;");
  EXPECT_EQ(valores(), (std::vector<double>{250, 250, 530}));
  // With all rows at 0 there are no proportions to share by. The form with old and new shares must
  // still work, as it only adds the difference, here 0.01, to the last row.
  s.execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 0");
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(7, 0, 0, 0, 0.01); END;");
  EXPECT_EQ(valores(), (std::vector<double>{0, 0, 0.01}));
}

// GERA_ITEM_ENTRADA_BEM works from the quantity it is passed, EXCLUIR_BEM from the QUANTIDADE_UND
// stored on the item. Calling them with 3 against a stored 2 shows that difference.
TEST(DatabaseItemEntrada, AssetsFollowTheItemsQuantityAndTheirInitialCode) {
  database::TestDatabase t;
  database::Fixture f(t.session());
  db::Session& s = t.session();
  f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 7}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"QUANTIDADE_UND", 2}});
  auto bens = [&] { return s.scalar("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7").asInt(); };
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:I, :Q); KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:I); END;",
            {{"I", 7}, {"Q", 3}});
  EXPECT_EQ(bens(), 2);  // three made, the one beyond the stored quantity gone
  // The quantity is a target and not an increment: two assets exist already, so asking for 2 adds
  // none.
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(7, 2); END;");
  EXPECT_EQ(bens(), 2);
  // The arguments are positional: the third is the item, and the nineteenth, '99', is the initial
  // code. A value inserted in the middle would shift every one after it.
  std::string args = "1, 3, 7, 'CADEIRA', 'AZUL', 4, NULL, NULL, 150, 150, 10, 10, 0, 88, NULL, 'JOAO', NULL, NULL, '99'";
  args += ", 0, 0, 0, 0, 0, NULL, 0, 0";
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(" + args + "); END;");
  const auto r = s.query("SELECT CODIGO_BEM, DESCRICAO, ID_CATEGORIA, VALOR_AQUISICAO, CODIGO_OBJETO_CUSTO FROM KORVA_FIS.BEM"
                         " WHERE SEQUENCIAL_ITEM_ENTRADA = 7 ORDER BY ID_BEM");
  // An ASSERT, because the checks below index three rows and must not run on fewer.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][0].asDouble(), 99);
  EXPECT_EQ(r.rows[1][0].asDouble(), 100);
  // The codes follow ID_BEM without a gap, 99, 100 and 101, although the initial code was passed
  // as text.
  EXPECT_EQ(r.rows[2][0].asDouble(), 101);
  EXPECT_EQ(r.rows[2][1].asString(), "CADEIRA");
  EXPECT_EQ(r.rows[2][2].asInt(), 4);
  EXPECT_EQ(r.rows[2][3].asDouble(), 150);
  EXPECT_EQ(r.rows[2][4].asInt(), 88);
}

TEST(DatabaseItemEntrada, EachAssetOfTheItemHasOneUnitRowForItsSeriesAndPlate) {
  database::TestDatabase t;
  database::Fixture f(t.session());
  db::Session& s = t.session();
  f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 7}, {"SEQUENCIAL_NOTA_ENTRADA", 1}, {"QUANTIDADE_UND", 2}});
  // Counts a unit only if its asset still exists and both name item 7. A unit left behind by a
  // deleted asset would be missed here, which is why the plain count of the table is checked as
  // well.
  auto unidades = [&] {
    return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM U JOIN KORVA_FIS.BEM B ON B.ID_BEM = U.ID_BEM"
                    " WHERE U.SEQUENCIAL_ITEM_ENTRADA = 7 AND B.SEQUENCIAL_ITEM_ENTRADA = 7")
        .asInt();
  };
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(7, 2); END;");
  EXPECT_EQ(unidades(), 2);
  // MIN picks the oldest unit, so the series sits on one that survives when the surplus unit is
  // dropped in the next step.
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM SET NUMERO_SERIE = 'S-1' WHERE ID_ITEM_ENTRADA_BEM ="
            " (SELECT MIN(ID_ITEM_ENTRADA_BEM) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7)");
  // A third unit made and dropped again: two stay, the typed series with them.
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(7, 3); KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(7); END;");
  EXPECT_EQ(unidades(), 2);
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7").asInt(), 2);
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE NUMERO_SERIE = 'S-1'").asInt(), 1);
  // New assets under a chosen code: new units, one each.
  std::string args = "1, 3, 7, 'CADEIRA', NULL, NULL, NULL, NULL, 150, 150, 10, 10, 0, NULL, NULL, NULL, NULL, NULL, '500'";
  args += ", 0, 0, 0, 0, 0, NULL, 0, 0";
  s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(" + args + "); END;");
  EXPECT_EQ(unidades(), 3);
  // Equal to the joined count above, so no unit row of an earlier asset is left over.
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7").asInt(), 3);
}

}  // namespace

// An item of an acquisition category, written with its initial asset code: its assets are numbered from
// the code in its company, one per unit with the item's data, follow its quantity and code, keep the
// series typed on their units, and go with it.
TEST(DatabaseItemEntrada, AnItemWrittenWithItsInitialCodeHasItsAssetsNumberedFromIt) {
  database::TestDatabase t;
  database::Fixture f(t.session());
  db::Session& s = t.session();
  // The category decides whether an item has assets, and the item reaches it only through its
  // note, so all three rows are needed. From here on no package routine is called: plain
  // statements on the item must create, renumber and remove the assets.
  f.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA",
        {{"SEQUENCIAL_CATEGORIA_ENTRADA", 71}, {"CONTROLE_PATRIMONIAL", 1}, {"OPERACAO_CONTROLE_PATRIMONIAL", "A"}});
  f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 701}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 71}, {"CODIGO_EMPRESA", 1}});
  f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", 7}, {"SEQUENCIAL_NOTA_ENTRADA", 701}, {"QUANTIDADE_UND", 2},
                                   {"CODIGO_EMPRESA", 1}, {"VALOR_UNITARIO_ITEM", 80}});
  // One line per asset: code, description, company, value and series. The LEFT JOIN keeps an asset
  // that has no unit row, but it shows "-" just like a unit without a series, so units are counted
  // separately.
  auto bens = [&] {
    std::vector<std::string> r;
    for (const auto& l : s.query("SELECT B.CODIGO_BEM, B.DESCRICAO, B.CODIGO_EMPRESA, B.VALOR_AQUISICAO, U.NUMERO_SERIE"
                                 " FROM KORVA_FIS.BEM B LEFT JOIN KORVA_MAT.ITEM_ENTRADA_BEM U ON U.ID_BEM = B.ID_BEM"
                                 " WHERE B.SEQUENCIAL_ITEM_ENTRADA = 7 ORDER BY B.ID_BEM")
                             .rows)
      r.push_back(l[0].asString() + " " + l[1].asString() + " " + l[2].asString() + " " + l[3].asString() + " " +
                  (l[4].isNull() ? "-" : l[4].asString()));
    return r;
  };
  EXPECT_TRUE(bens().empty());  // no code yet: nothing
  // Setting the code is what creates the assets: quantity 2 from 41 gives 41 and 42, with the
  // item's unit value of 80 on each.
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 41, DESCRICAO_BEM = 'MESA' WHERE SEQUENCIAL_ITEM_ENTRADA = 7");
  EXPECT_EQ(bens(), (std::vector<std::string>{"41 MESA 1 80 -", "42 MESA 1 80 -"}));
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA_BEM SET NUMERO_SERIE = 'S-1' WHERE ID_BEM ="
            " (SELECT MIN(ID_BEM) FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7)");
  // Quantity and code change in one statement. The existing assets are renumbered in place, 41 to
  // 50 and 42 to 51, so S-1 stays on the first, and 52 is added.
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 3, CODIGO_BEM_INICIAL = 50 WHERE SEQUENCIAL_ITEM_ENTRADA = 7");
  EXPECT_EQ(bens(), (std::vector<std::string>{"50 MESA 1 80 S-1", "51 MESA 1 80 -", "52 MESA 1 80 -"}));
  // Shrinking removes the newest assets first, so the one with the typed series is kept.
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 7");
  EXPECT_EQ(bens(), (std::vector<std::string>{"50 MESA 1 80 S-1"}));
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7").asInt(), 1);
  // A return from repair creates nothing.
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OPERACAO_CONTROLE_PATRIMONIAL = 'R'");
  // Under operation "A" going from 1 to 4 would add three assets; the one already there is neither
  // multiplied nor removed.
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 4 WHERE SEQUENCIAL_ITEM_ENTRADA = 7");
  EXPECT_EQ(bens().size(), 1u);
  // The category is still "R" at this point, so the removal of assets with their item does not
  // depend on the operation that created them.
  s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 7");
  EXPECT_TRUE(bens().empty());
  EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 7").asInt(), 0);
}
