// The demo data as the screens check it: every access key agrees with the invoice it stands for.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "shell/DigitosVerificadores.h"
#include "shell/U_KORVA_ChaveAcesso.h"

namespace {

// A supplier's, a customer's or a carrier's CNPJ of the demo is one a screen that checks it takes.
TEST(DemoData, EveryCnpjOfTheDemoHasItsRightCheckDigits) {
  database::TestDatabase t;
  database::loadDemoData(t.session());
  database::loadDemoRoad(t.session());
  auto cnpjs = t->query(
      "SELECT 'FORNECEDOR ' || CODIGO_FORNECEDOR, CGC FROM KORVA_MAT.FORNECEDOR WHERE LENGTH(CGC) = 14"
      " UNION SELECT 'CLIENTE ' || CODIGO_CLIENTE, KORVA.SO_NUMERO(CGC) FROM KORVA_FIN.CLIENTE"
      " WHERE LENGTH(KORVA.SO_NUMERO(CGC)) = 14"
      " UNION SELECT 'TRANSPORTADORA ' || SEQUENCIAL_TRANSPORTADORA, KORVA.SO_NUMERO(CGC) FROM KORVA_VEN.TRANSPORTADORA"
      " WHERE LENGTH(KORVA.SO_NUMERO(CGC)) = 14");
  ASSERT_GE(cnpjs.rows.size(), 6u);
  for (const auto& r : cnpjs.rows) EXPECT_TRUE(shell::ValidaCNPJ(r[1].asString())) << r[0].asString() << ": " << r[1].asString();
}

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
                     " AND C.UNIDADE_MEDIDA_CONVERSAO = M.CODIGO_UNIDADE_MEDIDA) OR NOT EXISTS (SELECT 1 FROM"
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
  shell::ValidaChaveAcesso(n.rows[0][0].asString(), 51, "23456789000276", shell::TDateTime{n.rows[0][1].asDateTime()}, 55, 1,
                           7701, "", why);
  EXPECT_EQ(why, "");
  EXPECT_LT(n.rows[0][1].asDateTime(), n.rows[0][2].asDateTime()) << "emitted before it came in";
}

}  // namespace

namespace {

long long conta(database::TestDatabase& t, const std::string& sql) { return t->scalar(sql).asInt(); }

// What each road of the demo needs of its rows, as the screens look them up.
TEST(DemoData, EveryRoadFindsItsRows) {
  database::TestDatabase t;
  database::loadDemoData(t.session());
  database::loadDemoRoad(t.session());
  EXPECT_EQ(conta(t, "SELECT COUNT(DISTINCT UF) FROM KORVA_MAT.ESTADO"), 27);
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_MAT.ESTADO WHERE UF = 'SC' AND CODIGO_ORGAO_SEFAZ = 42"), 1);
  // The modality's banks: the electronic payment file and its layout, each with one default bar-code
  // type whose layouts cut a slip's bar code (44) and typeable line (47).
  for (int banco : {1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756}) {
    const std::string b = std::to_string(banco);
    EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = " + b +
                           " AND REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL AND TRIM(LEIAUTE_PAGFOR) IS NOT NULL"),
              1)
        << b;
    EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = " + b + " AND CODIGO_BARRA_PADRAO = 1"), 1)
        << b;
    for (auto [tipo, fim] : {std::pair{0, 44}, std::pair{1, 47}})
      EXPECT_EQ(conta(t, "SELECT MAX(C.POSICAO + C.TAMANHO - 1) FROM KORVA_FIN.V_CONFIG_BOLETO C, KORVA_FIN.TIPO_CODBAR T"
                         " WHERE T.ID_TIPO_CODBAR = C.ID_TIPO_CODBAR AND T.CODIGO_BARRA_PADRAO = 1 AND T.CODIGO_BANCO = " +
                         b + " AND C.TIPO = " + std::to_string(tipo)),
                fim)
          << b << " kind " << tipo;
  }
  // The user adds and changes titles and sees every one of the company's.
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER AND NO_INSERT = 0 AND NO_UPDATE = 0"), 1);
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER AND VISUALIZAR_TITULO_PAGAR = 1"), 1);
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA_LOCAL IS NULL OR CODIGO_INDICE IS NULL"), 0);
  // Receivables of an issued invoice with their slip configuration.
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R,"
                     " KORVA_MAT.NOTA_SAIDA S, KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.ESPECIE_COBRANCA E"
                     " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND S.SEQUENCIAL_NOTA_SAIDA ="
                     " R.SEQUENCIAL_NOTA_SAIDA AND S.ID_NOTA_FISCAL IS NOT NULL AND C.SEQUENCIAL_CONTA_CORRENTE ="
                     " T.SEQUENCIAL_CONTA_CORRENTE AND C.NOSSO_NUMERO_FIM > C.NOSSO_NUMERO_INI AND E.ID_ESPECIE_COBRANCA ="
                     " T.ID_ESPECIE_COBRANCA AND E.CODIGO_CARTEIRA IS NOT NULL"),
            2);
  // The materials are unlocked ("D"), which the mapping screen and the item form both accept.
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_MAT.MATERIAL WHERE NVL(SITUACAO, ' ') <> 'D'"), 0);
  // One pair per supplier code and category.
  for (const char* sql :
       {"SELECT COUNT(*) FROM (SELECT 1 FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA GROUP BY CODIGO_ST_DE,"
        " SEQUENCIAL_CATEGORIA_ENTRADA HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) FROM (SELECT 1 FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI GROUP BY CODIGO_SITUACAO_IPI_DE,"
        " SEQUENCIAL_CATEGORIA_ENTRADA HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) FROM (SELECT 1 FROM KORVA_MAT.DEPARA_ST_PIS_COFINS GROUP BY CODIGO_ST_PIS_COFINS_DE,"
        " SEQUENCIAL_CATEGORIA_ENTRADA HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) FROM (SELECT 1 FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO GROUP BY CODIGO_NATUREZA_OPERACAO_DE,"
        " SEQUENCIAL_CATEGORIA_ENTRADA HAVING COUNT(*) > 1)"})
    EXPECT_EQ(conta(t, sql), 0) << sql;
  // The supplier's IPI code as the current import keys it and as the first-generation import reads it.
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1"
                     " AND CODIGO_SITUACAO_IPI_DE IN ('053', '53')"),
            2);
  // Every invoice of the demo company has its items, and their value is the invoice's.
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = 1 AND NOT EXISTS (SELECT 1"
                     " FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"),
            0);
  EXPECT_EQ(conta(t, "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = 1 AND N.VALOR_TOTAL <>"
                     " (SELECT SUM(I.VALOR_TOTAL) FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA ="
                     " N.SEQUENCIAL_NOTA_ENTRADA)"),
            0);
}

// A new row of the screens draws its key from the table's sequence: on the demo database every sequence
// starts above the keys the demo gave its rows itself, so the clerk's 400th new item is stored like the first.
TEST(DemoData, EverySequenceStartsAboveTheKeysOfItsTable) {
  database::TestDatabase t;
  database::loadDemoData(t.session());
  database::loadDemoRoad(t.session());
  // The sequence SCHEMA.SQ_NAME and the key SEQUENCIAL_NAME or ID_NAME of the table SCHEMA.NAME.
  auto keys = t->query(
      "SELECT S.SEQUENCE_NAME, C.OWNER || '.' || C.TABLE_NAME, C.COLUMN_NAME FROM SEQUENCES S, ALL_TAB_COLUMNS C"
      " WHERE S.SEQUENCE_NAME = C.OWNER || '.SQ_' || C.TABLE_NAME"
      " AND C.COLUMN_NAME IN ('SEQUENCIAL_' || C.TABLE_NAME, 'ID_' || C.TABLE_NAME)");
  ASSERT_GT(keys.rows.size(), 20u);
  bool items = false, titles = false;
  for (const auto& r : keys.rows) {
    const std::string sequence = r[0].asString(), table = r[1].asString(), column = r[2].asString();
    items |= sequence == "KORVA_MAT.SQ_ITEM_ENTRADA";
    titles |= sequence == "KORVA_FIN.SQ_TITULO_PAGAR";
    const db::Value highest = t->scalar("SELECT MAX(" + column + ") FROM " + table);
    if (highest.isNull()) continue;
    const double next = t->scalar("SELECT " + sequence + ".NEXTVAL FROM DUAL").asDouble();
    EXPECT_GT(next, highest.asDouble()) << sequence << " against " << table << "." << column;
  }
  EXPECT_TRUE(items && titles);
  for (int n = 0; n < 400; ++n) {
    const double key = t->scalar("SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL FROM DUAL").asDouble();
    ASSERT_TRUE(t->scalar("SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :K", {{"K", key}}).isNull())
        << "new item " << n + 1 << " draws the demo's key " << key;
  }
}

}  // namespace
