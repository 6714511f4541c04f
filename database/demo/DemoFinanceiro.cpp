#include "database/demo/DemoFinanceiro.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "database/demo/DemoData.h"

namespace database {

namespace {

// The banks the payment modality offers a tab for, and 104 for the slips; all send the electronic
// payment file in the CNAB 240 layout.
struct Banco {
  int codigo;
  const char* nome;
  const char* ispb;
};
constexpr Banco kBancos[] = {
    {1, "BANCO DO BRASIL S.A.", "00000000"},  {33, "BANCO SANTANDER (BRASIL) S.A.", "90400888"},
    {41, "BANRISUL", "92702067"},              {104, "CAIXA ECONOMICA FEDERAL", "00360305"},
    {237, "BANCO BRADESCO S.A.", "60746948"},  {341, "ITAU UNIBANCO S.A.", "60701190"},
    {356, "BANCO REAL S.A.", "33066408"},      {399, "HSBC BANK BRASIL S.A.", "01701201"},
    {409, "UNIBANCO", "33700394"},             {422, "BANCO SAFRA S.A.", "58160789"},
    {637, "BANCO SOFISA S.A.", "60889128"},    {745, "BANCO CITIBANK S.A.", "33479023"},
    {756, "BANCOOB - SICOOB", "02038232"},
};

// A field of a bar-code layout: the modality column that receives the piece, where it lies and how long.
struct Campo {
  const char* coluna;
  const char* descricao;
  int posicao, tamanho;
};

// The FEBRABAN bank slip: 44-digit bar code (bank, currency, check digit, due factor, value, free field)
// and 47-digit typeable line (the free field in three blocks, each with its own check digit).
const std::vector<Campo> kBoletoCodigoBarra = {{"CODIGO_BANCO", "Banco", 1, 3},
                                               {"MOEDA", "Moeda", 4, 1},
                                               {"DIGITO_CODIGO_BARRA", "Dígito Verificador", 5, 1},
                                               {"FATOR_VENCIMENTO", "Fator de Vencimento", 6, 4},
                                               {"VALOR_DOCUMENTO", "Valor do Documento", 10, 10},
                                               {"CAMPO_LIVRE", "Campo Livre", 20, 25}};
const std::vector<Campo> kBoletoLinhaDigitavel = {{"CODIGO_BANCO", "Banco", 1, 3},
                                                  {"MOEDA", "Moeda", 4, 1},
                                                  {"CAMPO_LIVRE", "Campo Livre", 5, 5},
                                                  {"CAMPO_LIVRE", "Campo Livre", 11, 10},
                                                  {"CAMPO_LIVRE", "Campo Livre", 22, 10},
                                                  {"DIGITO_CODIGO_BARRA", "Dígito Verificador", 33, 1},
                                                  {"FATOR_VENCIMENTO", "Fator de Vencimento", 34, 4},
                                                  {"VALOR_DOCUMENTO", "Valor do Documento", 38, 10}};
// A utility bill or tax (collection code, 44 digits): the value at 5-15 and the rest as the free field.
const std::vector<Campo> kContaCodigoBarra = {{"VALOR_DOCUMENTO", "Valor do Documento", 5, 11},
                                              {"CAMPO_LIVRE", "Campo Livre", 20, 25}};

void layout(db::Session& s, long long tipo, int banco, int kind, const std::vector<Campo>& campos) {
  int ordem = 0;
  for (const Campo& c : campos)
    s.execute("INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM,"
              " DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) VALUES (KORVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, :T, :B, :O, :D,"
              " :N, :P, :L, :K)",
              {{"T", tipo}, {"B", banco}, {"O", ++ordem}, {"D", c.descricao}, {"N", c.coluna}, {"P", c.posicao},
               {"L", c.tamanho}, {"K", kind}});
}

long long tipoCodBar(db::Session& s, int banco, const char* descricao, int padrao) {
  const long long id = s.scalar("SELECT KORVA_FIN.SQ_TIPO_CODBAR.NEXTVAL FROM DUAL").asInt();
  s.execute("INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)"
            " VALUES (:I, :B, :D, :P)",
            {{"I", id}, {"B", banco}, {"D", descricao}, {"P", padrao}});
  return id;
}

void bancos(db::Session& s) {
  for (const Banco& b : kBancos) {
    s.execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, REMESSA_PAGAMENTO_ELETRONICO, RETORNO_PAGAMENTO_ELETRONICO,"
              " LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, NUMERO_INICIAL_REMESSA_PAGFOR, CODIGO_ISPB,"
              " TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (:C, :N, :R, :T, 'CNAB 240', '089', 1, :I, 'C', 0)",
              {{"C", b.codigo},
               {"N", b.nome},
               {"R", "PAGFOR" + std::to_string(b.codigo) + ".REM"},
               {"T", "PAGFOR" + std::to_string(b.codigo) + ".RET"},
               {"I", b.ispb}});
    const long long boleto = tipoCodBar(s, b.codigo, "BOLETO DE COBRANCA (FEBRABAN)", 1);
    layout(s, boleto, b.codigo, 0, kBoletoCodigoBarra);
    layout(s, boleto, b.codigo, 1, kBoletoLinhaDigitavel);
    const long long conta = tipoCodBar(s, b.codigo, "CONTAS DE CONSUMO E TRIBUTOS", 0);
    layout(s, conta, b.codigo, 0, kContaCodigoBarra);
  }
  // The payment forms, DOC and TED purposes of the banks whose lists come from the database.
  struct Forma {
    int banco;
    const char *codigo, *descricao;
  };
  constexpr Forma kFormas[] = {
      {41, "01", "Crédito em Conta Corrente"}, {41, "03", "DOC"}, {41, "41", "TED Outra Titularidade"},
      {41, "45", "Transferências via PIX"}, {41, "30", "Liquidação de Títulos Banrisul"},
      {41, "31", "Liquidação de Títulos Outros Bancos"}, {41, "11", "Contas e Tributos com Código de Barras"},
      {422, "CC", "Crédito em Conta"}, {422, "DOC", "DOC"}, {422, "TED", "TED"}, {422, "CAB", "Cobrança Safra"},
      {422, "COB", "Cobrança Outros Bancos"}, {637, "01", "Crédito em Conta Corrente"}, {637, "03", "DOC"},
      {637, "30", "Liquidação de Títulos Sofisa"}, {637, "31", "Liquidação de Títulos Outros Bancos"},
      {637, "11", "Contas e Tributos com Código de Barras"}, {637, "45", "PIX Transferência"},
      {756, "01", "Crédito em Conta Corrente"}, {756, "03", "DOC"}, {756, "30", "Liquidação de Títulos Sicoob"},
      {756, "31", "Liquidação de Títulos Outros Bancos"}, {756, "11", "Contas e Tributos com Código de Barras"}};
  for (const Forma& f : kFormas)
    s.execute("INSERT INTO KORVA_FIN.V_DESCRICAO_MODALIDADE_PAGTO (MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE,"
              " CODIGO_BANCO, TIPO, EVIAR_OBSERVACAO) VALUES (:M, :D, :B, 'P', 0)",
              {{"M", f.codigo}, {"D", f.descricao}, {"B", f.banco}});
  for (int banco : {41, 422, 637, 756}) {
    s.execute("INSERT INTO KORVA_FIN.V_FINALIDADE_DOC_PAGTO (FINALIDADE_DOC, DESCRICAO_FINALIDADE_DOC, CODIGO_BANCO)"
              " VALUES ('20', 'Pagamento de Fornecedores', :B), ('3', 'Pagamento de Títulos', :B)",
              {{"B", banco}});
    s.execute("INSERT INTO KORVA_FIN.V_COMP_TIPO_SERVICO_PAGTO (COMP_TIPO_SERVICO, DESCRICAO_COMP_TIPO_SERVICO,"
              " CODIGO_BANCO) VALUES ('01', 'Crédito em Conta', :B)",
              {{"B", banco}});
    s.execute("INSERT INTO KORVA_FIN.V_FINALIDADE_TED_PAGTO (FINALIDADE_TED, DESCRICAO_FINALIDADE_TED, CODIGO_BANCO)"
              " VALUES ('5', 'Pagamento a Fornecedores', :B)",
              {{"B", banco}});
  }
  // The suppliers' accounts, which a new modality takes as the favoured party's.
  s.execute("UPDATE KORVA_MAT.FORNECEDOR SET CODIGO_BANCO = 341, CODIGO_AGENCIA = '1500', DIGITO_AGENCIA = '0',"
            " CONTA_CORRENTE_FORNECEDOR = '45678', DIGITO_CONTA_CORRENTE = '9', TIPO_PESSOA = 'J', TIPO_CONTA = '1'"
            " WHERE CODIGO_FORNECEDOR IN (101, 102, 103, 104, 105)");
  // The company's bank histories a statement text is mapped onto: one of a credit species, one of a
  // debit species.
  s.execute("INSERT INTO KORVA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO)"
            " VALUES (1, 'CREDITOS BANCARIOS', 'C'), (2, 'DEBITOS BANCARIOS', 'D')");
  s.execute("INSERT INTO KORVA_FIN.HISTORICO_BANCARIO (CODIGO_HISTORICO_BANCARIO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO)"
            " VALUES (101, 'DEPOSITO EM CONTA', 1), (201, 'TARIFA BANCARIA', 2)");
}

// The demo user's rights: insert, change and delete everywhere, every payable title visible (not only
// the ones the user created).
void direitos(db::Session& s) {
  s.execute("INSERT INTO KORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE)"
            " SELECT USER, 0, 0, 0 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA.DIREITO_USUARIO WHERE USUARIO = USER)");
  s.execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR,"
            " ALTERAR_DISTRIBUICAO, PERMITE_EXCLUIR_DISTRIB_FIN, PERMITE_EXCLUIR_OCORRENCIA, MODO_EMISSAO_DOCUMENTO_EDOC)"
            " SELECT 1, 'USUARIO DE DEMONSTRACAO', USER, 1, 1, 1, 1, 'V' FROM DUAL");
  // The occurrence catalogue of payable titles: an entry without complement, a dated one, and one that
  // renumbers the title with its complement.
  s.execute("INSERT INTO KORVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
            " ATUALIZA_TITULO, COMPLEMENTO) VALUES (1, 'ENVIADO PARA PROTESTO', NULL, NULL, 0, 0),"
            " (2, 'PRORROGACAO DE VENCIMENTO COMBINADA', 'D', NULL, 0, 1),"
            " (3, 'ALTERACAO DO NUMERO DO TITULO', 'C', 'U', 1, 1)");
  // The titles the demo rows carry are the user's, of the company and in reais, as the screens make them,
  // with the origin of an incoming invoice.
  s.execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_EMPRESA_LOCAL = NVL(CODIGO_EMPRESA_LOCAL, CODIGO_EMPRESA),"
            " CODIGO_INDICE = NVL(CODIGO_INDICE, 1), USUARIO_CRIACAO = NVL(USUARIO_CRIACAO, USER),"
            " DATA_VENCIMENTO_ORIGINAL = NVL(DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO), ORIGEM = NVL(ORIGEM, 'M'),"
            " CODIGO_FORNECEDOR = NVL(CODIGO_FORNECEDOR, (SELECT N.CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA N"
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = KORVA_FIN.TITULO_PAGAR.SEQUENCIAL_NOTA_ENTRADA)),"
            " DATA_EMISSAO = NVL(DATA_EMISSAO, (SELECT N.DATA_EMISSAO FROM KORVA_MAT.NOTA_ENTRADA N"
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = KORVA_FIN.TITULO_PAGAR.SEQUENCIAL_NOTA_ENTRADA))");
}

// What a payable title's cost row needs: an expense item of an expense group, a cost object the item
// is booked to and the demo user may use; and the currencies' display mask, which the distributed and
// still-to-distribute totals take.
void custos(db::Session& s) {
  s.execute("INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS OPERACIONAIS', 'D')");
  s.execute("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
            " VALUES (3101, 'COMPRA DE GADO', 1, 1, 1)");
  s.execute("INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (10, 'ABATE', 1)");
  s.execute("INSERT INTO KORVA_GER.EMPENHO_CONTA (CODIGO_EMPRESA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (1, 3101, 10)");
  s.execute("INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_FUNCIONARIO, CODIGO_OBJETO_CUSTO) VALUES (1, 10)");
  s.execute("UPDATE KORVA_FIN.INDICE SET MASCARA = ',0.00' WHERE MASCARA IS NULL");
  // A raw-material purchase (cattle) books its other taxes, the rural contribution among them, to the
  // accounts: its invoices carry the taxes tab with the group of other taxes.
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
}

// A sale of the company to the market 501 with its NF-e still in typing and two receivable titles in
// the company's collection account at Itaú (agency 0057, account 12345-7, wallet 109, nosso número 1 to
// 99999999). At Itaú the beneficiary's code is the account, and the account's digit is the one the bank
// computes from agency and account (modulo 10 of 0057 12345), the digit its bar code carries:
// sending the NF-e through the document manager, or its "Documentos", makes their slips.
void recebiveis(db::Session& s, double today) {
  s.execute("UPDATE KORVA_FIS.EMPRESA SET INSCRICAO_ESTADUAL = '123.456.789.110', ENDERECO = 'RODOVIA BR 153',"
            " NUMERO = '1000', BAIRRO = 'DISTRITO INDUSTRIAL', CEP = '01001000', TELEFONE = '(11) 3281-0000',"
            " EMAIL_FINANCEIRO = 'financeiro@zarvento.example' WHERE CODIGO_EMPRESA = :E",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_VEN.PARAMETROS SET DESCONTO_ABATIMENTO_BOLETO = 1 WHERE CODIGO_EMPRESA = :E", {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_FIN.PARAMETROS SET IMPRIME_COMPROVANTE_ENTREGA = 0 WHERE CODIGO_EMPRESA = :E", {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = 20, LOCAL_PAGAMENTO ="
            " 'PAGAVEL EM QUALQUER BANCO ATE O VENCIMENTO' WHERE CODIGO_BANCO = 341");
  s.execute("INSERT INTO KORVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)"
            " VALUES (10, 341, '0057', '1', 'CENTRO')");
  s.execute("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA,"
            " NUMERO_CONTA, DIGITO, NOME, NUMERO_BOLETO, NOSSO_NUMERO_INI, NOSSO_NUMERO_FIM, CODIGO_CEDENTE,"
            " DIGITO_CEDENTE, ACEITE_COBRANCA, TIPO_REMESSA) VALUES (20, 10, :E, '12345', '7', 'COBRANCA ITAU', 0, 1,"
            " 99999999, '12345', '7', 'N', 'SM')",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_FIN.CARTEIRA (CODIGO_CARTEIRA, DESCRICAO, ESPECIE_BOLETO, DIAS_PROTESTO)"
            " VALUES ('109', 'CARTEIRA 109 - DIRETA', 'DM', 0)");
  s.execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_CARTEIRA, MULTA,"
            " PERCENTUAL_MORA_DIARIA) VALUES (30, 'BOLETO BANCARIO', 'CO', '109', 2, 3.3)");
  // The slips of this account and kind are homologated, as an installation does once with the bank.
  s.execute("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, HOMOLOGADO, DATA_CHAVE_BOLETO,"
            " USUARIO_CHAVE_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 1, :D, USER, 30, 20)",
            {{"D", db::Value::dateTime(today - 60)}});
  s.execute("UPDATE KORVA_FIN.CLIENTE SET TIPO_PESSOA = 'J', INSCRICAO_ESTADUAL = '987.654.321.000',"
            " ENDERECO = 'RUA DAS FLORES, 10', BAIRRO = 'CENTRO', CEP = '01001-000', CIDADE = 'SAO PAULO'"
            " WHERE CODIGO_CLIENTE = 501");

  const long long nota = 88001, idNota = 9201;
  const double emissao = today - 1, total = 4870.50;
  const std::string chave = [&] {
    // 35 (SP), year and month, the company's CNPJ, model 55, series 1, the number, form 1, the code.
    const db::Value aamm = s.scalar("SELECT TO_CHAR(:D, 'YYMM') FROM DUAL", {{"D", db::Value::dateTime(emissao)}});
    std::string k = "35" + aamm.asString() + "11222333000181" + "55" + "001" + "0000" + std::to_string(nota) + "1" +
                    "0000" + std::to_string(nota % 10000);
    int soma = 0, peso = 2;
    for (auto it = k.rbegin(); it != k.rend(); ++it) {
      soma += (*it - '0') * peso;
      peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return k + std::to_string(resto < 2 ? 0 : 11 - resto);
  }();
  s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
            " TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ESPECIE, VALOR_TOTAL, DATA_EMISSAO, DATA_CRIACAO, USUARIO_CRIACAO,"
            " ORIGEM, CHAVE_ACESSO, ID_MODELO_DOCUMENTO_EFD) VALUES (:I, :E, 0, 'D', 1, 1, :N, 1, 'NFE', :T, :EMI, :EMI,"
            " USER, 'NS', :K, 55)",
            {{"I", idNota}, {"E", kDemoCompany}, {"N", nota}, {"T", total}, {"EMI", db::Value::dateTime(emissao)}, {"K", chave}});
  s.execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR, CODIGO_EMPRESA, CHAVE_ACESSO,"
            " TIPO_DOCUMENTO, FINALIDADE_EMISSAO, CODIGO_UF, SENHA_CHAVE_ACESSO, NATUREZA_OPERACAO, FORMA_PAGAMENTO,"
            " MODELO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO, FORMA_EMISSAO, EMITENTE_DOCUMENTO, EMITENTE_NOME, EMITENTE_UF,"
            " EMITENTE_MUNICIPIO, EMITENTE_IE) VALUES (:I, '11222333000181', 1, :E, :K, 1, 1, '35', :C,"
            " 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 1, '55', 1, :N, 1, '11222333000181', 'ZARVENTO ALIMENTOS S/A',"
            " 'SP', 'SAO PAULO', '123456789110')",
            {{"I", idNota}, {"E", kDemoCompany}, {"K", chave}, {"C", "0000" + std::to_string(nota % 10000)}, {"N", nota}});
  s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, DATA_SAIDA, SITUACAO, CODIGO_CLIENTE,"
            " CODIGO_EMPRESA, SERIE, ESPECIE, DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO, CHAVE_ACESSO_NFE, ID_NOTA_FISCAL,"
            " VALOR_TOTAL, TOTAL_PRODUTOS, ID_ESPECIE_COBRANCA) VALUES (500, :N, :EMI, 'I', 501, :E, '1', 'NFE', :EMI,"
            " 5101, :K, :I, :T, :T, 30)",
            {{"N", nota}, {"EMI", db::Value::dateTime(emissao)}, {"E", kDemoCompany}, {"K", chave}, {"I", idNota}, {"T", total}});
  for (int parcela = 1; parcela <= 2; ++parcela) {
    const double valor = parcela == 1 ? 2435.25 : total - 2435.25;
    const double vencimento = today + 30 * parcela;
    s.execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,"
              " CODIGO_CLIENTE, NUMERO_TITULO, VALOR, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, MULTA,"
              " MORA_DIARIA, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE)"
              " VALUES (:S, :E, :E, 501, :NUM, :V, :EMI, :VEN, :VEN, 2, 0.5, 30, 341, 20, 1)",
              {{"S", 100 + parcela},
               {"E", kDemoCompany},
               {"NUM", std::to_string(nota) + "/" + std::to_string(parcela)},
               {"V", valor},
               {"EMI", db::Value::dateTime(emissao)},
               {"VEN", db::Value::dateTime(vencimento)}});
    s.execute("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
              " VALUES (:T, 500)",
              {{"T", 100 + parcela}});
  }
}

// The company's own entry NF-e of the demo invoices, as the document manager and the TX2 text read
// them: their company, key, number and series.
void notasProprias(db::Session& s) {
  s.execute("UPDATE KORVA_NFE.VW_NFE2 SET (CODIGO_EMPRESA, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE, TIPO_DOCUMENTO,"
            " MODELO_DOCUMENTO, FORMA_EMISSAO, CODIGO_UF) = (SELECT N.CODIGO_EMPRESA, N.CHAVE_ACESSO, N.NUMERO_DOCUMENTO,"
            " N.SERIE, N.TIPO_DOCUMENTO, '55', N.FORMA_EMISSAO, '35' FROM KORVA_NFE.NOTA_FISCAL N"
            " WHERE N.ID_NOTA_FISCAL = KORVA_NFE.VW_NFE2.ID_NOTA_FISCAL) WHERE CODIGO_EMPRESA IS NULL");
  // Their items, as the item view gives them to the text: the entry invoice's own.
  const db::ResultSet notas = s.query("SELECT ID_NOTA_FISCAL FROM KORVA_NFE.NOTA_FISCAL WHERE ORIGEM = 'NE'");
  for (const auto& r : notas.rows)
    s.execute("INSERT INTO KORVA_NFE.VW_ITEM_NFE2 (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_ITEM, EAN,"
              " DESCRICAO, CFOP, UNIDADE_COMERCIAL, QUANTIDADE_COMERCIAL, VALOR_UNITARIO_COMERCIAL, UNIDADE, QUANTIDADE,"
              " VALOR_UNITARIO, VALOR_TOTAL, TAG_ICMS, MODALIDADE_BC, VALOR_BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS,"
              " TAG_IPI, CST_IPI, ENQUADRAMENTO_IPI, CST_PIS, VALOR_BASE_PIS, ALIQUOTA_PIS, VALOR_PIS, CST_COFINS,"
              " VALOR_BASE_COFINS, ALIQUOTA_COFINS, VALOR_COFINS)"
              " SELECT I.SEQUENCIAL_ITEM_ENTRADA, :ID, 1, TO_CHAR(I.CODIGO_MATERIAL), 'SEM GTIN', M.NOME,"
              " I.CODIGO_NATUREZA_OPERACAO, I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_UND, I.VALOR_UNITARIO_ITEM,"
              " I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE_UND, I.VALOR_UNITARIO_ITEM, I.VALOR_MERCADORIA,"
              " I.CODIGO_SITUACAO_TRIBUTARIA, 3, 0, 0, 0, '04', '53', '999', '98', 0, 0, 0, '98', 0, 0, 0"
              " FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M, KORVA_MAT.NOTA_ENTRADA N"
              " WHERE N.ID_NOTA_FISCAL = :ID AND I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
              " AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
              {{"ID", r[0]}});
}

// Two advances paid to suppliers before they delivered. The 5.000,00 to the supplier 104 (AGROPECUARIA
// VALE VERDE), booked to the cattle purchases, is used up: 3.000,00 compensated on the due dates of its
// closed invoice 1306, 2.000,00 paid the rest of that invoice's own title. The 2.000,00 to the cattle
// farm 601 is still whole: adding a title to the farm's invoice 7701 offers it to compensate.
void adiantamentos(db::Session& s, double today) {
  const db::Value nota = s.scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 1306"
                                  " AND CODIGO_EMPRESA = :E",
                                  {{"E", kDemoCompany}});
  const double total = 22222.08, compensado = 3000, pagoComAdiantamento = 2000;
  const auto titulo = [&](int chave, int fornecedor, const char* numero, const char* origem, double valor, double emissao,
                          double baixa, const db::Value& daNota) {
    s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,"
              " CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, VALOR_PAGO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL,"
              " DATA_BAIXA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, SITUACAO_APROVACAO, USUARIO_CRIACAO, MULTA,"
              " MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, SEQUENCIAL_NOTA_ENTRADA)"
              " VALUES (:S, :E, :E, :F, :N, :V, :V, :EMI, :B, :B, :B, 902, :O, 1, 'A', USER, 0, 0, 0, 0, 0, 0, 0, 0, :NOTA)",
              {{"S", chave}, {"E", kDemoCompany}, {"F", fornecedor}, {"N", numero}, {"V", valor}, {"O", origem}, {"NOTA", daNota},
               {"EMI", db::Value::dateTime(today - emissao)}, {"B", db::Value::dateTime(today - baixa)}});
    s.execute("INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO,"
              " CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :S, 3101, 10, :V, 'M')",
              {{"S", chave}, {"V", valor}});
  };
  titulo(9101, 104, "AD-9101", "A", compensado + pagoComAdiantamento, 28, 25, db::Value());
  titulo(9102, 104, "1306/1", "M", total - compensado, 20, 10, nota);
  titulo(9103, 601, "AD-9103", "A", 2000, 35, 33, db::Value());
  s.execute("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR,"
            " VALOR, VALOR_PAGO) VALUES (:N, 9101, 104, :V, :V)",
            {{"N", nota}, {"V", compensado}});
  s.execute("INSERT INTO KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO,"
            " CODIGO_FORNECEDOR, VALOR_PAGO) VALUES (9102, 9101, 104, :V)",
            {{"V", pagoComAdiantamento}});
  s.execute("INSERT INTO KORVA_FIN.COMPENSACAO_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, VALOR_COMPENSADO) VALUES (9101, :V)",
            {{"V", pagoComAdiantamento}});
}

}  // namespace

void loadDemoFinance(db::Session& session, double today) {
  bancos(session);
  direitos(session);
  custos(session);
  adiantamentos(session, std::floor(today));
  recebiveis(session, std::floor(today));
  notasProprias(session);
}

}  // namespace database
