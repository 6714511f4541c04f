/*
 * Seeds a test database with one incoming invoice, stages its key and checks what LeNotasNFe
 * returns for the "ES" mode. The fixture is built anew for each test: it opens the database,
 * registers its session by name, inserts the rows and fills the in-clause list that picks the
 * invoices. A test then changes rows or staged keys and reads again through le(). Some tests hand
 * the result to EscritorTextoNFe, so the path from the tables to the finished text is covered as
 * well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "edoc/txt/ArquivoTextoNFe.h"
#include "edoc/txt/ConsultasNFe.h"
#include "platform/db/Error.h"
#include "shell/DigitosVerificadores.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::txt {
namespace {

// A company in São Paulo, a supplier in Curitiba and one incoming note with two items.
class ConsultasES : public ::testing::Test {
protected:
    // The order matters: s() dereferences banco_, so the database has to be created before its
    // session can be registered or used. The staging comes last and names the sequence key 1234,
    // not the invoice number 4321.
    void SetUp() override {
        database::registerRoutines();
        banco_ = std::make_unique<database::TestDatabase>();
        db::registerDatabase("Data_Base", s());
        // Rows that others point to come first: city before CEP, entity before supplier, note
        // before its items. CEP 99999-000 has no city on purpose, for the join test further down.
        const char* linhas[] = {
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'SAO PAULO', 'SP', 3550308)",
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (2, 'CURITIBA', 'PR', 4106902)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('01001-000', 1)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('80000-000', 2)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('99999-000', NULL)",
            "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, UF, INSCRICAO_ESTADUAL,"
            " ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE, TIPO_PESSOA)"
            " VALUES (1, ' FRIGORIFICO MODELO LTDA ', 'MODELO', '12.345.678/0001-95', 'SP', '123.456.789.012',"
            " 'RUA A', '10', 'CENTRO', '01001-000', '(11) 3456-7890', 'J')",
            "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE, IDENTIFICACAO_AMBIENTE_NFE,"
            " VERSAO_PROCESSO_EMISSAO_NFE, EXIBE_VALOR_FRETE_NFE, EXIBE_PESO_NFE_ENTRADA, CASA_DECIMAL_PESO_NFE)"
            " VALUES (1, '4.00', 2, '2.0', 0, 1, 2)",
            "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, RG_INSCRICAO, ENDERECO,"
            " NUMERO, BAIRRO, CEP, UF, TELEFONE)"
            " VALUES (10, 'FORNECEDOR UM', '98.765.432/0001-10', 'J', '1234567', 'AV B', NULL, 'BAIRRO',"
            " '80000-000', 'PR', '11987654321')",
            "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (5, 'FORNECEDOR UM', 10)",
            "INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO)"
            " VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO RURAL DE MERCADORIAS DE TERCEIROS')",
            "INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, NCM) VALUES (1, '0201.30.00')",
            // The register's name is the material's name; the other name column is not the one printed.
            "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, NOME_MATERIAL, ID_CLASSIFICACAO_FISCAL)"
            " VALUES (77, ' CARNE BOVINA ', 'OUTRO NOME', 1)",
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA,"
            " SERIE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, FRETE, DESCONTOS, DESPESAS_ACESSORIAS,"
            " PESO_LIQUIDO, PESO_BRUTO, ESPECIE_VOLUMES, PLACA_VEICULO, UF_PLACA, TIPO_FRETE, OBSERVACOES)"
            " VALUES (1234, 1, 5, 4321, '1', TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('11/12/2026', 'DD/MM/YYYY'),"
            " 150, 150, 12.5, 0, 0, 1234.5678, 1300, 'CX', 'AB-C.123', 'SP', 'F', 'PEDIDO 77')",
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
            " CODIGO_NATUREZA_OPERACAO, UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL,"
            " CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE,"
            " SITUACAO_TRIBUTARIA_PIS, BASE_CALCULO_PIS, ALIQUOTA_PIS, VALOR_PIS_NFE,"
            " SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_COFINS, ALIQUOTA_COFINS, VALOR_COFINS_NFE, SITUACAO_TRIBUTARIA_IPI)"
            " VALUES (1, 1234, 77, 1101, 'KG', 10, 2, 7.5, 75, '000', 75, 18, 13.5, '1', 75, 1.65, 1.24,"
            " '1', 75, 7.6, 5.7, '050')",
            // A product text with a bar and a line break.
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
            " DETALHES, CODIGO_NATUREZA_OPERACAO, UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_UND, VALOR_UNITARIO,"
            " VALOR_TOTAL, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS)"
            " VALUES (2, 1234, 77, 'PICANHA | RESFRIADA' || CHR(13) || CHR(10) || 'KG', 1101, 'KG', 10, 1,"
            " 7.5, 75, '141', '07')",
            "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
            " IMPOSTO_CREDITADO) VALUES (1234, 1, 75, 13.5)",
            "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO,"
            " IMPOSTO_CREDITADO) VALUES (1234, 3, 75, 1.24)",
        };
        for (const char* l : linhas) s().execute(l);
        estagia({1234});
    }
    // googletest calls this before the fixture's members are destroyed, so the name is
    // unregistered while the session behind it still exists.
    void TearDown() override { db::unregisterDatabase("Data_Base"); }

    db::Session& s() { return banco_->session(); }
    // Replaces the staged list instead of adding to it. SetUp has already staged 1234, so a test
    // that calls this again with 1234 and 1235 ends up with each key once.
    void estagia(std::initializer_list<double> chaves) {
        shell::LimpaClausulaIn(kChaveClausulaNotas);
        for (double c : chaves) shell::InsereClausulaIn(kChaveClausulaNotas, data::Variant(c));
    }
    // Reads the tables at the moment of the call, so a test has to finish its inserts, updates and
    // staging first.
    std::vector<DadosNotaNFe> le() { return LeNotasNFe(s(), "ES"); }

    std::unique_ptr<database::TestDatabase> banco_;
};

TEST_F(ConsultasES, NoteFields) {
    const auto notas = le();
    ASSERT_EQ(notas.size(), 1u);
    const Linha& n = notas[0].Nota;
    // Built from the sequence key 1234, padded with zeros to nine digits; the invoice number 4321
    // goes into nNF and the access key.
    EXPECT_EQ(n.Texto("cNF"), "000001234");
    const std::string id = n.Texto("id");
    // The three letters "NFe" plus a key of 44 digits.
    ASSERT_EQ(id.size(), 47u);
    EXPECT_EQ(id.substr(0, 3), "NFe");
    const std::string chave = id.substr(3);
    EXPECT_TRUE(std::all_of(chave.begin(), chave.end(), [](char c) { return c >= '0' && c <= '9'; }));
    // The last digit of the key is the check digit over the 43 before it. It is recomputed here
    // instead of written as a constant, and cDV has to repeat the same digit.
    EXPECT_EQ(chave.substr(43), shell::Modulo11(chave.substr(0, 43), 9, false));
    EXPECT_EQ(n.Texto("cDV"), chave.substr(43));
    // State 35, year and month 2612 from the issue date 10/12/2026, then the company's 14 digit
    // CNPJ without punctuation: 2 + 4 + 14 = 20 digits.
    EXPECT_EQ(chave.substr(0, 20), "35261212345678000195");
    // Model 55, series 1 padded to 001 and number 4321 padded to 000004321: 2 + 3 + 9 = 14 digits.
    EXPECT_EQ(chave.substr(20, 14), "55001000004321");
    // The seeded description has 74 characters, so the cut at 60 falls inside MERCADORIAS and
    // drops its last letter.
    EXPECT_EQ(n.Texto("natOp").size(), 60u);
    EXPECT_EQ(n.Texto("natOp"), std::string("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO RURAL DE MERCADORIAS DE TERCEIROS")
                                    .substr(0, 60));
    EXPECT_EQ(n.Texto("mod"), "55");
    EXPECT_EQ(n.Texto("cUF"), "35");
    EXPECT_EQ(n.Texto("fone"), "1134567890");
    // A phone keeps its last ten digits: 11987654321 has eleven and loses the first. The company's
    // (11) 3456-7890 has exactly ten once the punctuation is gone.
    EXPECT_EQ(n.Texto("fonedest"), "1987654321");
    // The note has a freight of 12.5, but EXIBE_VALOR_FRETE_NFE is 0 in the parameters, so the
    // field is a blank and not 0.00.
    EXPECT_EQ(n.Texto("vFrete"), " ");
    // Rounded to the two places of CASA_DECIMAL_PESO_NFE and then printed with three: 1234.5678
    // becomes 1234.57 and then 1234.570.
    EXPECT_EQ(n.Texto("pesoL"), "1234.570");
    EXPECT_EQ(n.Texto("pesoB"), "1300.000");
    EXPECT_EQ(n.Texto("xMun"), "Sao Paulo");
    EXPECT_EQ(n.Texto("xMundest"), "Curitiba");
    EXPECT_EQ(n.Texto("xNome"), "FRIGORIFICO MODELO LTDA");
    EXPECT_EQ(n.Texto("IE"), "123456789012");
    // The supplier's 1234567 is filled with zeros to ten digits, while the company's registration
    // above just loses its dots.
    EXPECT_EQ(n.Texto("IEdest"), "0001234567");
    EXPECT_EQ(n.Texto("CNPJ"), "12345678000195");
    EXPECT_EQ(n.Texto("CNPJdest"), "98765432000110");
    EXPECT_EQ(n.Texto("TAG_E02_03"), "02");
    EXPECT_EQ(n.Texto("nrodest"), "SN");
    EXPECT_EQ(n.Texto("CEP"), "01001000");
    EXPECT_EQ(n.Texto("dEmi"), "2026-12-10");
    EXPECT_EQ(n.Texto("vBC_ICMS"), "75.00");
    EXPECT_EQ(n.Texto("vICMS"), "13.50");
    EXPECT_EQ(n.Texto("vPIS"), "1.24");
    // The tax totals come from TRIBUTACAO_ENTRADA, not from the items. Item 1 has 5.7 of COFINS,
    // but the note has tax rows for types 1 and 3 alone, so this total is zero.
    EXPECT_EQ(n.Texto("vCOFINS"), "0.00");
    // The sum of QUANTIDADE_UND over both items, 2 + 1.
    EXPECT_EQ(n.Texto("qVol"), "3");
    EXPECT_EQ(n.Texto("modFrete"), "1");
    // No carrier: the CPF record is empty and the carrier's fields are single blanks.
    EXPECT_EQ(n.Texto("CPF_CNPJ_TRANS"), "X05|");
    EXPECT_EQ(n.Texto("xNome_TRANS"), " ");
    EXPECT_EQ(n.Texto("placa"), "ABC123");
    EXPECT_EQ(n.Texto("infCpl"), "PEDIDO 77");
}

TEST_F(ConsultasES, ItemFields) {
    const auto notas = le();
    ASSERT_EQ(notas.size(), 1u);
    ASSERT_EQ(notas[0].Itens.size(), 2u);
    const Linha& a = notas[0].Itens[0];
    const Linha& b = notas[0].Itens[1];
    EXPECT_EQ(a.Texto("nItem"), "1");
    EXPECT_EQ(b.Texto("nItem"), "2");
    EXPECT_EQ(a.Texto("cProd"), "77");
    // Item 1 has no DETALHES, so the text falls back to the material's NOME, trimmed. Item 2 has
    // DETALHES and prints that instead.
    EXPECT_EQ(a.Texto("xProd"), "CARNE BOVINA");
    EXPECT_EQ(a.Texto("NCM"), "02013000");
    EXPECT_EQ(a.Texto("CFOP"), "1101");
    EXPECT_EQ(a.Texto("qCom"), "10.0000");
    EXPECT_EQ(a.Texto("vUnCom"), "7.5000");
    EXPECT_EQ(a.Texto("vProd"), "75.00");
    EXPECT_EQ(a.Texto("TAG_N"), "02");
    // The last two digits of the stored code: 000 gives 00 here and 141 gives 41 for the second
    // item. The tag column follows the result, 02 for 00 and 06 for 41.
    EXPECT_EQ(a.Texto("CST"), "00");
    EXPECT_EQ(a.Texto("vBC"), "75.00");
    EXPECT_EQ(a.Texto("pICMS"), "18.00");
    EXPECT_EQ(a.Texto("pRedBC"), " ");
    // Stored as a single '1' and padded to two digits.
    EXPECT_EQ(a.Texto("CST_PIS"), "01");
    EXPECT_EQ(a.Texto("TAG_Q"), "02");
    EXPECT_EQ(a.Texto("CST_IPI"), "50");
    EXPECT_EQ(a.Texto("TAG_O07_O08"), "07");
    EXPECT_EQ(a.Texto("CRIA_TAG_O"), "NAO");
    EXPECT_EQ(b.Texto("CST"), "41");
    EXPECT_EQ(b.Texto("TAG_N"), "06");
    EXPECT_EQ(b.Texto("CST_PIS"), "07");
    EXPECT_EQ(b.Texto("TAG_Q"), "04");
    // Item 2 stores no COFINS code and no IPI code. The query still fills both, with 07 and 52, so
    // the writer has a code to print.
    EXPECT_EQ(b.Texto("CST_CONFINS"), "07");
    EXPECT_EQ(b.Texto("CST_IPI"), "52");
    EXPECT_EQ(b.Texto("TAG_O07_O08"), "08");
}

TEST_F(ConsultasES, RecoveredIpiAsksForTheIpiRecords) {
    s().execute("INSERT INTO KORVA.CONFIG_KORVA (RECUPERA_IPI) VALUES (1)");
    auto notas = le();
    ASSERT_EQ(notas.size(), 1u);
    // The setting belongs to the whole installation and not to an item, so both items switch from
    // NAO to SIM.
    for (auto& i : notas[0].Itens) EXPECT_EQ(i.Texto("CRIA_TAG_O"), "SIM");
    const std::string b = EscritorTextoNFe("ES", -1, 2).Bloco(notas[0]);
    EXPECT_NE(b.find("\rO07|50|0.00|\rO10|0.00|0.00|\r"), std::string::npos);
    EXPECT_NE(b.find("\rO08|52|\rQ|"), std::string::npos);
}

TEST_F(ConsultasES, TheWholeFileFromTheDatabase) {
    const auto notas = le();
    ASSERT_EQ(notas.size(), 1u);
    EscritorTextoNFe e("ES", -1, 2);
    const std::string arquivo = EscritorTextoNFe::Arquivo({e.Bloco(notas[0])});
    EXPECT_EQ(arquivo.find('\n'), std::string::npos);
    EXPECT_NE(arquivo.find("\rB|35|000001234|"), std::string::npos);
    // With a start number of -1 the writer keeps the note's own number, 4321. The dates appear in
    // year-month-day order.
    EXPECT_NE(arquivo.find("|55|1|4321|2026-12-10|2026-12-11|0|3550308|1|1|"), std::string::npos);
    // The bar and the line break of the product text add no field and no record.
    EXPECT_NE(arquivo.find("\rI|77| |PICANHA   RESFRIADA  KG|02013000| | |1101|KG|"), std::string::npos);
    EXPECT_NE(arquivo.find("\rN06|0|41|\rQ|\rQ04|07|\rS|\rS04|07|\rW|"), std::string::npos);
    EXPECT_NE(arquivo.find("\rX03| | | | | |\rX05||\rX18|ABC123|SP| |\rX26|3|CX| | |1234.570|1300.000|\r"),
              std::string::npos);
    // These 16 characters begin with the carriage return of the record before, which shows that Z
    // starts a record of its own and is the last one.
    EXPECT_EQ(arquivo.substr(arquivo.size() - 16), "\rZ| |PEDIDO 77|\r");
}

TEST_F(ConsultasES, CarrierOfTheNote) {
    s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, RG_INSCRICAO,"
                " ENDERECO, NUMERO, CIDADE, UF) VALUES (20, 'TRANSPORTES', '11.222.333/0001-44', 'J', 'ISENTO',"
                " 'RUA C', '5', 'Campinas', 'SP')");
    s().execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE,"
                " PLACA_VEICULO, UF_PLACA) VALUES (3, ' TRANSPORTES RAPIDOS ', 20, 'XYZ 9876', 'MG')");
    // The note keeps its own plate AB-C.123 and state SP, so the expected XYZ9876 and MG show that
    // the carrier's values win. The name also comes from TRANSPORTADORA, not from the entity, and
    // the registration ISENTO is printed as a blank.
    s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_TRANSPORTADORA = 3, TIPO_FRETE = 'C'");
    auto notas = le();
    ASSERT_EQ(notas.size(), 1u);
    const std::string b = EscritorTextoNFe("ES", -1, 2).Bloco(notas[0]);
    EXPECT_NE(b.find("\rX|0|\rX03|TRANSPORTES RAPIDOS| |RUA C 5|SP|Campinas|\rX04|11222333000144|\rX18|XYZ9876|MG| |"),
              std::string::npos)
        << b;
}

TEST_F(ConsultasES, InnerJoinsDecideWhichInvoicesAppear) {
    const struct {
        const char* nome;
        const char* sql;
    } casos[] = {
        {"CEP do fornecedor sem cadastro", "UPDATE KORVA_VEN.ENTIDADE SET CEP = '12345-000' WHERE ID_ENTIDADE = 10"},
        {"CEP do fornecedor sem cidade", "UPDATE KORVA_VEN.ENTIDADE SET CEP = '99999-000' WHERE ID_ENTIDADE = 10"},
        {"CEP da empresa sem cadastro", "UPDATE KORVA_FIS.EMPRESA SET CEP = '12345-000'"},
        {"sem parametros", "DELETE FROM KORVA_VEN.PARAMETROS"},
    };
    for (auto& c : casos) {
        // Each case runs in its own transaction and is rolled back, so it starts from the seeded
        // rows. Otherwise the first broken CEP would keep the result empty and the later cases
        // would prove nothing.
        s().startTransaction();
        s().execute(c.sql);
        EXPECT_TRUE(le().empty()) << c.nome;
        s().rollback();
    }
    // Shows that the rollbacks restored the data, and so that each empty result came from its own
    // statement.
    EXPECT_EQ(le().size(), 1u);
}

TEST_F(ConsultasES, OnlyStagedInvoicesInNumberOrder) {
    s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                " NOTA_ENTRADA) VALUES (1235, 1, 5, 100)");
    s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                " NOTA_ENTRADA) VALUES (1236, 1, 5, 200)");
    // Staged as 1234 then 1235, but 1235 has invoice number 100 and has to come out before 4321.
    // Note 1236 exists in the table and stays out because it is not staged.
    estagia({1234, 1235});
    auto notas = le();
    ASSERT_EQ(notas.size(), 2u);
    EXPECT_EQ(notas[0].Nota.Texto("nNF"), "100");
    EXPECT_EQ(notas[1].Nota.Texto("nNF"), "4321");
    EXPECT_TRUE(notas[0].Itens.empty());
    // Without items the block goes from E05 to W.
    EXPECT_NE(EscritorTextoNFe("ES", -1, 2).Bloco(notas[0]).find("\rE05|"), std::string::npos);
    const std::string b = EscritorTextoNFe("ES", -1, 2).Bloco(notas[0]);
    EXPECT_NE(b.find("1987654321|\rW|\r"), std::string::npos) << b;
}

TEST_F(ConsultasES, ModelOfTheCategory) {
    s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (9, '01')");
    s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, ID_MODELO_DOCUMENTO_EFD)"
                " VALUES (4, 9)");
    // The model is found from the note through its category to the document model. A note without
    // a category gets 55, as NoteFields expects.
    s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    EXPECT_EQ(le().at(0).Nota.Texto("mod"), "01");
}

TEST_F(ConsultasES, AModeWithoutQueriesIsRefused) {
    EXPECT_THROW(LeNotasNFe(s(), "XX"), std::invalid_argument);
    // The lookup reports an unknown mode with a null pointer, while LeNotasNFe turns it into an
    // exception.
    EXPECT_EQ(ConsultasDoModo("XX"), nullptr);
}

}  // namespace
}  // namespace edoc::txt
