/*
 * Seeds the database with one complete note, ID 11 of company 1, and lets a test hang further rows
 * on it. The constructor writes the company, its parameters, the recipient and the note; the other
 * methods then insert or update through the same scenario session. Most of them have the note's ID
 * fixed in their SQL, so an instance serves a single note. Call item before di, which updates the
 * row that item inserted, and call set after the rows it should change exist.
 */
#include "tests/edoc/tx2/NotaTX2.h"

namespace edoctest {

NotaTX2::NotaTX2(CenarioEdoc& cenario) : c(cenario) {
    db::Session& s = c.s();
    s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE, REGIME_TRIBUTARIO, TIPO_PESSOA,"
              " CODIGO_MUNICIPIO) VALUES (1, 'FRIGORIFICO MODELO', '12.345.678/0001-90', 'SP', 'BIRIGUI', 3, 'J', 3506508)");
    s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML, VERSAO_PROCESSO, IDENTIFICACAO_AMBIENTE_NFE,"
              " ENVIA_HASH_RESP_TECNICO, ID_CSRT_RESP_TECNICO, CNPJ_RESP_TECNICO, CONTATO_RESP_TECNICO, EMAIL_RESP_TECNICO,"
              " FONE_RESP_TECNICO) VALUES (1, '4.00', 'ZARVENTO 4.0', 1, 0, '01', '98765432000110', 'SUPORTE',"
              " 'suporte@zarvento.com.br', '1832220000')");
    s.execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, NAO_ENVIAR_TRANSP_OP_INTERMUN, TIPO_PESSOA)"
              " VALUES (1, 1, 0, 'J')");
    s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, UF) VALUES (7, 'CLIENTE SETE', 'SP')");
    // Number 123, series 1, recipient 7 and the key are written here and again in the VW_NFE2 row
    // below, each by its own insert, so a change to one has to be repeated in the other.
    s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
              " CHAVE_ACESSO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE_DEST, NOME_DEST)"
              " VALUES (11, 1, 0, 'D', 1, :K, 1, 123, 1, 7, 'CLIENTE SETE')",
              {{"K", kChave}});
    // The totals fit exactly two rows from item: 2 x 750 = 1500 for products, 2 x 500 = 1000 for
    // the ICMS base, 2 x 60 = 120 for ICMS and 2 x 150.25 = 300.5 for total taxes. With another
    // number of items they no longer add up. The complementary information holds a real CR LF, so
    // it reaches the reader as two lines.
    s.execute(
        "INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR, CODIGO_EMPRESA, CHAVE_ACESSO,"
        " TIPO_DOCUMENTO, FINALIDADE_EMISSAO, CODIGO_UF, SENHA_CHAVE_ACESSO, NATUREZA_OPERACAO, FORMA_PAGAMENTO,"
        " MODELO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO, DATA_HORA_EMISSAO, DATA_HORA_SAIDA, CODIGO_MUNICIPIO_FG,"
        " FORMA_EMISSAO, DIGITO_CHAVE_ACESSO, EMITENTE_DOCUMENTO, EMITENTE_NOME, EMITENTE_FANTASIA,"
        " EMITENTE_LOGRADOURO, EMITENTE_NUMERO, EMITENTE_BAIRRO, EMITENTE_CODIGO_MUNICIPIO, EMITENTE_MUNICIPIO,"
        " EMITENTE_UF, EMITENTE_CEP, EMITENTE_CODIGO_PAIS, EMITENTE_PAIS, EMITENTE_FONE, EMITENTE_IE,"
        " ID_ENTIDADE_DEST, DEST_DOCUMENTO, DEST_NOME, DEST_INDICADOR_IE, DEST_LOGRADOURO, DEST_NUMERO, DEST_BAIRRO,"
        " DEST_CODIGO_MUNICIPIO, DEST_MUNICIPIO, DEST_UF, DEST_CEP, DEST_CODIGO_PAIS, DEST_PAIS, DEST_FONE, DEST_IE,"
        " VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_FRETE, VALOR_TOTAL, VALOR_TOTAL_TRIBUTOS,"
        " MODALIDADE_FRETE, QUANTIDADE_VOLUMES, ESPECIE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, INFORMACOES_COMPLEMENTARES)"
        " VALUES (11, '12345678000190', 1, 1, :K, 1, 4, '35', '10000001', 'DEVOLUCAO DE VENDA', 0, '55', 1, 123,"
        " '2024-03-05T10:00:00-03:00', '2024-03-05T10:00:00-03:00', 3506508, 1, 0, '12345678000190',"
        " 'FRIGORIFICO MODELO LTDA', 'MODELO', 'RODOVIA SP 300', 'KM 10', 'ZONA RURAL', 3506508, 'BIRIGUI', 'SP',"
        " '16200000', 1058, 'BRASIL', '1836420000', '214000000111', 7, '98765432000155', 'CLIENTE SETE LTDA', 1,"
        " 'RUA DAS FLORES', '100', 'CENTRO', 3550308, 'SAO PAULO', 'SP', '01001000', 1058, 'BRASIL', '1130000000',"
        " '110000000119', 1000, 120, 1500, 0, 1500, 300.5, 9, 10, 'CAIXA', 950.5, 1000.25,"
        " 'Devolucao da\r\nnota 1000')",
        {{"K", kChave}});
}

// Inserts the item twice under the same ID, in ITEM_NOTA and in VW_ITEM_NFE2, with tagIcms in
// both. The extra arguments are pasted into the SQL as they stand, so each must start with a
// comma, list as many values as columns and quote its own text.
void NotaTX2::item(int id, int numero, const std::string& tagIcms, const std::string& extraColunas,
                   const std::string& extraValores) {
    c.s().execute("INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CST_ICMS) VALUES (:I, 11, :T)",
                  {{"I", id}, {"T", tagIcms}});
    // The amounts agree with each other: 100 x 7.5 = 750, 12% of 500 = 60, 1.65% of 750 = 12.375,
    // rounded to 12.38, and 7.6% of 750 = 57. The item number also builds the code and
    // description, so number 2 gives 'P2' and 'CARNE BOVINA 2'.
    c.s().execute(
        "INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, CODIGO_ITEM,"
        " EAN, DESCRICAO, NCM, CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, TAG_ICMS, MODALIDADE_BC,"
        " VALOR_BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, CST_IPI, ENQUADRAMENTO_IPI, CST_PIS, VALOR_BASE_PIS,"
        " ALIQUOTA_PIS, VALOR_PIS, CST_COFINS, VALOR_BASE_COFINS, ALIQUOTA_COFINS, VALOR_COFINS,"
        " VALOR_TOTAL_TRIBUTOS" + extraColunas +
            ") VALUES (:I, 11, :N, 500, 'P' || :N, '7891234567895', 'CARNE BOVINA ' || :N, '02013000', 5202, 'KG',"
            " 100, 7.5, 750, :T, 3, 500, 12, 60, '53', '999', '01', 750, 1.65, 12.38, '01', 750, 7.6, 57,"
            " 150.25" + extraValores + ")",
        {{"I", id}, {"N", numero}, {"T", tagIcms}});
}

// Fills the import columns of an existing ITEM_NOTA row. If item has not yet inserted idItem, the
// update matches no row and changes nothing. Only the number varies; the dates are fixed at 1 and
// 3 February 2024.
void NotaTX2::di(int idItem, const std::string& numero) {
    c.s().execute("UPDATE KORVA_NFE.ITEM_NOTA SET NUMERO_DI = :N, DATA_DI = TO_DATE('01/02/2024', 'DD/MM/YYYY'),"
                  " LOCAL_DESEMBARACO = 'SANTOS', UF_DESEMBARACO = 'SP',"
                  " DATA_DESEMBARACO = TO_DATE('03/02/2024', 'DD/MM/YYYY'), VIA_TRANSPORTE = 1, VALOR_AFRMM = 25,"
                  " TIPO_INTERMEDIO = 1, CODIGO_EXPORTADOR = 'EXP01' WHERE ID_ITEM_NOTA = :I",
                  {{"N", numero}, {"I", idItem}});
}

// The id is the row's own key, while idItem ties it to the item. The manufacturer code follows the
// addition number: 3 gives 'FAB3'.
void NotaTX2::adicao(int id, int idItem, int numero, double desconto) {
    c.s().execute("INSERT INTO KORVA_NFE.ITEM_NOTA_ADICAO (ID_ITEM_NOTA_ADICAO, ID_ITEM_NOTA, NUMERO_ADICAO,"
                  " CODIGO_FABRICANTE, VALOR_DESCONTO) VALUES (:I, :T, :N, 'FAB' || :N, :D)",
                  {{"I", id}, {"T", idItem}, {"N", numero}, {"D", desconto}});
}

// Adds one referenced model 55 document to note 11; chave is that document's key, not the note's
// own.
void NotaTX2::devolucao(int id, const std::string& chave) {
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL_DEVOLUCAO, ID_NOTA_FISCAL, MODELO,"
                  " CHAVE_ACESSO) VALUES (:I, 11, '55', :K)",
                  {{"I", id}, {"K", chave}});
}

// Each call repeats the invoice data, number 123 and 1500 net, and varies only the row ID and the
// instalment's number, due date and value. Nothing here checks the sum, so the caller picks values
// that fit, such as two of 750. The due date is text in DD/MM/YYYY form.
void NotaTX2::duplicata(int id, int numero, const std::string& vencimento, double valor) {
    c.s().execute("INSERT INTO KORVA_NFE.VW_FATURA2 (ID_FATURA, ID_NOTA_FISCAL, NUMERO_FATURA, VALOR_ORIGINAL,"
                  " VALOR_DESCONTO, VALOR_LIQUIDO, NUMERO_DUPLICATA, DATA_VENCIMENTO, VALOR_DUPLICATA, DATA_EMISSAO)"
                  " VALUES (:I, 11, '123', 1500, 0, 1500, :N, TO_DATE(:V, 'DD/MM/YYYY'), :D,"
                  " TO_DATE('05/03/2024', 'DD/MM/YYYY'))",
                  {{"I", id}, {"N", numero}, {"V", vencimento}, {"D", valor}});
}

// Takes no arguments because the row carries only the note's ID and fixed values; a second call
// would insert the same values again.
void NotaTX2::exportacao() {
    c.s().execute("INSERT INTO KORVA_NFE.VW_COMERCIO_EXTERIOR2 (ID_NOTA_FISCAL, ORIGEM, SUB_OPERACAO, NATUREZA,"
                  " UF_EMBARQUE, LOCAL_EMBARQUE) VALUES (11, 'A', 'EXP', '7101', 'SP', 'PORTO DE SANTOS')");
}

// The address belongs to an entity, not to the note: pass 7 to reach the recipient seeded by the
// constructor.
void NotaTX2::email(int id, int entidade, const std::string& endereco, const std::string& tipo) {
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                  " VALUES (:I, :E, :M, :T)",
                  {{"I", id}, {"E", entidade}, {"M", endereco}, {"T", tipo}});
}

// There is no WHERE, so every row of the table changes: "VALOR_PIS = 0" on VW_ITEM_NFE2 after two
// items alters both, and an item added later keeps its 12.38. Both arguments are pasted in as SQL,
// so text values need their own quotes, and a condition can be added at the end of atribuicoes.
void NotaTX2::set(const std::string& tabela, const std::string& atribuicoes) {
    c.s().execute("UPDATE " + tabela + " SET " + atribuicoes);
}

}  // namespace edoctest
