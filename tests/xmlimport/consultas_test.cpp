// The screens' statements against the real schema: each one of each profile runs (a SELECT opens, a
// block executes) with its parameters unset, so a table or column the schema lacks fails here, and
// the views the mapping's look-ups read answer from their tables.
#include <gtest/gtest.h>

#include "CenarioMapeamento.h"
#include "xmlimport/engine/Consultas.h"

using namespace xmlimport_teste;

namespace {

// Walks every profile against the whole catalogue, so a statement shared by several profiles runs
// once for each of them, on the form created for that profile.
TEST(XmlImportConsultas, EveryStatementOfEveryProfileRunsOnTheSchema) {
    Cenario c;
    int rodadas = 0;
    for (Perfil p : TodosPerfis()) {
        auto f = c.cria(p);
        for (const ConsultaNomeada& def : CatalogoConsultas()) {
            bool tem = false;
            for (Perfil q : def.perfis) tem = tem || q == p;
            data::Query* q = f->Consulta(def.nome);
            // The look-up above runs even for statements this profile does not list; its result
            // counts only for the listed ones, where null ends the test.
            if (!tem) continue;
            ASSERT_NE(q, nullptr) << def.nome << " of " << DadosPerfil(p).sigla;
            SCOPED_TRACE(std::string(def.nome) + " of " + DadosPerfil(p).sigla);
            for (int i = 0; i < q->ParamCount(); ++i) q->GetParams()[i].SetAsString("");
            const std::string sql = def.sql;
            // A prefix test: only text starting exactly with BEGIN is executed. Leading blanks or
            // lower case would send a block to Open instead.
            if (sql.rfind("BEGIN", 0) == 0) EXPECT_NO_THROW(q->ExecSQL());
            else EXPECT_NO_THROW(q->Open());
            q->Close();
            ++rodadas;
        }
    }
    // Without this floor an empty catalogue or profile list would pass, since the loops would
    // check nothing. One statement run for two profiles counts twice.
    EXPECT_GT(rodadas, 40);
}

TEST(XmlImportConsultas, TheMaterialAndConversionViewsAnswerFromTheirTables) {
    Cenario c;
    database::Fixture f(c.s());
    database::FixtureImportacao(f).material(1001, "SAL GROSSO", "KG", {{"CODIGO_PRODUTO_IMPORTACAO", "SAL-25"}});
    database::FixtureImportacao(f).material(1002, "SAL FINO", "KG");
    // Both materials use KG, yet the unit must be registered just once.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = 'KG'").asInt(), 1);
    f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 1001}, {"UNIDADE_MEDIDA_CONVERSAO", "SC"}, {"FATOR_CONVERSAO", 25}});
    // The rows above pass no SITUACAO, so this also relies on the material showing up as 'D' by
    // default.
    auto m = c.s().query("SELECT NOME, UNIDADE_MEDIDA_PRINCIPAL, CODIGO_PRODUTO_IMPORTACAO FROM KORVA_MAT.V_MATERIAL"
                         " WHERE CODIGO_MATERIAL = 1001 AND SITUACAO = 'D'");
    // Asserted rather than expected, because the lines below index the first row.
    ASSERT_EQ(m.rows.size(), 1u);
    EXPECT_EQ(m.rows[0][0].asString(), "SAL GROSSO");
    EXPECT_EQ(m.rows[0][1].asString(), "KG");
    EXPECT_EQ(m.rows[0][2].asString(), "SAL-25");
    auto cv = c.s().query("SELECT FATOR_CONVERSAO FROM KORVA_MAT.V_CONVERSAO_UNIDADE"
                          " WHERE CODIGO_MATERIAL = 1001 AND UNIDADE_MEDIDA_CONVERSAO = 'SC'");
    ASSERT_EQ(cv.rows.size(), 1u);
    EXPECT_EQ(cv.rows[0][0].asDouble(), 25);
}

TEST(XmlImportConsultas, TheXmlTextIsKeptOnTheInvoiceAndTheCurrentScreenCommitsIt) {
    Cenario c;
    database::Fixture(c.s()).row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 5}, {"CODIGO_EMPRESA", 1}});
    auto f = c.cria(Perfil::V3N);
    // Opened here so that finding no transaction after the block proves the block ended it.
    c.s().startTransaction();
    f->Consulta("Q_GravaXML")->ParamByName("ARQUIVO_XML").SetAsString("<nfeProc/>");
    f->Consulta("Q_GravaXML")->ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(5);
    f->Consulta("Q_GravaXML")->ExecSQL();
    EXPECT_EQ(c.s().scalar("SELECT ARQUIVO_XML FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5").asString(),
              "<nfeProc/>");
    EXPECT_FALSE(c.s().inTransaction()) << "committed by the block";

    // The first generation's block runs inside the caller's transaction.
    auto v3 = c.cria(Perfil::V3);
    c.s().startTransaction();
    // A text different from the stored one, so the read after the rollback can tell which write
    // survived.
    v3->Consulta("Q_GravaXML")->ParamByName("ARQUIVO_XML").SetAsString("<cteProc/>");
    v3->Consulta("Q_GravaXML")->ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(5);
    v3->Consulta("Q_GravaXML")->ExecSQL();
    EXPECT_TRUE(c.s().inTransaction());
    // Undoes only the second write: the first text coming back shows that it was committed and
    // this one was not.
    c.s().rollback();
    EXPECT_EQ(c.s().scalar("SELECT ARQUIVO_XML FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 5").asString(),
              "<nfeProc/>");
}

}  // namespace
