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

}  // namespace
