// The modes other than "ES" through their queries on the real schema and the writer: billing ("F"),
// standalone and complementary outgoing invoices ("A"), returns to suppliers ("DE") and from customers
// ("DS"), cattle entries with their settlement ("FE") and cooperative milk ("EC").
#include <gtest/gtest.h>

#include <string>

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "edoc/txt/ArquivoTextoNFe.h"
#include "edoc/txt/ConsultasNFe.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::txt {
namespace {

// Runs the queries of each mode on a seeded database and compares the text written from them. The
// path is the same throughout: note keys go into the shared IN clause, LeNotasNFe reads the notes
// of a mode, and EscritorTextoNFe turns a note into a block of lines that end in a carriage
// return. Tests look for fragments of that block, or read a field of the note directly. The
// fixture seeds one complete billing invoice, and the tests add, change or delete rows around it
// before reading.
const char* const kChaveReferida = "35261112345678000195550010000005551000009005";

// Holds the common rows and the two ways of reading: le() returns the notes as data, and bloco()
// returns the written text of a single note. The ids seeded here (invoice 500, order 40, customer
// 7, supplier 5, product 88) are used by the tests below, so changing one means following it
// through them.
class ModosNFe : public ::testing::Test {
protected:
    // The database must be opened before it is registered under "Data_Base", since s()
    // dereferences banco_.
    void SetUp() override {
        database::registerRoutines();
        banco_ = std::make_unique<database::TestDatabase>();
        db::registerDatabase("Data_Base", s());
        // Invoice 500 ties the rows together: it belongs to order 40, customer 7 and category 3,
        // and its one item is product 88 of ICMS group 6. Cities are linked to addresses through
        // the CEP table, which knows just 01001-000 and 80000-000. Any address that needs a city
        // code has to use one of these two.
        const char* linhas[] = {
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'SAO PAULO', 'SP', 3550308)",
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (2, 'CURITIBA', 'PR', 4106902)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('01001-000', 1)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('80000-000', 2)",
            "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,"
            " BAIRRO, CEP, CIDADE, TELEFONE, TIPO_PESSOA, SIF)"
            " VALUES (1, 'FRIGORIFICO MODELO LTDA', '12.345.678/0001-95', 'SP', '123456789012', 'RUA A', '10',"
            " 'CENTRO', '01001-000', 'SAO PAULO', '1134567890', 'J', '1234')",
            "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE, IDENTIFICACAO_AMBIENTE_NFE,"
            " VERSAO_PROCESSO_EMISSAO_NFE, EXIBE_VALOR_FRETE_NFE) VALUES (1, '4.00', 2, '2.0', 1)",
            "INSERT INTO KORVA_MAT.ESTADO (UF, NOME, REGIAO) VALUES ('PR', 'PARANA', 'S')",
            "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, RG_INSCRICAO, ENDERECO,"
            " NUMERO, BAIRRO, CEP, UF, TELEFONE) VALUES (10, 'FORNECEDOR UM', '98.765.432/0001-10', 'J', '1234567',"
            " 'AV B', '20', 'BAIRRO', '80000-000', 'PR', '4133334444')",
            "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE)"
            " VALUES (5, 'FORNECEDOR UM', '98765432000110', 'PR', 10)",
            "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, TELEFONE)"
            " VALUES (30, 'CLIENTE UM', '11.111.111/0001-11', 'J', '4199998888')",
            "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE, TIPO_PESSOA,"
            " INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE)"
            " VALUES (7, 'CLIENTE UM', '11.111.111/0001-11', 'PR', 30, 'J', '9012345678', 'RUA D', '4', 'BATEL',"
            " '80000-000', 'CURITIBA')",
            "INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO) VALUES (5101, 'VENDA')",
            "INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, NCM) VALUES (1, '0201.30.00')",
            "INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, DESCRICAO_FATURAMENTO, ID_CLASSIFICACAO_FISCAL,"
            " ID_GRUPO_ICMS) VALUES (88, 'PICANHA', 'PICANHA BOVINA', 1, 6)",
            // Billing invoice 500 of order 40, a sale to a public body.
            "INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, VENDA_ORGAO_PUBLICO) VALUES (3, 1)",
            "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE)"
            " VALUES (40, 4040, 1, 7)",
            "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, SERIE,"
            " DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO, SEQUENCIAL_PEDIDO, SEQUENCIAL_CATEGORIA_PEDIDO, TOTAL_PRODUTOS,"
            " VALOR_TOTAL, TIPO_FRETE, CHAVE_ACESSO_NFE)"
            " VALUES (500, 9001, 1, 7, '1', TO_DATE('10/12/2026', 'DD/MM/YYYY'), 5101, 40, 3, 50, 50, 'C',"
            " '35261212345678000195550010000090011000005003')",
            "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, CODIGO_PRODUTO, QUANTIDADE,"
            " VALOR_UNITARIO, CODIGO_UNIDADE_MEDIDA, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA,"
            " BASE_CALCULO_ICMS, ALIQUOTA_ICMS, REDUCAO_ICMS, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS)"
            " VALUES (500, 1, 88, 10, 5, 'KG', 5101, '000', 10288, 12, 0, '07', '07')",
            "INSERT INTO KORVA_VEN.ITEM_GRUPO_ICMS (ID_GRUPO_ICMS, SEQUENCIAL_CATEGORIA_PEDIDO, REGIAO, OBSERVACAO)"
            " VALUES (6, 3, 'S', 'ICMS DIFERIDO' || CHR(13) || CHR(10) || 'CONFORME RICMS')",
            // The price list the configuration names: the highest positive price counts.
            "INSERT INTO KORVA.CONFIG_KORVA (TABELA_PAUTA) VALUES (2)",
            "INSERT INTO KORVA_VEN.ITEM_TABELA_PRECO (ID_TABELA_PRECO, CODIGO_PRODUTO, PRECO) VALUES (2, 88, 6.5)",
            "INSERT INTO KORVA_VEN.ITEM_TABELA_PRECO (ID_TABELA_PRECO, CODIGO_PRODUTO, PRECO) VALUES (2, 88, 6)",
            "INSERT INTO KORVA_VEN.ITEM_TABELA_PRECO (ID_TABELA_PRECO, CODIGO_PRODUTO, PRECO) VALUES (9, 88, 99)",
            // Two titles in an index worth 2 at the issue date, one through the order; a third of a
            // representative whose commission is composed by "R" does not count.
            "INSERT INTO KORVA_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 2)",
            "INSERT INTO KORVA_FIN.ESPECIE_COMISSAO (ID_ESPECIE_COMISSAO, COMPOSICAO) VALUES (1, 'R')",
            "INSERT INTO KORVA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ESPECIE_COMISSAO) VALUES (9, 1)",
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, NUMERO_TITULO, DATA_VENCIMENTO,"
            " CODIGO_INDICE, DESCONTO) VALUES (71, 100, '9001-1', TO_DATE('10/01/2027', 'DD/MM/YYYY'), 3, 5)",
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, NUMERO_TITULO, DATA_VENCIMENTO,"
            " CODIGO_INDICE) VALUES (72, 200, '9001-2', TO_DATE('10/02/2027', 'DD/MM/YYYY'), 3)",
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, NUMERO_TITULO, DATA_VENCIMENTO,"
            " CODIGO_REPRESENTANTE) VALUES (73, 999, 'COMISSAO', TO_DATE('10/02/2027', 'DD/MM/YYYY'), 9)",
            "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
            " VALUES (71, 500)",
            "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"
            " VALUES (72, 40)",
            "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
            " VALUES (73, 500)",
        };
        for (const char* l : linhas) s().execute(l);
    }
    // Removes the registered name while the session still exists: banco_ is destroyed with the
    // fixture object, after TearDown.
    void TearDown() override { db::unregisterDatabase("Data_Base"); }

    db::Session& s() { return banco_->session(); }
    // Runs the statements in the order given, on the session the queries later use, so le() and
    // bloco() see the changes.
    void executa(std::initializer_list<const char*> linhas) {
        for (const char* l : linhas) s().execute(l);
    }
    // The notes to read are not passed to LeNotasNFe as an argument. They travel through the IN
    // clause stored under kChaveClausulaNotas, which this method fills first.
    std::vector<DadosNotaNFe> le(const std::string& modo, std::initializer_list<double> chaves,
                                 const ConfiguracaoTextoNFe& c = {}) {
        // Clears the keys of the previous call. Several tests read more than once, and without
        // this a later read would also carry the earlier keys.
        shell::LimpaClausulaIn(kChaveClausulaNotas);
        for (double k : chaves) shell::InsereClausulaIn(kChaveClausulaNotas, data::Variant(k));
        return LeNotasNFe(s(), modo, c);
    }
    // Expects exactly one note. With any other number it returns a text such as "notas: 0", which
    // makes the caller's search fail and shows the count in the message. The first number -1
    // leaves the stored invoice number in place, as the 9001 of the billing test shows.
    std::string bloco(const std::string& modo, std::initializer_list<double> chaves, const ConfiguracaoTextoNFe& c = {}) {
        const auto notas = le(modo, chaves, c);
        if (notas.size() != 1) return "notas: " + std::to_string(notas.size());
        return EscritorTextoNFe(modo, -1, 2).Bloco(notas[0]);
    }
    // Returns the last Z line with its closing carriage return but without the one before it, or
    // an empty string when the block has no such line. Comparing the whole line also catches text
    // added at its end.
    static std::string linhaZ(const std::string& b) {
        const auto i = b.rfind("\rZ|");
        return i == std::string::npos ? std::string() : b.substr(i + 1);
    }

    std::unique_ptr<database::TestDatabase> banco_;
};

TEST_F(ModosNFe, EveryModesQueriesRunOnTheSchema) {
    // An empty key list must give a valid statement too, so each mode runs once without keys and
    // once with two. Keys 500 and 1 need not match a note of the mode; what counts is that the
    // tables and columns named in the SQL exist.
    for (const char* m : {"F", "A", "DE", "DS", "FE", "EC", "ES"}) {
        EXPECT_NE(ConsultasDoModo(m), nullptr) << m;
        EXPECT_NO_THROW(le(m, {})) << m;
        EXPECT_NO_THROW(le(m, {500, 1})) << m;
    }
}

TEST_F(ModosNFe, BillingInvoice) {
    const std::string b = bloco("F", {500});
    // The seeded ICMS observation contains a carriage return and a line feed, so this also proves
    // that a break inside the data does not reach the file.
    EXPECT_EQ(b.find('\n'), std::string::npos);
    // The sequential 500 is filled to nine digits, while the invoice number 9001 is written as
    // stored. The municipality 3550308 is that of the company, found through its CEP 01001-000.
    // The issue date appears twice because the row sets no other date.
    EXPECT_NE(b.find("\rB|35|000000500|VENDA|0|55|1|9001|2026-12-10|2026-12-10|1|3550308|"), std::string::npos) << b;
    // The customer row has no telephone, so 4199998888 comes from entity 30, to which it points.
    // It names no country either, and the line falls back to 1058 and BRASIL.
    EXPECT_NE(b.find("\rE|CLIENTE UM|9012345678| |\rE02|11111111000111|\rE05|RUA D|4| |BATEL|4106902|Curitiba|PR|"
                     "80000000|1058|BRASIL|4199998888|\r"),
              std::string::npos)
        << b;
    // No delivery place: no G record; X33 only in this mode.
    EXPECT_EQ(b.find("\rG|"), std::string::npos);
    EXPECT_NE(b.find("\rX33| |\rY|"), std::string::npos) << b;
    // A unit value below the price list's highest price.
    EXPECT_NE(b.find("\rH|1|Pauta Fiscal: Prod.: 88 Valor Pauta: 6.50|\rI|88| |PICANHA BOVINA (10)|02013000| | |5101|KG|"
                     "10.0000|5.0000|50.00|"),
              std::string::npos)
        << b;
    // Two indexed titles: 2 x (100 + 200), a 5% discount; the commission title is left out.
    EXPECT_NE(b.find("\rY02|9001|600.00|30.00|570.00|\rY07|9001-1|2027-01-10|200.00|\rY07|9001-2|2027-02-10|400.00|\rZ|"),
              std::string::npos)
        << b;
    // A public-body sale starts the complementary text with the discounted ICMS, right after the
    // trimmed infCpl; the ICMS group's observation follows without its line break.
    EXPECT_EQ(linhaZ(b), "Z| |Nro pedido: 4040.VALOR DO ICMS DESCONTADO R$ 1.234,56 ICMS DIFERIDOCONFORME RICMS |\r");
}

TEST_F(ModosNFe, BillingDeliveryPlaceAndShipment) {
    // The updates need no WHERE because the fixture has one order and one outgoing invoice. The
    // shipment and the delivery place both hang on the order, not on the invoice.
    executa({"INSERT INTO KORVA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, CGC, ENDERECO, NUMERO,"
             " BAIRRO, CEP) VALUES (3, 7, '22.222.222/0001-22', 'RUA X', '5', 'CENTRO', '80000-000')",
             "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (5, 'JOSE')",
             "INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_MOTORISTA, PLACA_VEICULO, UF_PLACA,"
             " NUMERO_LACRE) VALUES (60, 5, 'AAA-1234', 'PR', 'L99')",
             "UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 3, SEQUENCIAL_ROMANEIO = 60, ORDEM_CARREGAMENTO = 2",
             "UPDATE KORVA_MAT.NOTA_SAIDA SET FRETE = 1234.5, OBSERVACOES_CORPO = 'CORPO', OBSERVACOES_ADICIONAIS = 'FIM'"});
    const std::string b = bloco("F", {500});
    // The G line sits between the recipient and the first item. Its municipality is looked up from
    // the delivery place's own CEP, and its CNPJ is reduced to digits.
    EXPECT_NE(b.find("|4199998888|\rG|22222222000122|RUA X|5| |CENTRO|4106902|Curitiba|PR|\rH|1|"), std::string::npos)
        << b;
    // The hyphen of plate AAA-1234 is dropped.
    EXPECT_NE(b.find("\rX18|AAA1234|PR| |\r"), std::string::npos) << b;
    EXPECT_NE(b.find("\rX33|L99|\rY|"), std::string::npos) << b;
    // Fixes the order of the parts: shipment, order, loading sequence, driver, freight, seal and
    // then the two observations. The plain billing test has none of these values except the order,
    // and there the labels are missing as well.
    EXPECT_NE(b.find("\rZ| |Romaneio: 60. Nro pedido: 4040. Seq.: 2. Motorista: JOSE. Valor frete: 1.234,50. "
                     "Nro lacre: L99. CORPO. FIM.VALOR DO ICMS"),
              std::string::npos)
        << b;
}

TEST_F(ModosNFe, BillingWithoutTitlesWritesAnEmptyInstalmentLine) {
    // Deletes the links and leaves the titles, so titles that belong to no invoice must not show
    // up. The Y02 line is still written, with empty fields, but no Y07 follows.
    executa({"DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER"});
    const std::string b = bloco("F", {500});
    EXPECT_NE(b.find("\rY|\rY02|||||\rZ|"), std::string::npos) << b;
    EXPECT_EQ(b.find("Y07"), std::string::npos);
}

TEST_F(ModosNFe, TitleDueDateOfACollectionKindThatPrintsTheFirstDate) {
    // Only title 71 gets collection kind 8, whose 'O' selects the original due date. Title 72 has
    // no kind and serves as the control.
    executa({"INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, IMPRESSAO_VENCIMENTO_FAT) VALUES (8, 'O')",
             "UPDATE KORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 8,"
             " DATA_VENCIMENTO_ORIGINAL = TO_DATE('05/01/2027', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 71"});
    const auto titulos = le("F", {500}).at(0).Titulos;
    // Stops before the indexing below if a title is missing.
    ASSERT_EQ(titulos.size(), 2u);
    EXPECT_EQ(titulos[0].Texto("DVenc"), "2027-01-05");
    EXPECT_EQ(titulos[1].Texto("DVenc"), "2027-02-10");
}

TEST_F(ModosNFe, BillingNumbersInvoicesFromTheStartInHomologation) {
    // The stored numbers 9100 and 8000 lie on either side of the 9001 of invoice 500, and the
    // sequentials run in a different order. Sorting by number gives 502, 500, 501, which a sort by
    // sequential would not.
    executa({"INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE)"
             " VALUES (501, 9100, 1, 7)",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE)"
             " VALUES (502, 8000, 1, 7)"});
    const auto notas = le("F", {500, 501, 502});
    ASSERT_EQ(notas.size(), 3u);
    // With 100 as the first number the writer counts by itself and ignores the stored numbers;
    // compare the -1 in bloco().
    EscritorTextoNFe e("F", 100, 2);
    std::vector<long long> numeros;
    // Each call moves the writer's counter on, so it must be called once per note and in the order
    // of the list.
    for (auto& n : notas) numeros.push_back(e.NumeroNota(n.Nota));
    EXPECT_EQ(numeros, (std::vector<long long>{100, 101, 102}));
    // In query order: by stored number.
    EXPECT_EQ(notas[0].Nota.Texto("nNF"), "8000");
}

TEST_F(ModosNFe, InspectedCompanyStartsTheTextWithItsProducer) {
    // The same settings object is changed step by step, so each read below also depends on the
    // assignments before it.
    ConfiguracaoTextoNFe c;
    // The list holds plain digits, while the company row stores 12.345.678/0001-95. The comparison
    // has to work despite the punctuation.
    c.EmpresasSif = {"12345678000195"};
    EXPECT_EQ(le("F", {500}, c).at(0).Nota.Texto("infCpl"),
              "MERCADORIA PRODUZIDA POR FRIGORIFICO MODELO LTDA SIF 1234. Nro pedido: 4040.");
    // When the company's CNPJ equals this setting, the configured second name replaces the
    // company's own name in the text. Comparing 60 characters covers that name and the first digit
    // of the inspection number.
    c.CnpjProdutor2 = "12345678000195";
    EXPECT_EQ(le("F", {500}, c).at(0).Nota.Texto("infCpl").substr(0, 60),
              "MERCADORIA PRODUZIDA POR IND. COM. ALIM. TARVESSA LTDA SIF 1");
    // Not in the list, or without an inspection number: no producer text.
    c.EmpresasSif = {"99999999000199"};
    EXPECT_EQ(le("F", {500}, c).at(0).Nota.Texto("infCpl"), "Nro pedido: 4040.");
    // Puts the company back on the list, so that the missing inspection number is the one reason
    // left for the text to disappear.
    c.EmpresasSif = {"12345678000195"};
    executa({"UPDATE KORVA_FIS.EMPRESA SET SIF = NULL"});
    EXPECT_EQ(le("F", {500}, c).at(0).Nota.Texto("infCpl"), "Nro pedido: 4040.");
    // The installation's settings hold no company by default.
    EXPECT_TRUE(ConfiguracaoTextoNFe().EmpresasSif.empty());
    EXPECT_EQ(ConfiguracaoTextoNFe().NomeProdutor1, "FRIGORIFICO SERMOVAL S/A");
}

TEST_F(ModosNFe, ForeignCustomer) {
    // The customer loses its CEP and moves to state 'EX'. The country is linked by its id 2, but
    // the file must carry its code, 5860.
    executa({"INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 5860, 'Paraguai')",
             "UPDATE KORVA_FIN.CLIENTE SET TIPO_PESSOA = 'E', ID_PAIS = 2, CEP = NULL, UF = 'EX', CIDADE = 'ASUNCION'"});
    const std::string b = bloco("F", {500});
    // A foreign recipient gets a blank E03 in place of E02. The municipality becomes 9999999 and
    // EXTERIOR, so the customer's own city, ASUNCION, is not written. The country name is in
    // capitals here but appears as stored in the complementary text below.
    EXPECT_NE(b.find("\rE03| |\rE05|RUA D|4| |BATEL|9999999|EXTERIOR|EX| |5860|PARAGUAI|"), std::string::npos) << b;
    EXPECT_NE(b.find("|Pais destino: Paraguai. Nro pedido: 4040."), std::string::npos) << b;
}

TEST_F(ModosNFe, ComplementaryInvoiceRefersToTheInvoiceItCompletes) {
    // Category 4 marks the invoice as complementary, and ID_NOTA_FISCAL_REFERENCIA leads to the
    // invoice it completes. The access key in this row repeats kChaveReferida, so the two have to
    // change together.
    executa({"INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, NOTA_COMPLEMENTO) VALUES (4, 1)",
             "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE,"
             " DATA_EMISSAO) VALUES (900, 1, '35261112345678000195550010000005551000009005', 555, '1',"
             " TO_DATE('01/11/2026', 'DD/MM/YYYY'))",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, SERIE,"
             " DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_PEDIDO, ID_NOTA_FISCAL_REFERENCIA)"
             " VALUES (600, 9200, 1, 7, '1', TO_DATE('05/12/2026', 'DD/MM/YYYY'), 5101, 4, 900)",
             "INSERT INTO KORVA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIA, DESCRICAO, UNIDADE, QUANTIDADE,"
             " VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA)"
             " VALUES (600, 1, 'COMPLEMENTO DE PRECO', 'UN', 1, 12.5, 12.5, 5101, '090')"});
    const std::string b = bloco("A", {600});
    // The reference line must follow the B line directly and come before the issuer's C line. The
    // 2.0 that closes the B line is the process version from the parameters row.
    EXPECT_NE(b.find("|1|3|2|2|3|2.0|\rB13|" + std::string(kChaveReferida) + "|\rC|"), std::string::npos) << b;
    // A service item has no product code, so the code is built from its operation nature, 5101, as
    // CFOP5101. Without a fiscal classification the NCM is eight zeros.
    EXPECT_NE(b.find("\rI|CFOP5101| |COMPLEMENTO DE PRECO (1)|00000000| | |5101|UN|1.0000|12.5000|12.50|"),
              std::string::npos)
        << b;
    // The tax situation '090' is split into its first digit, written as 0, and the remaining 90,
    // which also selects the N10 line.
    EXPECT_NE(b.find("\rN10|0|90|3| |0.00|"), std::string::npos) << b;
    EXPECT_NE(b.find("\rY|\rY02|||||\rZ|"), std::string::npos) << b;
    // The invoice belongs to no order, so the order number is absent. The number and date are
    // those of the referenced invoice, 1 November, not those of the complement itself.
    EXPECT_EQ(linhaZ(b), "Z| |Nota Complementar referente a: Nota fiscal Nro. 555 emitida em: 01/11/2026|\r");
}

TEST_F(ModosNFe, CustomerReturnRefersToEachReturnedInvoice) {
    // Return 70 joins entry 700 to two sold invoices. Invoice 500 has an access key and 501 has
    // none, so the two forms of reference appear in one file.
    executa({"INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE,"
             " SERIE, DATA_EMISSAO) VALUES (501, 9002, 1, 7, '2', TO_DATE('11/12/2026', 'DD/MM/YYYY'))",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_CLIENTE, NOTA_ENTRADA,"
             " SERIE, DATA_EMISSAO, DATA_ENTRADA, OBSERVACOES) VALUES (700, 1, 7, 33, '1',"
             " TO_DATE('15/12/2026', 'DD/MM/YYYY'), TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'AVARIA NA ENTREGA')",
             "INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CLIENTE)"
             " VALUES (70, 700, 7)",
             "INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_SAIDA) VALUES (70, 500)",
             "INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE_NOTA (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_SAIDA) VALUES (70, 501)",
             "INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE_ITEM (ID_DEVOLUCAO_CLIENTE, SEQUENCIA, CODIGO_PRODUTO, QUANTIDADE,"
             " VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA)"
             " VALUES (70, 1, 88, 2, 5, 10, 1201, '000')"});
    const std::string b = bloco("DS", {700});
    // An invoice with a key gives B13. One without gives B14, built from the state, year and
    // month, CNPJ, model, series and number: 11/12/2026 becomes 2612. The CNPJ written there is
    // the customer's.
    EXPECT_NE(b.find("\rB13|35261212345678000195550010000090011000005003|\rB14|35|2612|11111111000111|01|2|9002|\rC|"),
              std::string::npos)
        << b;
    // Number 33, series 1 and both dates come from the entry, not from the returned invoices.
    EXPECT_NE(b.find("|0|55|1|33|2026-12-15|2026-12-15|0|"), std::string::npos) << b;
    // Unlike billing, a return does not add the quantity to the description.
    EXPECT_NE(b.find("\rI|88| |PICANHA BOVINA|02013000| | |1201|"), std::string::npos) << b;
    // The customer's invoices sold products of an ICMS group: its observation comes first.
    EXPECT_EQ(linhaZ(b), "Z|AVARIA NA ENTREGA|ICMS DIFERIDOCONFORME RICMS Entrada devolucao referente a: Nota fiscal Nro. "
                         "9001 emitida em: 10/12/2026 Nota fiscal Nro. 9002 emitida em: 11/12/2026|\r");
}

TEST_F(ModosNFe, SupplierReturnUnitesCattleAndMaterials) {
    // The items stand in two tables, one for cattle and one for materials, and both rows have
    // sequence 1. The invoice has no customer; its party is the supplier named by the return.
    executa({"INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME_MATERIAL, ID_CLASSIFICACAO_FISCAL)"
             " VALUES (77, 'SAL GROSSO', 1)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
             " NOTA_ENTRADA, SERIE, DATA_EMISSAO) VALUES (1234, 1, 5, 321, '3', TO_DATE('01/10/2026', 'DD/MM/YYYY'))",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SERIE, DATA_EMISSAO,"
             " CODIGO_NATUREZA_OPERACAO, TIPO_FRETE) VALUES (650, 9300, 1, '1', TO_DATE('12/12/2026', 'DD/MM/YYYY'),"
             " 5101, 'F')",
             "INSERT INTO KORVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA, CODIGO_FORNECEDOR)"
             " VALUES (65, 650, 5)",
             "INSERT INTO KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA,"
             " ID_NOTA_DEVOLUCAO) VALUES (1, 1234, 65)",
             "INSERT INTO KORVA_PEC.ITEM_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIA, DESCRICAO, UNIDADE, QUANTIDADE,"
             " VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA)"
             " VALUES (65, 1, 'BOI GORDO', 'CB', 2, 3000, 6000, 5202, '041')",
             "INSERT INTO KORVA_MAT.ITEM_NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIA, CODIGO_MATERIAL, UNIDADE,"
             " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA,"
             " BASE_CALCULO_ICMS_ST, VALOR_ICMS_ST) VALUES (65, 1, 77, 'KG', 3, 2, 6, 5202, '060', 6, 1.08)"});
    const std::string b = bloco("DE", {650});
    // The returned entry has no access key, so the supplier's data makes up the reference: 41 for
    // PR, 2610 for October 2026, series 3 and number 321.
    EXPECT_NE(b.find("\rB14|41|2610|98765432000110|01|3|321|\rC|"), std::string::npos) << b;
    // The supplier's registration 1234567 is filled with zeros to the ten digits used for PR.
    EXPECT_NE(b.find("\rE|FORNECEDOR UM|0001234567| |\rE02|98765432000110|\rE05|AV B|20| |BAIRRO|4106902|Curitiba|"),
              std::string::npos)
        << b;
    // The H lines number the united items anew, cattle first, so the two equal sequences do not
    // collide. The cattle row has no material and again takes its code from the operation nature.
    EXPECT_NE(b.find("\rH|1| |\rI|CFOP5202| |BOI GORDO|"), std::string::npos) << b;
    EXPECT_NE(b.find("\rN06|0|41|"), std::string::npos) << b;
    EXPECT_NE(b.find("\rH|2| |\rI|77| |SAL GROSSO|02013000|"), std::string::npos) << b;
    // Situation '060' selects N08, which carries the substitution base and value of the material.
    // The cattle item above, with '041', gives N06 without amounts.
    EXPECT_NE(b.find("\rN08|0|60|6.00|1.08|"), std::string::npos) << b;
    // The outgoing substitution totals over the return's items.
    EXPECT_NE(b.find("\rW02|0.00|0.00|6.00|1.08|"), std::string::npos) << b;
    // Freight by the recipient without a carrier: no carrier fields to take over.
    EXPECT_NE(b.find("\rX|1|\rX03| | | | | |\rX05||\r"), std::string::npos) << b;
    // Returned entries of kind "D" give no reference text.
    EXPECT_EQ(linhaZ(b), "Z| ||\r");
}

TEST_F(ModosNFe, CarrierWithoutCnpjIsReplacedByThePartyOrTheCompany) {
    // Gives the invoice a carrier whose document is '000', which is not a usable CNPJ. The
    // carrier's own name must then not appear in the X03 line.
    executa({"INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE) VALUES (40, 'A PE', '000', 'J')",
             "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE)"
             " VALUES (4, 'PROPRIO', 40)",
             "UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_TRANSPORTADORA = 4, TIPO_FRETE = 'C'"});
    // With freight 'C' the company takes the carrier's place, and its street and number are joined
    // into one field, RUA A 10.
    EXPECT_NE(bloco("F", {500}).find("\rX|0|\rX03|FRIGORIFICO MODELO LTDA|123456789012|RUA A 10|SP|SAO PAULO|\r"
                                     "X04|12345678000195|\r"),
              std::string::npos);
    // Changing nothing but the freight type to 'F' moves the same fields over to the customer.
    executa({"UPDATE KORVA_MAT.NOTA_SAIDA SET TIPO_FRETE = 'F'"});
    EXPECT_NE(bloco("F", {500}).find("\rX|1|\rX03|CLIENTE UM|9012345678|RUA D 4|PR|CURITIBA|\rX04|11111111000111|\r"),
              std::string::npos);
}

// Adds a cattle purchase to the common rows: entry 800 from supplier 5, settled by settlement 80
// for rural property 82, with two payments and three producer invoices.
class ModosPecuaria : public ModosNFe {
protected:
    void SetUp() override {
        // Has to run first: it opens the database that executa() writes to and inserts the
        // supplier and the CEP that the rows below refer to.
        ModosNFe::SetUp();
        // The payments are inserted with the later one first, so the expected text shows that the
        // query sorts them. Producer invoice 3 names property 99 instead of 82 and must not be
        // counted.
        executa({
            "INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, ENDERECO, BAIRRO, CEP,"
            " INSCRICAO_PRODUTOR) VALUES (82, 'FAZENDA BOA', 'ESTRADA 3 KM 5', 'ZONA RURAL', '80000-000', '555')",
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
            " NOTA_ENTRADA, SERIE, DATA_EMISSAO, DATA_ENTRADA, FORMA_PAGAMENTO, VALOR_TOTAL)"
            " VALUES (800, 1, 5, 77, '1', TO_DATE('14/12/2026', 'DD/MM/YYYY'), TO_DATE('14/12/2026', 'DD/MM/YYYY'), 0,"
            " 3500.5)",
            "INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL) VALUES (80, 81, 82)",
            "INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (80, 800)",
            "INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR, VALOR, DATA_VENCIMENTO,"
            " DIAS) VALUES (80, 2, 2000, TO_DATE('30/12/2026', 'DD/MM/YYYY'), 20)",
            "INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR, VALOR, DATA_VENCIMENTO,"
            " DIAS) VALUES (80, 1, 1500.5, TO_DATE('20/12/2026', 'DD/MM/YYYY'), 10)",
            "INSERT INTO KORVA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, VALOR_TOTAL, ID_ORDEM_COMPRA_GADO,"
            " ID_PROPRIEDADE_RURAL, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1234567000.12, 81, 82, 800)",
            "INSERT INTO KORVA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, VALOR_TOTAL, ID_ORDEM_COMPRA_GADO,"
            " ID_PROPRIEDADE_RURAL, SEQUENCIAL_NOTA_ENTRADA) VALUES (2, 890, 81, 82, 800)",
            "INSERT INTO KORVA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, VALOR_TOTAL, ID_ORDEM_COMPRA_GADO,"
            " ID_PROPRIEDADE_RURAL, SEQUENCIAL_NOTA_ENTRADA) VALUES (3, 50, 81, 99, 800)",
            "INSERT INTO KORVA_PEC.ESPECIE (ID_ESPECIE, DESCRICAO) VALUES (1, 'BOVINO MACHO')",
            "INSERT INTO KORVA_PEC.ITEM_ESPECIE_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIA, ID_ESPECIE, QUANTIDADE,"
            " VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA)"
            " VALUES (800, 1, 1, 2, 1750.25, 3500.5, 1101, '090')",
        });
    }
};

TEST_F(ModosPecuaria, CattleEntryCarriesTheProducerTotalAndThePayments) {
    const std::string b = bloco("FE", {800});
    // The producer total is 1234567000.12 + 890 = 1234567890.12, without the 50 of the other
    // property. Amounts use the Brazilian separators, and the payments appear by due date.
    EXPECT_EQ(linhaZ(b), "Z| |Total NFP.: 1.234.567.890,12; Desdobramento da(s) NPR(s).: Vlr.: 1.500,50 Venc.: "
                         "20/12/2026; Vlr.: 2.000,00 Venc.: 30/12/2026;|\r");
    // Payment days (30) say "term", the note says "cash": they disagree.
    EXPECT_NE(b.find("\rB|35|000000800| |2|55|1|77|"), std::string::npos) << b;
    // The producer's property and its registration.
    EXPECT_NE(b.find("\rE|FORNECEDOR UM|555| |\rE02|98765432000110|\rE05|ESTRADA 3 KM 5|SN| |ZONA RURAL|4106902|"),
              std::string::npos)
        << b;
    // The item code is the species id and the unit is CB. The amounts agree: 2 x 1750.25 =
    // 3500.50.
    EXPECT_NE(b.find("\rI|1| |BOVINO MACHO|00000000| | |1101|CB|2.0000|1750.2500|3500.50|"), std::string::npos) << b;
    // No carrier on the settlement.
    EXPECT_NE(b.find("\rX05| |\r"), std::string::npos) << b;
}

TEST_F(ModosPecuaria, PaymentTermOfTheSettlement) {
    // Each statement changes one side of the starting state, where the note says 0 and the payment
    // days add up to 30. The result is 1 or 0 when the two sides agree. It is 2 when there are no
    // payments or the note gives no form.
    const struct {
        const char* nome;
        const char* sql;
        const char* indPag;
    } casos[] = {
        {"a prazo nos dois", "UPDATE KORVA_MAT.NOTA_ENTRADA SET FORMA_PAGAMENTO = 1", "1"},
        {"a vista nos dois", "UPDATE KORVA_PEC.ACERTO_FORMA_PAGAMENTO SET DIAS = 0", "0"},
        {"sem pagamentos", "DELETE FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO", "2"},
        {"nota sem forma", "UPDATE KORVA_MAT.NOTA_ENTRADA SET FORMA_PAGAMENTO = NULL", "2"},
    };
    for (auto& c : casos) {
        // The transaction is rolled back after each case, so every statement meets the fixture's
        // own rows and the cases do not build on one another. The read sees the change because it
        // uses the same session.
        s().startTransaction();
        s().execute(c.sql);
        EXPECT_EQ(le("FE", {800}).at(0).Nota.Texto("indPag"), c.indPag) << c.nome;
        s().rollback();
    }
}

TEST_F(ModosPecuaria, WithoutProducerInvoicesOrPaymentsTheTextStaysEmpty) {
    // Both sources have to go, since either one alone would still put its part into the text.
    executa({"DELETE FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR", "DELETE FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO"});
    EXPECT_EQ(linhaZ(bloco("FE", {800})), "Z| ||\r");
}

TEST_F(ModosNFe, CooperativeMilkIsInLitresWithoutIcms) {
    // The received quantity is 100 and the milk's conversion factor is 1.03, which gives 103
    // litres. The total of 216.3 fits the litres: 103 x 2.1.
    executa({"INSERT INTO KORVA_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ENDERECO, BAIRRO, CEP, INSCRICAO_PRODUTOR)"
             " VALUES (91, 'LINHA 7', 'INTERIOR', '80000-000', '777')",
             "INSERT INTO KORVA_COOP.LEITE (ID_LEITE, CODIGO, DESCRICAO, NCM, FATOR_CONVERSAO)"
             " VALUES (92, 'L1', 'LEITE CRU REFRIGERADO', '0401.20.10', 1.03)",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
             " NOTA_ENTRADA, SERIE, DATA_EMISSAO, DATA_ENTRADA) VALUES (900, 1, 5, 88, '1',"
             " TO_DATE('14/12/2026', 'DD/MM/YYYY'), TO_DATE('14/12/2026', 'DD/MM/YYYY'))",
             "INSERT INTO KORVA_COOP.RECEBIMENTO_LEITE (ID_RECEBIMENTO_LEITE, SEQUENCIAL_NOTA_ENTRADA, ID_PROPRIEDADE_RURAL)"
             " VALUES (90, 900, 91)",
             "INSERT INTO KORVA_COOP.ITEM_RECEBIMENTO (ID_ITEM_RECEBIMENTO, ID_RECEBIMENTO_LEITE, ID_LEITE,"
             " CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_PIS,"
             " SITUACAO_TRIBUTARIA_COFINS) VALUES (1, 90, 92, 1101, 100, 2.1, 216.3, '06', '06')"});
    const std::string b = bloco("EC", {900});
    // The quantity written is the converted one, in LT, and the NCM loses its dots.
    EXPECT_NE(b.find("\rI|L1| |LEITE CRU REFRIGERADO|04012010| | |1101|LT|103.0000|2.1000|216.30|"), std::string::npos)
        << b;
    // The receipt item has no ICMS situation, so the mode itself supplies N06 with 40. The PIS
    // situation 06 does come from the item.
    EXPECT_NE(b.find("\rN|\rN06|0|40|\rQ|\rQ04|06|\rR|"), std::string::npos) << b;
    EXPECT_NE(b.find("\rE|FORNECEDOR UM|777| |"), std::string::npos) << b;
    EXPECT_NE(b.find("\rE05|LINHA 7|SN| |INTERIOR|"), std::string::npos) << b;
    // The member's property CEP must be registered.
    executa({"UPDATE KORVA_COOP.PROPRIEDADE_RURAL SET CEP = '12345-000'"});
    // An unknown CEP removes the whole invoice from the result; it is not read with an empty city.
    EXPECT_TRUE(le("EC", {900}).empty());
}

TEST_F(ModosNFe, PartyPostalCodeDecidesWhichInvoicesAppear) {
    // CEP 12345-000 has no row in the CEP table. The same invoice is then read in both modes, so
    // the mode is the sole difference between the two results.
    executa({"INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE)"
             " VALUES (610, 9400, 1, 7)",
             "UPDATE KORVA_FIN.CLIENTE SET CEP = '12345-000'"});
    // "A" requires the customer's CEP; "F" does not.
    EXPECT_TRUE(le("A", {610}).empty());
    EXPECT_EQ(le("F", {610}).size(), 1u);
}

}  // namespace
}  // namespace edoc::txt
