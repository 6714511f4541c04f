// The routines the header runs around an invoice's items: the automatic tax lines, the move of an item's
// cost-object distribution, the stock quantity and the cost functions.
#include <gtest/gtest.h>

#include "database/TestDatabase.h"

namespace {

// t has to stay declared before s: members are initialised in declaration order, and s is bound to
// the session that t owns.
struct Banco {
  database::TestDatabase t;
  db::Session& s = t.session();
  Banco() {
    // Invoices 1 and 2 share the date 45000 but differ in situation, and invoice 3 is dated 46000.
    // The average cost test relies on these differences to leave out the items of 2 and 3.
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SITUACAO, DATA_ENTRADA)"
              " VALUES (1, 1, 'A', 45000), (2, 1, 'C', 45000), (3, 1, 'A', 46000)");
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1, 'SAL', 'KG')");
    // One SC is 25 KG. No row exists for CX, which gives the conversion its unknown-unit case.
    s.execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO)"
              " VALUES (1, 'SC', 25)");
  }
  // Material and warehouse are fixed at 1, so items of one invoice differ only in the arguments. A
  // positive rate makes the whole value the ICMS base, as 100 at 12 gives base 100 and tax 12; a
  // zero rate leaves both at 0.
  void item(double seq, double nota, double valor, double quantidade, double icms, double cfop = 1102) {
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
              " CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, QUANTIDADE, ICMS, BASE_CALCULO_ICMS,"
              " VALOR_ICMS_NFE) VALUES (:S, :N, 1, 1, :C, :V, :Q, :I, :B, :VI)",
              {{"S", seq}, {"N", nota}, {"C", cfop}, {"V", valor}, {"Q", quantidade}, {"I", icms},
               {"B", icms > 0 ? valor : 0.0}, {"VI", valor * icms / 100}});
  }
};

TEST(DatabaseItensNotaEntrada, TheTaxLinesOfTheItemsReplaceOnlyTheAutomaticOnes) {
  Banco b;
  b.item(1, 1, 100, 1, 12);
  b.item(2, 1, 50, 1, 0);
  // One earlier line per kind of origin. The checks below expect 90 (M) to survive and both 91 (A)
  // and 92 (NULL) to go, so a line without origin is treated as automatic.
  b.s.execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
              " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ORIGEM) VALUES (90, 1, 20, 1, 'M'), (91, 1, 1, 1, 'A'),"
              " (92, 1, 2, 1, NULL)");
  b.s.execute("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:n); COMMIT; END;", {{"n", 1}});
  const auto icms = b.s.query("SELECT CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO FROM"
                              " KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_TIPO_IMPOSTO = 1"
                              " ORDER BY CODIGO_TIPO_TRIBUTACAO");
  // An assertion and not an expectation, because the rows are indexed right after it.
  ASSERT_EQ(icms.rows.size(), 2u);
  EXPECT_EQ(icms.rows[0][1].asDouble(), 100);
  EXPECT_EQ(icms.rows[0][2].asDouble(), 12);
  EXPECT_EQ(icms.rows[0][3].asDouble(), 12);
  // Item 2 has rate 0 and therefore base 0, so its whole value of 50 lands on the line of taxation
  // type 2 and not in the base of the first line.
  EXPECT_EQ(icms.rows[1][0].asInt(), 2);
  EXPECT_EQ(icms.rows[1][1].asDouble(), 50) << "the exempt remainder";
  EXPECT_EQ(b.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA IN (91, 92)").asInt(), 0);
  EXPECT_EQ(b.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 90").asInt(), 1);
  EXPECT_EQ(b.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO = 11").asInt(), 0)
      << "no ISS without ISS values";
  // Run again, the same lines.
  const auto antes = b.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA").asInt();
  // The second run has to remove the lines of the first before inserting its own; otherwise the
  // count would grow.
  b.s.execute("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:n); END;", {{"n", 1}});
  EXPECT_EQ(b.s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA").asInt(), antes);
}

TEST(DatabaseItensNotaEntrada, TheItemsLastCostLineFollowsItsNewShares) {
  Banco b;
  b.item(1, 1, 100, 1, 0);
  b.s.execute("INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
              " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (1, 1, 1, 1, 60), (2, 1, 1, 1, 40)");
  // The expected 34 is the 40 of the second line, less 10, plus 4. Only the line with the highest
  // key takes the difference, and the 60 of the first stays as it was.
  b.s.execute("BEGIN korva_mat.pkg_item_entrada.atualizar_distribuicao_financ(1, 0, 0, 10, 4); END;");
  EXPECT_EQ(b.s.scalar("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 2").asDouble(), 34);
  EXPECT_EQ(b.s.scalar("SELECT VALOR FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 1").asDouble(), 60);
}

TEST(DatabaseItensNotaEntrada, QuantityAndCostFunctions) {
  Banco b;
  b.item(1, 1, 100, 4, 0);
  b.item(2, 2, 999, 1, 0);   // cancelled
  b.item(3, 3, 500, 1, 0);   // entered after the date
  // Same invoice as item 1 but another operation code. It still counts in the average: (100 + 50)
  // / (4 + 1) = 30, where item 1 alone would give 25.
  b.item(4, 1, 50, 1, 0, 2102);
  struct Caso {
    const char* sql;
    double esperado;
  };
  // The date 45500 lies between the invoices' dates, which keeps item 3 out. Three SC make 3 * 25
  // = 75 KG, while a unit without a factor, like a material without entries, gives 0 and no error.
  // The last two rows differ only in the final argument: 150 gives 135, which is 150 less 15, and
  // 0 gives 150 and not a negative value.
  const Caso casos[] = {
      {"SELECT KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(1, 3, 'KG') FROM DUAL", 3},
      {"SELECT KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(1, 3, 'SC') FROM DUAL", 75},
      {"SELECT KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(1, 3, 'CX') FROM DUAL", 0},
      {"SELECT KORVA_MAT.CUSTO_MEDIO(1, 45500, 1) FROM DUAL", 30},
      {"SELECT KORVA_MAT.CUSTO_MEDIO(7, 45500, 1) FROM DUAL", 0},
      {"SELECT KORVA_MAT.CALCULA_VALOR_UNITARIO(1, 1, 15, 150) FROM DUAL", 135},
      {"SELECT KORVA_MAT.CALCULA_VALOR_UNITARIO(1, 1, 15, 0) FROM DUAL", 150},
  };
  // The SQL text goes into the failure message, since the cases share this one line.
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(b.s.scalar(c.sql).asDouble(), c.esperado) << c.sql;
}

}  // namespace

// The validation of a closing: payables above the invoice's total are a mandatory divergence, whether
// they are the invoice's own titles or the used part of linked advances; titles that add up to the
// total, or less, are none.
TEST(DatabaseItensNotaEntrada, TheValidationRefusesPayablesAboveTheInvoicesTotal) {
  Banco b;
  b.s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 2941.2, TOTAL_PRODUTOS = 2941.2 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
  b.item(1, 1, 2941.2, 1, 0);
  // Each title is created linked to invoice 1; a case that needs an unlinked one clears the link
  // afterwards.
  const auto titulo = [&](double seq, double valor) {
    b.s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR, DATA_VENCIMENTO)"
                " VALUES (:S, 1, :V, 46100)",
                {{"S", seq}, {"V", valor}});
  };
  // Validates again on every call before reading the rows. The later empty result, after a call
  // that found one, also shows that a new validation drops the divergence of the previous one.
  const auto excedentes = [&] {
    b.s.execute("BEGIN KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(1); END;");
    return b.s.query("SELECT TIPO, VALOR_A, VALOR_B FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA"
                     " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND TIPO_DIVERGENCIA = 'TP'");
  };
  // 1470.6 + 1470.6 is exactly 2941.2: reaching the total is still accepted, only passing it is
  // not.
  titulo(10, 1470.6);
  titulo(11, 1470.6);
  EXPECT_TRUE(excedentes().empty()) << "two titles that make the total";
  // The payables now add up to 2941.2 + 2941.2 = 5882.4, twice the total. The divergence keeps the
  // invoice's total in VALOR_A and the payables in VALOR_B, as text with a decimal comma.
  titulo(12, 2941.2);
  auto d = excedentes();
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0][0].asString(), "O");
  EXPECT_EQ(d.rows[0][1].asString(), "2941,20");
  EXPECT_EQ(d.rows[0][2].asString(), "5882,40");
  // An advance whose used part still stays within the total is no divergence; beyond it, one.
  b.s.execute("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (11, 12)");
  titulo(20, 5000);
  // Without its own link, title 20 can reach the invoice only through VENCIMENTOS_NOTA, so its
  // face value of 5000 is not counted as the invoice's own title.
  b.s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 20");
  // VALOR_PAGO is the part that counts: title 10 with 1470.6 plus 1470.6 makes 2941.2, while the
  // full 5000 would be far above the total.
  b.s.execute("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_PAGO)"
              " VALUES (1, 20, 5000, 1470.6)");
  EXPECT_TRUE(excedentes().empty());
  // 1470.6 + 1500 = 2970.6, which is 29.4 above the total.
  b.s.execute("UPDATE KORVA_MAT.VENCIMENTOS_NOTA SET VALOR_PAGO = 1500 WHERE SEQUENCIAL_TITULO_PAGAR = 20");
  EXPECT_EQ(excedentes().rows.size(), 1u);
}
