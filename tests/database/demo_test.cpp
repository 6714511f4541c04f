// The demo data as the screens check it: every access key agrees with the invoice it stands for.
#include <gtest/gtest.h>

#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "shell/U_KORVA_ChaveAcesso.h"

namespace {

TEST(DemoData, EveryAccessKeyPassesTheKeyCheckOfTheInvoiceItNames) {
  database::TestDatabase t;
  database::loadDemoData(t.session());
  // Invoices of a supplier: state, month, issuer, model, series and number of the key are the invoice's.
  auto notes = t->query(
      "SELECT N.CHAVE_ACESSO_NFE, E.CODIGO_ORGAO_SEFAZ, F.CGC, N.DATA_EMISSAO, N.ID_MODELO_DOCUMENTO_EFD, N.SERIE,"
      " N.NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.FORNECEDOR F, KORVA_MAT.ESTADO E"
      " WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR AND E.UF = F.UF");
  ASSERT_GT(notes.rows.size(), 20u);
  for (const auto& r : notes.rows) {
    std::string why;
    shell::ValidaChaveAcesso(r[0].asString(), int(r[1].asInt()), r[2].asString(), shell::TDateTime{r[3].asDateTime()},
                             int(r[4].asInt()), int(r[5].asInt()), int(r[6].asInt()), "", why);
    EXPECT_EQ(why, "") << r[0].asString();
  }
  // Every other key of the demo, the inbox's among them: its check digit.
  auto keys = t->query(
      "SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA UNION SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO"
      " UNION SELECT CHAVE FROM KORVA_FIS.MDE_XMLNFE");
  ASSERT_GT(keys.rows.size(), 30u);
  for (const auto& r : keys.rows) {
    std::string why;
    shell::ValidaChaveAcesso(r[0].asString(), 0, "", shell::TDateTime{0}, 0, 0, 0, "", why);
    EXPECT_EQ(why, "") << r[0].asString();
  }
  // The inbox's keys carry the month of their emission.
  auto inbox = t->query("SELECT CHAVE, TO_CHAR(DHEMI, 'YYMM') MES FROM KORVA_FIS.MDE_CONSULTARETORNO");
  for (const auto& r : inbox.rows) EXPECT_EQ(r[0].asString().substr(2, 4), r[1].asString()) << r[0].asString();
}

TEST(DemoData, TheCompanyHasAnXmlExportFolderWhenOneIsGiven) {
  database::TestDatabase t, without;
  database::loadDemoData(t.session(), database::xmlExportFolderBeside("/srv/zarvento/demo.db"));
  database::loadDemoData(without.session());
  EXPECT_EQ(t->scalar("SELECT CAMINHO_BASE FROM KORVA_FIS.PARAMETRO_LIVROS WHERE CODIGO_EMPRESA = 1").asString(),
            "/srv/zarvento/xml-exportado");
  EXPECT_EQ(without->scalar("SELECT COUNT(*) FROM KORVA_FIS.PARAMETRO_LIVROS").asInt(), 0);
}

TEST(DemoData, TheRoadGivesMaterialsTheirStockAndTheUserTheTitleSpecies) {
  database::TestDatabase t;
  database::loadDemoData(t.session());
  database::loadDemoRoad(t.session());
  // Every material is stocked in a stock room of the company and bought at least in its own unit.
  EXPECT_EQ(t->query("SELECT M.CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL M WHERE NOT EXISTS (SELECT 1 FROM"
                     " KORVA_MAT.ESTOQUE E, KORVA_MAT.V_ALMOXARIFADO A WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                     " AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO AND E.ATIVO = '1' AND A.CODIGO_EMPRESA = 1)"
                     " OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE C WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                     " AND C.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA) OR NOT EXISTS (SELECT 1 FROM"
                     " KORVA_MAT.UNIDADE_MEDIDA U WHERE U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA)")
                .rows.size(),
            0u);
  // The item lists name a material by its name; no material's description merely repeats it.
  EXPECT_EQ(t->query("SELECT CODIGO_MATERIAL FROM KORVA_MAT.MATERIAL WHERE DESCRICAO = NOME").rows.size(), 0u);
  // The codes a new item starts with, and every entry CFOP with its PIS/COFINS credit base and kind.
  for (const auto& [sql, code] : {std::pair{"SELECT OPERACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :C", "003"},
                                  {"SELECT OPERACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :C", "70"}})
    EXPECT_EQ(t->scalar(sql, {{"C", code}}).asString(), "E") << code;
  EXPECT_EQ(t->query("SELECT N.CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.NATUREZA_OPERACAO N WHERE N.OPERACAO = 'E' AND"
                     " (NOT EXISTS (SELECT 1 FROM KORVA_FIS.BASE_CREDITO_CFOP B WHERE B.CODIGO_NATUREZA_OPERACAO ="
                     " N.CODIGO_NATUREZA_OPERACAO) OR NOT EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_CREDITO_CFOP T WHERE"
                     " T.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO))")
                .rows.size(),
            0u);
  // The company's default title species and every category's are allowed to the user.
  EXPECT_EQ(t->query("SELECT S FROM (SELECT SEQUENCIAL_ESPECIE_DEFAULT S FROM KORVA_MAT.PARAMETRO_MATERIAIS UNION"
                     " SELECT SEQUENCIAL_ESPECIE_TITULO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA) X WHERE S IS NOT NULL AND"
                     " NOT EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO U WHERE U.ID_ESPECIE_TITULO = X.S AND"
                     " U.USUARIO = USER)")
                .rows.size(),
            0u);
  // The printed note 7701 is no customer return any more, and its key still agrees with it.
  EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_CLIENTE D, KORVA_MAT.NOTA_ENTRADA N WHERE"
                      " D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 7701 AND N.CODIGO_EMPRESA = 1")
                .asInt(),
            0);
  auto n = t->query("SELECT N.CHAVE_ACESSO_NFE, N.DATA_EMISSAO, N.DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA N WHERE"
                    " N.NOTA_ENTRADA = 7701 AND N.CODIGO_EMPRESA = 1");
  ASSERT_EQ(n.rows.size(), 1u);
  std::string why;
  shell::ValidaChaveAcesso(n.rows[0][0].asString(), 51, "23456789000155", shell::TDateTime{n.rows[0][1].asDateTime()}, 55, 1,
                           7701, "", why);
  EXPECT_EQ(why, "");
  EXPECT_LT(n.rows[0][1].asDateTime(), n.rows[0][2].asDateTime()) << "emitted before it came in";
}

}  // namespace
