// The database functions the NF-e text queries call, as SQL sees them.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "shell/DigitosVerificadores.h"

namespace {

// Calls SQL functions through a database session, the way a query would, and compares each result
// as text. A test inserts the rows its functions read, then walks a table of expressions and
// expected strings, where a new case is one more row. SetUp registers the routines and opens the
// test database that banco_ owns. Both helpers, s() and texto(), dereference banco_, so neither
// may be used before SetUp has run.
class FuncoesNfe : public ::testing::Test {
protected:
    void SetUp() override {
        database::registerRoutines();
        banco_ = std::make_unique<database::TestDatabase>();
    }
    db::Session& s() { return banco_->session(); }
    // Wraps the expression in a one-row SELECT and reads the single value as a string. Numbers are
    // therefore compared in their text form, such as "1.5", and a function without a result is
    // expected as an empty string.
    std::string texto(const std::string& expr) { return s().scalar("SELECT " + expr + " FROM DUAL").asString(); }
    std::unique_ptr<database::TestDatabase> banco_;
};

TEST_F(FuncoesNfe, Values) {
    // Two quotations of index 2 surround the dates asked for below. 5 December takes the 1.5 of 1
    // December, the latest one not after it, and 31 December takes 2.5. 30 November precedes both
    // and gives 1, as does index 9, which has no quotation.
    s().execute("INSERT INTO KORVA_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES"
                " (2, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 1.5)");
    s().execute("INSERT INTO KORVA_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES"
                " (2, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 2.5)");
    // The state code ignores blanks and case, so ' pr ' gives 41. A registration of kind 'J' in SP
    // is reduced to digits and filled to twelve: 12.345.678-9 becomes 000123456789. With kind 'P'
    // or the unknown state 'XX', 1234 stays as it is.
    const struct {
        const char* expr;
        const char* esperado;
    } casos[] = {
        {"KORVA.CODIGO_UF_IBGE('SP')", "35"},
        {"KORVA.CODIGO_UF_IBGE(' pr ')", "41"},
        {"KORVA.CODIGO_UF_IBGE('EX')", ""},
        {"KORVA.COMPLETAR_IE('12.345.678-9', 'SP', 'J')", "000123456789"},
        {"KORVA.COMPLETAR_IE('isento', 'SP', 'J')", "ISENTO"},
        {"KORVA.COMPLETAR_IE('1234', 'SP', 'P')", "1234"},
        {"KORVA.COMPLETAR_IE(NULL, 'SP', 'J')", ""},
        {"KORVA.COMPLETAR_IE('1234', 'XX', 'J')", "1234"},
        {"KORVA_FIN.VALOR_INDICE(2, TO_DATE('05/12/2026', 'DD/MM/YYYY'))", "1.5"},
        {"KORVA_FIN.VALOR_INDICE(2, TO_DATE('31/12/2026', 'DD/MM/YYYY'))", "2.5"},
        {"KORVA_FIN.VALOR_INDICE(2, TO_DATE('30/11/2026', 'DD/MM/YYYY'))", "1"},
        {"KORVA_FIN.VALOR_INDICE(9, TO_DATE('30/11/2026', 'DD/MM/YYYY'))", "1"},
        {"KORVA_MAT.F_BASE_ICMS(999)", "0"},
        {"KORVA_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR(999)", "0"},
        {"KORVA_MAT.CHAVE_ACESSO_NFE(999, 'E')", ""},
    };
    for (auto& c : casos) EXPECT_EQ(texto(c.expr), c.esperado) << c.expr;
}

TEST_F(FuncoesNfe, AccessKeysOfEachKind) {
    s().execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, CGC, UF) VALUES (1, '12.345.678/0001-95', 'PR')");
    // Series 'U2' must come out as 002, and the nine-digit sequential is one digit too long for
    // the key's eight-digit code: 123456789 is cut to 23456789.
    s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
                " DATA_EMISSAO) VALUES (123456789, 1, 77, 'U2', TO_DATE('05/03/2026', 'DD/MM/YYYY'))");
    // Without a series the key carries 001, and the short sequential 5 is filled with zeros to
    // 00000005.
    s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE,"
                " DATA_EMISSAO) VALUES (5, 1, 900, NULL, TO_DATE('20/11/2025', 'DD/MM/YYYY'))");
    const struct {
        const char* expr;
        const char* sem_digito;
    } casos[] = {
        // State, year and month, CNPJ, model, series, number, emission type, the note's own code.
        {"KORVA_MAT.CHAVE_ACESSO_NFE(123456789, 'E')", "4126031234567800019555002000000077123456789"},
        {"KORVA_MAT.CHAVE_ACESSO_NFE(123456789, 'EG')", "4126031234567800019555002000000077123456789"},
        {"KORVA_MAT.CHAVE_ACESSO_NFE(5, 'S')", "4125111234567800019555001000000900100000005"},
    };
    for (auto& c : casos) {
        const std::string chave = texto(c.expr);
        // Stops the test on a wrong length, because substr(43) below throws when the string is
        // shorter than 43 characters.
        ASSERT_EQ(chave.size(), 44u) << c.expr;
        const std::string base = c.sem_digito;
        // The code keeps its last eight digits.
        EXPECT_EQ(chave.substr(0, 43), base.substr(0, 35) + base.substr(base.size() - 8)) << c.expr;
        // The 44th character is the check digit, recomputed here from the 43 before it instead of
        // being written into the table.
        EXPECT_EQ(chave.substr(43), shell::Modulo11(chave.substr(0, 43), 9, false)) << c.expr;
    }
    // Note 5 exists, so the empty result comes from the unknown kind 'X' and not from a missing
    // row.
    EXPECT_EQ(texto("KORVA_MAT.CHAVE_ACESSO_NFE(5, 'X')"), "");
}

}  // namespace

namespace {

// An outgoing note's ICMS totals: its ICMS tax lines, and the substitution over every item table the
// note's items may stand in (products, service items, the items of the returns it carries).
TEST_F(FuncoesNfe, OutgoingNoteTotals) {
    // ICMS adds the type 1 lines of note 5: 100 + 50 = 150 and 18 + 6 = 24. The type 3 line and
    // the line of note 6 must stay out. Substitution adds the four item tables: 40 + 10 + 5 + 2.5
    // = 57.5 and 4 + 1 + 0.5 + 0.25 = 5.75. The last two tables are reached through return 50.
    const char* linhas[] = {
        "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
        " IMPOSTO_DEBITADO) VALUES (5, 1, 100, 18)",
        "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
        " IMPOSTO_DEBITADO) VALUES (5, 1, 50, 6)",
        "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
        " IMPOSTO_DEBITADO) VALUES (5, 3, 150, 2.48)",
        "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
        " IMPOSTO_DEBITADO) VALUES (6, 1, 999, 99)",
        "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, BASE_CALCULO_ICMS_ST,"
        " VALOR_ICMS_ST) VALUES (5, 1, 40, 4)",
        "INSERT INTO KORVA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, BASE_CALCULO_ICMS_ST,"
        " VALOR_ICMS_ST) VALUES (5, 1, 10, 1)",
        "INSERT INTO KORVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (50, 5)",
        "INSERT INTO KORVA_MAT.ITEM_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIA, BASE_CALCULO_ICMS_ST,"
        " VALOR_ICMS_ST) VALUES (50, 1, 5, 0.5)",
        "INSERT INTO KORVA_PEC.ITEM_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIA, BASE_CALCULO_ICMS_ST,"
        " VALOR_ICMS_ST) VALUES (50, 1, 2.5, 0.25)",
    };
    for (const char* l : linhas) s().execute(l);
    // Note 7 has no rows at all, and its sums must read 0, not an empty text.
    const struct {
        const char* expr;
        const char* esperado;
    } casos[] = {
        {"KORVA_FIS.BASE_ICMS(5)", "150"},
        {"KORVA_FIS.VALOR_ICMS(5)", "24"},
        {"KORVA_FIS.BASE_ICMS_SUBSTITUICAO(5)", "57.5"},
        {"KORVA_FIS.VALOR_ICMS_SUBSTITUICAO(5)", "5.75"},
        {"KORVA_FIS.BASE_ICMS(7)", "0"},
        {"KORVA_FIS.VALOR_ICMS_SUBSTITUICAO(7)", "0"},
    };
    for (auto& c : casos) EXPECT_EQ(texto(c.expr), c.esperado) << c.expr;
}

}  // namespace
