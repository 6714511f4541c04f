/*
 * Tests the query helpers against a small company table in a test database: detecting unsaved
 * changes, reopening without losing the row, switching SQL blocks and looking up column values.
 * Each test creates its own BancoTeste and fills it through preencheEmpresas before any query
 * opens. The expected values depend on those three rows.
 */
#include <gtest/gtest.h>

#include "BancoTeste.h"
#include "shell/U_KORVA_Queries.h"

namespace shell {
namespace {

using teste::BancoTeste;

// Company 2 has no RAMO_ATIVIDADE, which gives the lookup test a null column, and company 1 has
// 'FR', which its extra condition must not match.
void preencheEmpresas(db::Session& s) {
    s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (1, 'Serra Azul', 'FR', NULL)");
    s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (2, 'Rio Claro', NULL, NULL)");
    s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (3, 'Campo Belo', 'CO', NULL)");
}

// Values decide, not the edit state: an Edit with no change, or one that writes the same text
// back, is not a modification, and neither is an Insert with all fields null.
TEST(ShellQueries, DataSetModificadoTable) {
    BancoTeste banco;
    preencheEmpresas(*banco);
    std::unique_ptr<data::Query> q;
    const struct {
        const char* caso;
        void (*prepara)(data::Query&);
        bool esperado;
    } casos[] = {
        {"browse", [](data::Query&) {}, false},
        {"edit com texto mudado", [](data::Query& x) { x.Edit(); x.FieldByName("RAZAO_SOCIAL").SetAsString("Outra"); }, true},
        {"edit com o mesmo texto", [](data::Query& x) { x.Edit(); x.FieldByName("RAZAO_SOCIAL").SetAsString("Serra Azul"); }, false},
        {"edit sem mudanca", [](data::Query& x) { x.Edit(); }, false},
        {"insert todo nulo", [](data::Query& x) { x.Insert(); }, false},
        {"insert com valor", [](data::Query& x) { x.Insert(); x.FieldByName("CODIGO_EMPRESA").SetAsInteger(9); }, true},
        {"blob escrito", [](data::Query& x) { x.Edit(); x.FieldByName("LOGOTIPO").SetAsString("PNG"); }, true},
        {"fechada", [](data::Query& x) { x.Close(); }, false},
    };
    for (const auto& c : casos) {
        // Opened afresh for each case. The ordering puts company 1 first, so 'Serra Azul' is the
        // text already in the row.
        auto& x = AbreQuery(q, "SELECT * FROM KORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
        x.CachedUpdates = true;
        c.prepara(x);
        EXPECT_EQ(DataSetModificado(&x), c.esperado) << c.caso;
    }
    EXPECT_FALSE(DataSetModificado(nullptr));
    // An open query without rows has nothing to compare and counts as unmodified.
    auto& vazia = AbreQuery(q, "SELECT * FROM KORVA_FIS.EMPRESA WHERE 1 = 0");
    EXPECT_FALSE(DataSetModificado(&vazia));
}

TEST(ShellQueries, ReabreQueryKeepsTheCurrentRow) {
    BancoTeste banco;
    preencheEmpresas(*banco);
    std::unique_ptr<data::Query> q;
    auto& x = AbreQuery(q, "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    ASSERT_TRUE(x.Locate("CODIGO_EMPRESA", 2));
    // Code 0 sorts before the rest and pushes company 2 from second to third place, so returning
    // to the same position would land on company 1.
    banco->execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO) VALUES (0, 'Antes de todas', NULL, NULL)");
    ReabreQuery(x);
    EXPECT_EQ(x.FieldByName("CODIGO_EMPRESA").AsInteger(), 2) << "found again by its values";
    // A row whose text changed is found by its key.
    x.FieldByName("CODIGO_EMPRESA").InKey = true;
    // The name no longer matches the remembered one, so the row has to be found through the field
    // marked as key.
    banco->execute("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'Rio Claro S/A' WHERE CODIGO_EMPRESA = 2");
    ReabreQuery(x);
    EXPECT_EQ(x.FieldByName("CODIGO_EMPRESA").AsInteger(), 2);
    EXPECT_EQ(x.FieldByName("RAZAO_SOCIAL").AsString(), "Rio Claro S/A");
    // The current row no longer exists. Reopening must still succeed, with codes 0, 1 and 3 left.
    banco->execute("DELETE KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2");
    ReabreQuery(x);
    EXPECT_TRUE(x.Active());
    EXPECT_EQ(x.RecordCount(), 3);
}

TEST(ShellQueries, MacroBlocksAndReplacementOnTheQuerysSql) {
    BancoTeste banco;
    preencheEmpresas(*banco);
    data::Query q("Q_Empresa");
    q.SQL().Add("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA WHERE 1=1");
    q.SQL().Add("/*CHAVE(I)*/ AND CODIGO_EMPRESA = :CHAVE /*CHAVE(F)*/");
    q.SQL().Add("ORDER BY CODIGO_EMPRESA");
    EXPECT_EQ(q.ParamCount(), 1);
    AplicaMacrosSQL(q, {"CHAVE"}, false);
    // The doubled colon hides the parameter, so the query opens without a value and returns all
    // three rows.
    EXPECT_EQ(q.ParamCount(), 0) << q.SQL().Text();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    AplicaMacrosSQL(q, {"CHAVE"}, true);
    // Changing the SQL closes the query. The parameter exists again from here on, so its value is
    // set before reopening.
    EXPECT_FALSE(q.Active());
    q.ParamByName("CHAVE").SetAsInteger(3);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);

    // The new text contains the old one, and the replacement must still be made once and keep the
    // three lines.
    SubstituiTextoSQL(q, "ORDER BY CODIGO_EMPRESA", "ORDER BY CODIGO_EMPRESA DESC");
    EXPECT_EQ(q.SQL()[2], "ORDER BY CODIGO_EMPRESA DESC");
    EXPECT_EQ(q.SQL().Count(), 3);
}

TEST(ShellQueries, BuscaValoresTabela) {
    BancoTeste banco;
    preencheEmpresas(*banco);
    // The result holds one parameter per listed column, in the order of the list.
    auto p = BuscaValoresTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL, RAMO_ATIVIDADE", "CODIGO_EMPRESA", 2);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ((*p)[0].Name, "RAZAO_SOCIAL");
    EXPECT_EQ((*p)[0].AsString(), "Rio Claro");
    EXPECT_EQ((*p)[0].Type, data::ParamType::InputOutput);
    // A null column reads as empty text.
    EXPECT_EQ((*p)[1].AsString(), "");
    // No matching row gives an empty result, so callers must test it before use.
    EXPECT_FALSE(BuscaValoresTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 7));
    EXPECT_FALSE(BuscaValoresTabela("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 1, "RAMO_ATIVIDADE = 'CO'"));
}

}  // namespace
}  // namespace shell
