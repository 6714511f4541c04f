/*
 * Fills the test database with one complete CT-e, number 12 of company 1, and lets a test add to
 * it or change it. The constructor must come first, since the other methods build on its rows:
 * outro() copies the view row of CT-e 12, and most helpers attach their rows to that id. V_CTE is
 * written to directly, apart from CTE, so a value held in both has to be kept equal by hand.
 * Everything goes through the session of the scenario passed in.
 */
#include "tests/edoc/cte/CTeTX2.h"

namespace edoctest {

namespace {
// The view row's columns and values of CT-e 12, in one list so that outro() copies them whole.
constexpr const char* kColunasView =
    "ID_CTE, CODIGO_EMPRESA, CHAVE_ACESSO, VERSAO_MODAL, CODIGO_UF, CODIGO_NUMERICO, CFOP, NATUREZA_OPERACAO,"
    " FORMA_PAGAMENTO, MODELO, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO_FORMATADA, FUSO_HORARIO, TIPO_IMPRESSAO,"
    " FORMA_EMISSAO, DIGITO_VERIFICADOR, TIPO_AMBIENTE, TIPO_CTE, PROCESSO_EMISSAO, VERSAO_PROCESSO,"
    " ENVIO_CODIGO_MUNICIPIO, ENVIO_MUNICIPIO, ENVIO_UF, MODAL, TIPO_SERVICO, INICIO_CODIGO_MUNICIPIO,"
    " INICIO_MUNICIPIO, INICIO_UF, FIM_CODIGO_MUNICIPIO, FIM_MUNICIPIO, FIM_UF, RETIRA, TOMADOR_PAPEL,"
    " TOMADOR_ID_ENTIDADE, REGIME_TRIBUTARIO, EMITENTE_CNPJ, EMITENTE_IE, EMITENTE_NOME, EMITENTE_FANTASIA,"
    " EMITENTE_LOGRADOURO, EMITENTE_NUMERO, EMITENTE_BAIRRO, EMITENTE_CODIGO_MUNICIPIO, EMITENTE_MUNICIPIO,"
    " EMITENTE_CEP, EMITENTE_UF, EMITENTE_FONE, REMETENTE_NAO_CONTRIBUINTE, REMETENTE_CNPJ, REMETENTE_IE,"
    " REMETENTE_NOME, REMETENTE_FONE, REMETENTE_LOGRADOURO, REMETENTE_NUMERO, REMETENTE_BAIRRO,"
    " REMETENTE_CODIGO_MUNICIPIO, REMETENTE_MUNICIPIO, REMETENTE_CEP, REMETENTE_UF, REMETENTE_CODIGO_PAIS,"
    " REMETENTE_PAIS, REMETENTE_EMAIL, DESTINATARIO_CNPJ, DESTINATARIO_IE, DESTINATARIO_NOME,"
    " DESTINATARIO_LOGRADOURO, DESTINATARIO_NUMERO, DESTINATARIO_BAIRRO, DESTINATARIO_CODIGO_MUNICIPIO,"
    " DESTINATARIO_MUNICIPIO, DESTINATARIO_CEP, DESTINATARIO_UF, DESTINATARIO_CODIGO_PAIS, DESTINATARIO_PAIS,"
    " VALOR_PRESTACAO_SERVICO_TOTAL, VALOR_RECEBER, ICMS_CST, ICMS_SIMPLES_NACIONAL, ICMS_BASE, ICMS_ALIQUOTA,"
    " ICMS_VALOR, VALOR_CARGA, PRODUTO_PREDOMINANTE, RNTRC, MOTORISTA_NOME, MOTORISTA_CPF";
}  // namespace

// The given version goes both into the company's parameters and into the view row, so the two
// agree from the start.
CTeTX2::CTeTX2(CenarioEdoc& cenario, const std::string& versao) : c(cenario) {
    db::Session& s = c.s();
    // The CNPJ is stored here with punctuation, while EMITENTE_CNPJ in the view row holds the same
    // number as digits only.
    s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
              " VALUES (1, 'TRANSPORTADORA MODELO', '12.345.678/0001-90', 'SP', 'BIRIGUI')");
    s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, VERSAO_CTE_MODAL, ENVIA_HASH_RESP_TECNICO,"
              " ID_CSRT_RESP_TECNICO, CNPJ_RESP_TECNICO, CONTATO_RESP_TECNICO, EMAIL_RESP_TECNICO, FONE_RESP_TECNICO)"
              " VALUES (1, :V, 0, '01', '98765432000110', 'SUPORTE', 'suporte@zarvento.com.br', '1832220000')",
              {{"V", versao}});
    // Entity 7 is the sender. Its CNPJ equals REMETENTE_CNPJ in the view row, and its participant
    // role 0 matches TOMADOR_PAPEL 0 and TOMADOR_ID_ENTIDADE 7 there, so changing one of them
    // means changing the others.
    s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME, UF, CPF_CNPJ) VALUES (7, 'FRIGORIFICO REMETENTE SA',"
              " 'SP', '98765432000155')");
    s.execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (12, 0, 7)");
    s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
              " CHAVE_ACESSO, SERIE, ESPECIE) VALUES (12, 1, 12, 'D', 1, :K, '1', 'CTe')",
              {{"K", kChave}});
    // The values are matched to kColunasView by position, so a new column needs its value at the
    // same place. The amounts fit together: a base of 1500 at 12 percent gives the ICMS of 180.
    s.execute(std::string("INSERT INTO KORVA_FIS.V_CTE (") + kColunasView +
                  ") VALUES (12, 1, :K, :V, '35', '00000012', '5353', 'PRESTACAO DE SERVICO DE TRANSPORTE', 0, '57',"
                  " '1', 12, '2024-03-05T10:00:00', '-03:00', 1, 1, 7, 1, 0, 0, 'ZARVENTO 4.0', 3506508, 'BIRIGUI',"
                  " 'SP', '01', 0, 3506508, 'BIRIGUI', 'SP', 3550308, 'SAO PAULO', 'SP', 1, 0, 7, 3,"
                  " '12345678000190', '214000000222', 'TRANSPORTADORA MODELO LTDA', 'MODELO', 'RODOVIA SP 300',"
                  " 'KM 10', 'ZONA RURAL', 3506508, 'BIRIGUI', '16200000', 'SP', '1836420000', 0,"
                  " '98765432000155', '214000000111', 'FRIGORIFICO REMETENTE SA', '1830000000', 'RUA A', '10',"
                  " 'CENTRO', 3506508, 'BIRIGUI', '16200001', 'SP', 1058, 'BRASIL', 'fiscal@remetente.com.br',"
                  " '11222333000144', '110000000119', 'MERCADO DESTINO LTDA', 'RUA B', '20', 'CENTRO', 3550308,"
                  " 'SAO PAULO', '01001000', 'SP', 1058, 'BRASIL', 1500, 1500, '00', 0, 1500, 12, 180, 50000,"
                  " 'CARNE BOVINA', '12345678', 'JOSE DA SILVA', '12345678909')",
              {{"K", kChave}, {"V", versao}});
}

// Adds another CT-e as a copy of number 12. Only the CTE row and the view row are made;
// participants, documents, cargo and vehicles are not copied. Changes made to the view row of CT-e
// 12 before this call are carried over, later ones are not.
void CTeTX2::outro(int id) {
    db::Session& s = c.s();
    // Keeps the first 43 characters of the key and ends it with the last digit of the id, so id 13
    // gives a key ending in 3. This is not a computed check digit. Copies used together need ids
    // with different last digits to have different keys.
    const std::string chave = std::string(kChave).substr(0, 43) + std::to_string(id % 10);
    s.execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
              " CHAVE_ACESSO, SERIE, ESPECIE) VALUES (:I, 1, :I, 'D', 1, :K, '1', 'CTe')",
              {{"I", id}, {"K", chave}});
    // The view row of CT-e 12 under the new id and key.
    const std::string colunas = kColunasView;
    // Skips the 13 characters of "CHAVE_ACESSO," and keeps all columns after it. The SELECT
    // supplies the first three itself, so ID_CTE, CODIGO_EMPRESA and CHAVE_ACESSO must remain the
    // first three in kColunasView.
    const std::string resto = colunas.substr(colunas.find("CHAVE_ACESSO,") + 13);
    s.execute("INSERT INTO KORVA_FIS.V_CTE (" + colunas + ") SELECT :I, CODIGO_EMPRESA, :K," + resto +
                  " FROM KORVA_FIS.V_CTE WHERE ID_CTE = 12",
              {{"I", id}, {"K", chave}});
    // The copy still carries document number 12, so it is set to the id, as in the CTE row.
    // CODIGO_NUMERICO keeps the value copied from CT-e 12.
    s.execute("UPDATE KORVA_FIS.V_CTE SET NUMERO_DOCUMENTO = :I WHERE ID_CTE = :I", {{"I", id}});
}

// Attaches an origin document to CT-e 12. Dates and amounts are fixed, with delivery due seven
// days after issue and 120 of ICMS on a base of 1000, so tests can rely on them.
void CTeTX2::documento(int id, int modelo, const std::string& numero, const std::string& chave,
                       const std::string& pin) {
    c.s().execute("INSERT INTO KORVA_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, SERIE, NUMERO, DATA_EMISSAO,"
                  " VALOR_BASE_ICMS, VALOR_ICMS, VALOR_BASE_ST, VALOR_ST, VALOR_PRODUTOS, VALOR_TOTAL, CFOP, CHAVE_NFE,"
                  " NFE_PIN, DATA_PREVISTA_ENTREGA) VALUES (:I, 12, :M, '1', :N, TO_DATE('01/03/2024', 'DD/MM/YYYY'),"
                  " 1000, 120, 0, 0, 1000, 1000, 5101, :K, :P, TO_DATE('08/03/2024', 'DD/MM/YYYY'))",
                  {{"I", id}, {"M", modelo}, {"N", numero}, {"K", chave}, {"P", pin}});
}

// Writes the material, the transport component that refers to it and the line that puts the
// component on the CT-e, in that order. All keys come from id, so id 3 uses material 903, and each
// call needs an id of its own even for another CT-e.
void CTeTX2::componente(int id, const std::string& nome, double valor, int idCte) {
    c.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (:I, :N)", {{"I", 900 + id}, {"N", nome}});
    c.s().execute("INSERT INTO KORVA_FIS.CTE_COMPONENTE_TRANSPORTE (ID_COMPONENTE_TRANSPORTE, CODIGO_MATERIAL)"
                  " VALUES (:I, :M)",
                  {{"I", id}, {"M", 900 + id}});
    c.s().execute("INSERT INTO KORVA_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE,"
                  " ID_COMPONENTE_TRANSPORTE, VALOR) VALUES (:I, :C, :I, :V)",
                  {{"I", id}, {"C", idCte}, {"V", valor}});
}

// The unit and the kind of measure are stored just as given, so a test can also try codes that the
// program does not expect.
void CTeTX2::carga(int id, const std::string& unidade, const std::string& medida, double quantidade) {
    c.s().execute("INSERT INTO KORVA_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, CODIGO_UNIDADE, TIPO_MEDIDA, QUANTIDADE)"
                  " VALUES (:I, 12, :U, :M, :Q)",
                  {{"I", id}, {"U", unidade}, {"M", medida}, {"Q", quantidade}});
}

// The two extra texts are pasted into the SQL directly after the last column and the last value.
// Each must therefore start with a comma, name as many values as columns and quote its own
// strings. Both may be empty. The equipment code is built from the id, so id 5 gives EQ5.
void CTeTX2::veiculo(int id, const std::string& placa, const std::string& rodado, const std::string& extraColunas,
                     const std::string& extraValores) {
    c.s().execute("INSERT INTO KORVA_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, PLACA_VEICULO, TIPO_RODADO, UF,"
                  " CODIGO_EQUIPAMENTO, RENAVAM, TARA, CAPACIDADE_KG, CAPACIDADE_M3, TIPO_PROPRIEDADE, TIPO_CARROCERIA" +
                      extraColunas + ") VALUES (:I, 12, :P, :R, 'SP', 'EQ' || :I, '12345', 8000, 30000, 90, 'P', '02'" +
                      extraValores + ")",
                  {{"I", id}, {"P", placa}, {"R", rodado}});
}

// Adds a row to CTE_MOTORISTA only. The driver's name and CPF in the view row stay as the
// constructor wrote them.
void CTeTX2::motorista(int id, const std::string& nome, const std::string& cpf) {
    c.s().execute("INSERT INTO KORVA_FIS.CTE_MOTORISTA (ID_CTE_MOTORISTA, ID_CTE, NOME, CPF) VALUES (:I, 12, :N, :C)",
                  {{"I", id}, {"N", nome}, {"C", cpf}});
}

// The key comes from a sequence and not from the caller, so one entity can be given several
// addresses by calling this again.
void CTeTX2::email(int entidade, const std::string& endereco) {
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                  " VALUES (KORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :E, :M, 'FA')",
                  {{"E", entidade}, {"M", endereco}});
}

// Table and assignments are pasted in as SQL and only the id is bound, so text values need their
// own quotes, as in "ICMS_CST = '40'". The table must have an ID_CTE column, and all its rows for
// that CT-e change. A value kept in both CTE and V_CTE takes two calls.
void CTeTX2::set(const std::string& tabela, const std::string& atribuicoes, int idCte) {
    c.s().execute("UPDATE " + tabela + " SET " + atribuicoes + " WHERE ID_CTE = :I", {{"I", idCte}});
}

}  // namespace edoctest
