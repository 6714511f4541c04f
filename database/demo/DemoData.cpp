#include "database/demo/DemoData.h"

#include <sqlite3.h>
#include "database/demo/DemoFinanceiro.h"
#include "database/demo/DemoImportacao.h"
#include "platform/db/Dates.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>
#include <tuple>

namespace database {

namespace {

struct Supplier {
  int code;
  const char* name;
  const char* cnpj;
  const char* uf;
};
constexpr Supplier kSuppliers[] = {
    {101, "FRIGORIFICO BOA CARNE LTDA", "12345678000195", "SP"},
    {102, "EMBALAGENS O'BRIEN LTDA", "23456789000195", "PR"},
    {103, "TRANSPORTES RAPIDO SUL S/A", "34567890000130", "RS"},
    {104, "AGROPECUARIA VALE VERDE", "45678901000175", "MT"},
    {105, "QUIMICA INDUSTRIAL NORTE", "56789012000100", "SP"},
};

// Status, origin and whether the divergences were written off, for the demo invoices.
struct Invoice {
  char status;
  char origin;
  bool writtenOff;
};
constexpr Invoice kInvoices[] = {
    {'A', 'M', false}, {'A', 'A', false}, {'A', 'M', false}, {'A', 'R', false}, {'D', 'M', false},
    {'D', 'A', false}, {'D', 'M', true},  {'V', 'M', false}, {'V', 'A', false}, {'O', 'M', false},
    {'O', 'A', false}, {'L', 'M', false}, {'L', 'A', false}, {'C', 'M', false}, {'C', 'A', false},
    {'R', 'A', false}, {'F', 'M', false}, {'F', 'A', false}, {'F', 'D', false}, {'F', 'R', false},
    {'F', 'M', false}, {'F', 'A', false}, {'A', 'D', false}, {'V', 'R', false}, {'F', 'M', false},
    {'A', 'M', false}, {'F', 'A', false}, {'D', 'A', false}, {'A', 'X', false}, {'F', 'M', false},
};
// The invoices (SEQUENCIAL_NOTA_ENTRADA) that carry an NF-e of the company's own.
constexpr int kDemoEDocInvoices[] = {3, 4};

std::string pad(long long n, int width) {
  std::string s = std::to_string(n);
  return s.size() >= std::size_t(width) ? s : std::string(std::size_t(width) - s.size(), '0') + s;
}

// The state's code in access keys (IBGE).
struct State {
  const char *uf, *name;
  int code;
};
constexpr State kStates[] = {
    {"RO", "RONDONIA", 11},          {"AC", "ACRE", 12},           {"AM", "AMAZONAS", 13},
    {"RR", "RORAIMA", 14},           {"PA", "PARA", 15},           {"AP", "AMAPA", 16},
    {"TO", "TOCANTINS", 17},         {"MA", "MARANHAO", 21},       {"PI", "PIAUI", 22},
    {"CE", "CEARA", 23},             {"RN", "RIO GRANDE DO NORTE", 24}, {"PB", "PARAIBA", 25},
    {"PE", "PERNAMBUCO", 26},        {"AL", "ALAGOAS", 27},        {"SE", "SERGIPE", 28},
    {"BA", "BAHIA", 29},             {"MG", "MINAS GERAIS", 31},   {"ES", "ESPIRITO SANTO", 32},
    {"RJ", "RIO DE JANEIRO", 33},    {"SP", "SAO PAULO", 35},      {"PR", "PARANA", 41},
    {"SC", "SANTA CATARINA", 42},    {"RS", "RIO GRANDE DO SUL", 43}, {"MS", "MATO GROSSO DO SUL", 50},
    {"MT", "MATO GROSSO", 51},       {"GO", "GOIAS", 52},          {"DF", "DISTRITO FEDERAL", 53},
};

int stateCode(const std::string& uf) {
  for (const State& st : kStates)
    if (uf == st.uf) return st.code;
  return 35;
}

// "YYYY-MM-DD" of a day serial (days since 1899-12-30).
std::string isoDay(double serial) {
  const db::dates::Civil c = db::dates::fromSerial(std::floor(serial));
  return pad(c.year, 4) + "-" + pad(c.month, 2) + "-" + pad(c.day, 2);
}

// "YYMM" of a day serial (days since 1899-12-30), as an access key carries the emission's month.
std::string yearMonth(double serial) {
  const db::dates::Civil c = db::dates::fromSerial(std::floor(serial));
  return pad(c.year % 100, 2) + pad(c.month, 2);
}

// A 44-digit access key: state, year and month of emission, issuer, model, series, number, form, code
// and the modulo-11 check digit.
std::string accessKey(const Supplier& issuer, double emission, int model, int series, long long number) {
  std::string k = pad(stateCode(issuer.uf), 2) + yearMonth(emission) + issuer.cnpj + pad(model, 2) + pad(series, 3) +
                  pad(number, 9) + "1" + pad(number * 7919 % 100000000, 8);
  int sum = 0, weight = 2;
  for (auto it = k.rbegin(); it != k.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  const int rest = sum % 11;
  return k + std::to_string(rest < 2 ? 0 : 11 - rest);
}

std::string nfeXml(const std::string& key, const Supplier& s, long long number, double total) {
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", total);
  return std::string("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe") +
         key + "\" versao=\"4.00\"><ide><nNF>" + std::to_string(number) + "</nNF><serie>1</serie></ide><emit><CNPJ>" +
         s.cnpj + "</CNPJ><xNome>" + s.name + "</xNome></emit><total><ICMSTot><vNF>" + value +
         "</vNF></ICMSTot></total></infNFe></NFe></nfeProc>";
}

// A processed CT-e 3.00 of a carrier for the company's freight: emitted on `emission` in the carrier's
// state, the service from the sender's state to the company's, its value in two components (weight
// and toll), ICMS 00 at 12 %, the goods' NF-e it carries and one instalment due in 30 days.
std::string cteXml(const std::string& key, const Supplier& carrier, long long number, double total, double emission,
                   const Supplier& sender, const std::string& nfeKey) {
  auto money = [](double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", v);
    return std::string(t);
  };
  const double toll = 150.0, icms = std::round(total * 12.0) / 100.0;
  const std::string uf = pad(stateCode(carrier.uf), 2), day = isoDay(emission);
  return std::string("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte Id=\"CTe") + key +
         "\" versao=\"3.00\"><ide><cUF>" + uf + "</cUF><cCT>" + key.substr(35, 8) +
         "</cCT><CFOP>6353</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp><mod>57</mod><serie>1</serie><nCT>" +
         std::to_string(number) + "</nCT><dhEmi>" + day + "T06:00:00-03:00</dhEmi><tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>" +
         key.substr(43) +
         "</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi><verProc>TMS 3.0</verProc><cMunEnv>4314902</cMunEnv>"
         "<xMunEnv>PORTO ALEGRE</xMunEnv><UFEnv>RS</UFEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>5103403</cMunIni>"
         "<xMunIni>CUIABA</xMunIni><UFIni>" + sender.uf + "</UFIni><cMunFim>3550308</cMunFim><xMunFim>SAO PAULO</xMunFim>"
         "<UFFim>SP</UFFim><retira>1</retira><indIEToma>1</indIEToma><toma3><toma>3</toma></toma3></ide>"
         "<emit><CNPJ>" + carrier.cnpj + "</CNPJ><IE>0960012345</IE><xNome>" + carrier.name +
         "</xNome><enderEmit><xLgr>AV. DOS ESTADOS</xLgr><nro>1200</nro><xBairro>ANCHIETA</xBairro><cMun>4314902</cMun>"
         "<xMun>PORTO ALEGRE</xMun><CEP>90200000</CEP><UF>" + carrier.uf + "</UF></enderEmit></emit>"
         "<rem><CNPJ>" + sender.cnpj + "</CNPJ><IE>131234567</IE><xNome>" + sender.name +
         "</xNome><enderReme><xLgr>RODOVIA MT-010</xLgr><nro>KM 12</nro><xBairro>ZONA RURAL</xBairro><cMun>5103403</cMun>"
         "<xMun>CUIABA</xMun><UF>" + sender.uf + "</UF></enderReme></rem>"
         "<dest><CNPJ>11222333000181</CNPJ><IE>123456789110</IE><xNome>ZARVENTO ALIMENTOS S/A</xNome><enderDest>"
         "<xLgr>RODOVIA BR 153</xLgr><nro>1000</nro><xBairro>DISTRITO INDUSTRIAL</xBairro><cMun>3550308</cMun>"
         "<xMun>SAO PAULO</xMun><UF>SP</UF></enderDest></dest>"
         "<vPrest><vTPrest>" + money(total) + "</vTPrest><vRec>" + money(total) + "</vRec><Comp><xNome>FRETE PESO</xNome><vComp>" +
         money(total - toll) + "</vComp></Comp><Comp><xNome>PEDAGIO</xNome><vComp>" + money(toll) +
         "</vComp></Comp></vPrest><imp><ICMS><ICMS00><CST>00</CST><vBC>" + money(total) +
         "</vBC><pICMS>12.00</pICMS><vICMS>" + money(icms) + "</vICMS></ICMS00></ICMS><vTotTrib>" + money(icms) +
         "</vTotTrib></imp><infCTeNorm><infCarga><vCarga>" + money(total * 10) +
         "</vCarga><proPred>BOVINOS VIVOS</proPred><infQ><cUnid>03</cUnid><tpMed>CABECAS</tpMed><qCarga>18.0000</qCarga>"
         "</infQ></infCarga>" + (nfeKey.empty() ? std::string() : "<infDoc><infNFe><chave>" + nfeKey + "</chave></infNFe></infDoc>") +
         "<infModal versaoModal=\"3.00\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal>"
         "<cobr><fat><nFat>" + std::to_string(number) + "</nFat><vOrig>" + money(total) + "</vOrig><vDesc>0.00</vDesc><vLiq>" +
         money(total) + "</vLiq></fat><dup><nDup>001</nDup><dVenc>" + isoDay(emission + 30) + "</dVenc><vDup>" + money(total) +
         "</vDup></dup></cobr></infCTeNorm></infCte></CTe><protCTe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><chCTe>" + key +
         "</chCTe><dhRecbto>" + day + "T06:05:00-03:00</dhRecbto><nProt>" + uf + "1" + key.substr(2, 2) +
         pad(number, 10) + "</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></cteProc>";
}

void reference(db::Session& s, const std::string& xmlFolder) {
  s.execute("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 1058, 'BRASIL')");
  s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (:E, "
            "'ZARVENTO ALIMENTOS S/A', '11.222.333/0001-81', 'SP', 1)",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES (USER, :E)", {{"E", kDemoCompany}});
  if (!xmlFolder.empty())
    s.execute("INSERT INTO KORVA_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, CAMINHO_BASE) VALUES (:E, :C)",
              {{"E", kDemoCompany}, {"C", xmlFolder}});
  // The 27 states with their codes at the tax authority; the western ones an hour behind Brasília.
  for (const State& st : kStates) {
    const std::string uf = st.uf;
    const char* fuso = uf == "AC" ? "-05:00" : (uf == "AM" || uf == "RR" || uf == "RO" || uf == "MT" || uf == "MS") ? "-04:00" : "-03:00";
    s.execute("INSERT INTO KORVA_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ, FUSO_HORARIO) VALUES (:U, :N, :C, :F)",
              {{"U", uf}, {"N", st.name}, {"C", st.code}, {"F", fuso}});
  }
  s.execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, ELETRONICO,"
            " ESPECIE_PADRAO, SERIE_PADRAO) VALUES (1, '01', 'NOTA FISCAL', 0, 'NF', 1),"
            " (55, '55', 'NOTA FISCAL ELETRONICA', 1, 'NFE', 1), (57, '57', 'CONHECIMENTO DE TRANSPORTE ELETRONICO', 1, 'CTE', 1)");
  s.execute("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (1, 'REAL', 'R$'), (2, 'DÓLAR', 'US$')");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD)"
            " VALUES (1, 'COMPRA DE MATERIA-PRIMA', 1, 0, 0, 0, 0, 55)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD)"
            " VALUES (2, 'FRETE SOBRE COMPRAS', 1, 0, 0, 0, 0, 57)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD)"
            " VALUES (3, 'DEVOLUCAO DE CLIENTE', 1, 1, 1, 0, 0, 55)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD)"
            " VALUES (4, 'MATERIAL DE USO E CONSUMO', 1, 0, 0, 0, 0, 1)");
  s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_PARAMETROS (CODIGO_EMPRESA, UTILIZA_CONSOLE_DIVERGENCIA)"
            " VALUES (:E, 1)",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, FLUXO_ENTRADA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE,"
            " TIPO_EMISSOR, ATIVAR_INTEGRACAO_MULTI_CTE) VALUES (:E, 'NO', 1, 2, 1, 1)",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
            " XML_SENHA, EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (:E, 'edoc', 'localhost', 8080,"
            " 'ZARVENTO', 'troque-esta-senha', '|', 2)",
            {{"E", kDemoCompany}});
  // The company's own documents go to the same document server; placeholders an installation replaces.
  s.execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_USUARIO = 'edoc', EDOC_HOST = 'localhost', EDOC_PORTA = 8080,"
            " EDOC_GRUPO = 'ZARVENTO', EDOC_SENHA = 'troque-esta-senha', IMPRESSORAS_EDOC = 'PDF',"
            " VERSAO_CTE_MODAL = '3.00', SVC = 'SVCAN', QTD_DIAS_NOTIFICACAO = 50, ENVIA_HASH_RESP_TECNICO = 0,"
            " ATIVA_CONTROLE_EPEC = 0, CONTROLE_EPEC_INTERVALO = 0 WHERE CODIGO_EMPRESA = :E",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_FIS.EMPRESA SET CIDADE = 'SAO PAULO' WHERE CODIGO_EMPRESA = :E", {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (:E, 0)",
            {{"E", kDemoCompany}});
  int entity = 1;
  for (const Supplier& f : kSuppliers) {
    s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ATIVA)"
              " VALUES (:I, :C, :N, :D, 1)",
              {{"I", entity}, {"C", f.code}, {"N", f.name}, {"D", f.cnpj}});
    s.execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, SITUACAO, ID_ENTIDADE)"
              " VALUES (:C, :N, :D, :U, 'A', :I)",
              {{"C", f.code}, {"N", f.name}, {"D", f.cnpj}, {"U", f.uf}, {"I", entity}});
    ++entity;
  }
  s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ATIVA)"
            " VALUES (50, 501, 'MERCADO BOM PRECO LTDA', '67890123000116', 1)");
  s.execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE)"
            " VALUES (501, 'MERCADO BOM PRECO LTDA', '67890123000116', 'SP', 50)");
}

// What the invoice header applies: the natures of operation, the company's numbering parameters, a
// transport modality and the categories that show the header's layouts (fixed-asset credit, freight
// document with its freight mode and modality, an inactive one).
void headerReference(db::Session& s) {
  struct Nature {
    int code;
    const char *name, *kind, *operation;
  };
  constexpr Nature kNatures[] = {
      {1102, "COMPRA PARA COMERCIALIZACAO", "DE", "E"}, {2102, "COMPRA PARA COMERCIALIZACAO", "FE", "E"},
      {3102, "COMPRA DO EXTERIOR", "EI", "E"},          {1202, "DEVOLUCAO DE VENDA", "DE", "E"},
      {1353, "AQUISICAO DE SERVICO DE TRANSPORTE", "DE", "E"}, {5102, "VENDA DE MERCADORIA", "DE", "S"}};
  for (const Nature& n : kNatures)
    s.execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
              " VALUES (:C, :N, :T, :O)",
              {{"C", n.code}, {"N", n.name}, {"T", n.kind}, {"O", n.operation}});
  s.execute("UPDATE KORVA_VEN.PARAMETROS SET SERIE_MATERIA_PRIMA = '1', ESPECIE_MATERIA_PRIMA = 'NFE',"
            " CONTROLA_NUMERACAO_NOTA = 0, ESPECIE_DEVOLUCAO_SAIDA = 'NFE', SERIE_DEVOLUCAO_SAIDA = '2',"
            " VERSAO_XML_NFE = '4.00' WHERE CODIGO_EMPRESA = :E",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, CODIGO_MODALIDADE_TRANSPORTE,"
            " DESCRICAO, UTILIZA_PLACA) VALUES (1, '01', 'RODOVIARIO', 1)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD, LIVRO_FISCAL,"
            " CREDITO_ICMS_ATIVO_PERMANENTE) VALUES (5, 'CREDITO DE ICMS DO ATIVO PERMANENTE', 1, 0, 0, 0, 0, 55, 1, 1)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD, LIVRO_FISCAL,"
            " FRETE, TIPO_FRETE, ID_MODALIDADE_TRANSPORTE) VALUES (6, 'FRETE CT-E RODOVIARIO CIF', 1, 0, 0, 0, 0, 57, 1, 1,"
            " 'C', 1)");
  s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
            " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD)"
            " VALUES (7, 'COMPRA DE EMBALAGENS (INATIVA)', 0, 0, 0, 0, 0, 55)");
  // The NF-e freight modalities the header's transport tab offers.
  s.execute("INSERT INTO KORVA_FIS.MODALIDADE_FRETE_NFE (CODIGO, DESCRICAO) VALUES"
            " (0, 'CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)'),"
            " (1, 'CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)'), (2, 'CONTRATACAO DO FRETE POR CONTA DE TERCEIROS'),"
            " (3, 'TRANSPORTE PROPRIO POR CONTA DO REMETENTE'), (4, 'TRANSPORTE PROPRIO POR CONTA DO DESTINATARIO'),"
            " (9, 'SEM OCORRENCIA DE TRANSPORTE')");
}

void invoices(db::Session& s, double today) {
  long long seq = 0;
  for (const Invoice& inv : kInvoices) {
    ++seq;
    const Supplier& f = kSuppliers[seq % 5];
    const bool freight = f.code == 103;
    const bool ret = inv.origin == 'D';
    const long long number = 1000 + seq * 17;
    const double total = std::round((1234.56 * double(seq) + 0.5 * double(seq % 3)) * 100) / 100;
    const double entry = today - double(seq % 50);
    const std::string key = accessKey(f, entry - 2, freight ? 57 : 55, 1, number);
    s.execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA,"
        " NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, TOTAL_PRODUTOS, SENHA, ORIGEM,"
        " CONFERIDA, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, CHAVE_ACESSO_NFE, TIPO_FRETE, IMPORTADA,"
        " ID_MODELO_DOCUMENTO_EFD, DATA_BAIXA_DIVERGENCIA, USUARIO_BAIXA_DIVERGENCIA, DESCONTOS, FRETE)"
        " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, :F, :C, :E, :N, '1', :ESP, :EMI, :ENT, :T, :T,"
        " KORVA_MAT.SQ_SENHA_NOTA.NEXTVAL, :O, 'N', :S, :CAT, 1, :K, 'C', :IMP, :MOD, :BAIXA, :UB, 0, 0)",
        {{"F", ret ? db::Value() : db::Value(f.code)},
         {"C", ret ? db::Value(501) : db::Value()},
         {"E", kDemoCompany},
         {"N", number},
         {"ESP", freight ? "CTE" : "NFE"},
         {"EMI", db::Value::dateTime(entry - 2)},
         {"ENT", db::Value::dateTime(entry)},
         {"T", total},
         {"O", std::string(1, inv.origin)},
         {"S", std::string(1, inv.status)},
         {"CAT", ret ? 3 : freight ? 2 : 1},
         {"K", key},
         {"IMP", inv.origin == 'A' ? 1 : 0},
         {"MOD", freight ? 57 : 55},
         {"BAIXA", inv.writtenOff ? db::Value::dateTime(today - 1) : db::Value()},
         {"UB", inv.writtenOff ? db::Value("KORVA") : db::Value()}});
    // An imported note keeps the XML it came from, which the XML export writes out.
    if (inv.origin == 'A')
      s.execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML)"
                " VALUES (KORVA_FIS.SQ_MDE_XMLNFE.NEXTVAL, :K, :Z, :X)",
                {{"K", key}, {"Z", key + ".xml"}, {"X", freight ? cteXml(key, f, number, total, entry - 2, kSuppliers[3], "") : nfeXml(key, f, number, total)}});
    if (seq % 4 == 0)
      s.execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                " USUARIO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, :V, :D, 'KORVA')",
                {{"K", key}, {"V", seq % 8 == 0 ? "1" : "2"}, {"D", db::Value::dateTime(entry)}});
  }
  // One note of a customer return, which the list never shows.
  s.execute("INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 26)");
  // Two invoices with the company's own entry NF-e, one authorised and one in typing: "e&Doc" of the
  // lists opens the document manager on them.
  for (const auto& [invoice, state] : {std::pair{kDemoEDocInvoices[0], "A"}, std::pair{kDemoEDocInvoices[1], "D"}}) {
    const db::Params p{{"S", invoice}, {"ID", 9000 + invoice}, {"SIT", state}};
    s.execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, SITUACAO, FORMA_EMISSAO,"
              " TIPO_DOCUMENTO, NUMERO_DOCUMENTO, SERIE, ESPECIE, VALOR_TOTAL, DATA_EMISSAO, DATA_CRIACAO,"
              " USUARIO_CRIACAO, ORIGEM, CHAVE_ACESSO)"
              " SELECT :ID, CODIGO_EMPRESA, 0, :SIT, 1, 0, NOTA_ENTRADA, 1, 'NFE', VALOR_TOTAL, DATA_EMISSAO,"
              " DATA_ENTRADA, 'KORVA', 'NE', CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = :S", p);
    // The document's text reads its recipient (the supplier the goods come from) and its totals from
    // the view's row: the invoice's own, so that the text carries what the invoice does (its items
    // come with them, loadDemoFinance).
    s.execute("INSERT INTO KORVA_NFE.VW_NFE2 (ID_NOTA_FISCAL, EMITENTE_CNPJ, VISUALIZAR, NATUREZA_OPERACAO,"
              " ID_ENTIDADE_DEST, DEST_DOCUMENTO, DEST_NOME, DEST_INDICADOR_IE, DEST_UF,"
              " DEST_CODIGO_PAIS, DEST_PAIS, VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_FRETE, VALOR_SEGURO,"
              " VALOR_DESCONTO, VALOR_IPI, VALOR_PIS, VALOR_COFINS, VALOR_OUTROS, VALOR_TOTAL, MODALIDADE_FRETE)"
              " SELECT :ID, NULL, 1, 'COMPRA PARA USO E CONSUMO', F.ID_ENTIDADE, F.CGC, F.RAZAO_SOCIAL, 9, F.UF, 1058, 'BRASIL', 0, 0, N.TOTAL_PRODUTOS, 0, 0,"
              " 0, 0, 0, 0, 0, N.VALOR_TOTAL, 9 FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.FORNECEDOR F"
              " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S AND F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
              {{"ID", 9000 + invoice}, {"S", invoice}});
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = :ID WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
              {{"S", invoice}, {"ID", 9000 + invoice}});
  }
}

void inbox(db::Session& s, double today) {
  struct Addressed {
    int supplier;
    const char* species;
    const char* status;
    bool downloaded;
    const char* lastEvent;
  };
  constexpr Addressed kAddressed[] = {
      {0, "NFE", "AUTORIZADA", false, nullptr}, {1, "NFE", "AUTORIZADA", false, "2"},
      {3, "NFE", "AUTORIZADA", true, "1"},      {4, "NFE", "CANCELADA", false, nullptr},
      {2, "CTE", "AUTORIZADA", true, "2"},      {2, "CTE", "AUTORIZADA", true, nullptr},
  };
  int id = 0;
  // The goods the demo CT-e carried: a closed invoice of the sender already in the list, whose entry a
  // freight entry refers to.
  const std::string carriedNfe =
      s.scalar("SELECT MAX(CHAVE_ACESSO_NFE) FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_FORNECEDOR = :F"
               " AND SITUACAO = 'F' AND ESPECIE = 'NFE'",
               {{"F", kSuppliers[3].code}})
          .asString();
  for (const Addressed& a : kAddressed) {
    ++id;
    const Supplier& f = kSuppliers[a.supplier];
    const bool cte = std::string(a.species) == "CTE";
    const long long number = 50000 + id;
    const double total = 980.4 * id;
    const std::string key = accessKey(f, today + 0.25, cte ? 57 : 55, 1, number);
    s.execute("INSERT INTO KORVA_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE,"
              " SERIE, NNF, CNPJ_EMITENTE, NOME_EMITENTE, VALOR_TOTAL, DHEMI, HANDLE, TIPO_CONSULTA, XML_DOWNLOAD,"
              " XML_EXPORTADO, ARQUIVO_XML_INVALIDO, CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO)"
              " VALUES (KORVA_FIS.SQ_MDE_CONSULTARETORNO.NEXTVAL, :E, :K, :S, '1', :N, :D, :NOME, :T, :DH, :H, :ESP,"
              " :XD, :XE, 'N', :CI, 0)",
              {{"E", kDemoCompany},
               {"K", key},
               {"S", a.status},
               {"N", number},
               {"D", cte ? db::Value() : db::Value(f.cnpj)},
               {"NOME", cte ? db::Value() : db::Value(f.name)},
               {"T", cte ? db::Value() : db::Value(total)},
               {"DH", db::Value::dateTime(today + 0.25)},
               {"H", "H" + std::to_string(id)},
               {"ESP", a.species},
               {"XD", a.downloaded ? "S" : "N"},
               {"XE", a.downloaded ? "S" : "N"},
               {"CI", a.lastEvent ? "S" : "N"}});
    if (a.downloaded)
      s.execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, ID_MDECONSULTARETORNO, CHAVE, ARQUIVO_ZIP_NOME,"
                " ARQUIVO_XML) VALUES (KORVA_FIS.SQ_MDE_XMLNFE.NEXTVAL, :I, :K, :Z, :X)",
                {{"I", id},
                 {"K", key},
                 {"Z", key + ".xml"},
                 {"X", cte ? cteXml(key, f, number, total, today + 0.25, kSuppliers[3], carriedNfe)
                           : nfeXml(key, f, number, total)}});
    if (a.lastEvent)
      s.execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                " USUARIO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, :V, :D, 'KORVA')",
                {{"K", key}, {"V", a.lastEvent}, {"D", db::Value::dateTime(today)}});
    if (cte)
      s.execute("INSERT INTO KORVA_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO,"
                " CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_FINALIZADO, INTEGRADO, PROTOCOLO_INTEGRACAO, CTE_XML)"
                " VALUES (:I, :N, '1', :K, :D, 'A', 0, 1, :P, :X)",
                {{"I", id},
                 {"N", number},
                 {"K", key},
                 {"D", db::Value::dateTime(today + 0.25)},
                 {"P", std::to_string(270000 + id)},
                 {"X", cteXml(key, f, number, total, today + 0.25, kSuppliers[3], carriedNfe)}});
  }
  // The Multi CTe parameters: freight category, the freight account (with cost centres) and its
  // cost object (keys 2701).
  s.execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO,"
            " POSSUI_CENTRO_CUSTO, ATIVA) VALUES (2701, :E, 2701001, 'FRETES SOBRE COMPRAS', 1, 1)",
            {{"E", kDemoCompany}});
  s.execute("INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (2701, 'LOGISTICA', 1)");
  // A freight entry of the category books its cost on the freight account and its cost object.
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1, SERVICOS = 1, EMPENHO_FRETE = 2701001,"
            " OBJETO_CUSTO_FRETE = 2701"
            " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
  s.execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 2, MULTICTE_COMP_CATEGORIA = 2,"
            " MULTICTE_CONTA_CONTABIL = 2701001, MULTICTE_OBJETO_CUSTO = 2701 WHERE CODIGO_EMPRESA = :E",
            {{"E", kDemoCompany}});
}


// Notes to print on the dot-matrix forms: one of the demo company and one of each of the group's
// plants (companies 4 and 5, whose notes come out on their own forms) and of company 3 (the Telvar form), each with a customer, items,
// instalments and, for the first, a carrier. They are customer returns, which no list shows.
void printedNotes(db::Session& s, double today) {
  s.execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES"
            " (4, 'ZARVENTO ALIMENTOS S/A - PALVIT', '11.222.333/0004-24', 'MT', 1),"
            " (5, 'ZARVENTO ALIMENTOS S/A - ORMEDA', '11.222.333/0005-05', 'PR', 1),"
            " (3, 'ZARVENTO ALIMENTOS S/A - TELVAR', '11.222.333/0003-43', 'MT', 1)");
  // The cities of the demo's addresses and of its freight (a CT-e's start and end), by their IBGE codes:
  // the register keeps the municipality's code also in CODIGO, where a CT-e's start and end are found.
  s.execute("INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE, CODIGO, CODIGO_MUNICIPIO_IBGE) VALUES"
            " (9001, 'CUIABA', 'MT', 5103403, 5103403, 5103403), (9002, 'SAO PAULO', 'SP', 3550308, 3550308, 3550308),"
            " (9003, 'PORTO ALEGRE', 'RS', 4314902, 4314902, 4314902)");
  s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ATIVA, TIPO_ENTIDADE,"
            " NOME, UF, RG_INSCRICAO, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, FONE, REGIME_ESPECIAL) VALUES (60, 601,"
            " 'FAZENDA BOA VISTA LTDA', '23.456.789/0002-76', 1, 'J', 'FAZENDA BOA VISTA LTDA', 'MT', '131234567',"
            " 'RODOVIA MT-010', 'KM 12', 'ZONA RURAL', '78000-000', 'CUIABA', '(65) 3333-4444', 0)");
  s.execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE)"
            " VALUES (601, 'FAZENDA BOA VISTA LTDA', '23456789000276', 'MT', 60)");
  // The same farm as the notes' supplier, for the layouts that print the supplier register's party.
  s.execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE)"
            " VALUES (601, 'FAZENDA BOA VISTA LTDA', '23456789000276', 'MT', 60)");
  s.execute("UPDATE KORVA_FIN.CLIENTE SET INSCRICAO_ESTADUAL = '131234567', ENDERECO = 'RODOVIA MT-010', NUMERO = 'KM 12',"
            " BAIRRO = 'ZONA RURAL', CEP = '78000-000', CIDADE = 'CUIABA', FONE = '(65) 3333-4444' WHERE CODIGO_CLIENTE = 601");
  s.execute("INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, PLACA_VEICULO, UF_PLACA,"
            " CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF) VALUES (701, 'TRANSPORTES RAPIDO OESTE LTDA',"
            " 'QAB1C23', 'MT', '34567890000130', '132223334', 'AV. DAS TORRES', '900', 'DISTRITO INDUSTRIAL', 'CUIABA',"
            " 'MT')");
  s.execute("INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, DESCRICAO) VALUES"
            " (1, '01022990', 'BOVINOS VIVOS')");
  s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO,"
            " ID_CLASSIFICACAO_FISCAL) VALUES (7001, 'BOI GORDO', 'CB', 'D', 1), (7002, 'VACA GORDA', 'CB', 'D', 1)");
  s.execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO)"
            " SELECT 901, 'TIT', 'TITULO' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO"
            " WHERE SEQUENCIAL_ESPECIE_TITULO = 901)");
  // Keys far from the ones tests give their own rows.
  long long titulo = 97000;
  const Supplier customer{601, "FAZENDA BOA VISTA LTDA", "23456789000276", "MT"};
  // Company 3's note comes out on the Telvar form through the Vellun and Selvara layouts.
  for (int empresa : {kDemoCompany, 4, 5, 3}) {
    const double emission = today - 3;
    const double total = 48750.00;
    s.execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_CLIENTE, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA,"
        " SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, TOTAL_PRODUTOS, SENHA, ORIGEM, CONFERIDA, SITUACAO,"
        " SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, TIPO_FRETE, IMPORTADA, ID_MODELO_DOCUMENTO_EFD, DESCONTOS,"
        " FRETE, SEQUENCIAL_TRANSPORTADORA, ESPECIE_VOLUMES, PESO_BRUTO, PESO_LIQUIDO, OBSERVACOES, CHAVE_ACESSO_NFE)"
        " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA.NEXTVAL, 601, 601, :E, :N, '1', 'NFE', :EMI, :ENT, :T, :T,"
        " KORVA_MAT.SQ_SENHA_NOTA.NEXTVAL, 'M', 'N', 'A', 1, 1, 'C', 0, 55, 0, 0, :TR, 'CABECAS', 9750, 9500,"
        " 'GADO PARA ABATE. GTA 123456.', :K)",
        {{"E", empresa},
         {"K", accessKey(customer, emission, 55, 1, 7700 + empresa)},
         {"N", 7700 + empresa},
         {"EMI", db::Value::dateTime(emission)},
         {"ENT", db::Value::dateTime(today)},
         {"T", total},
         {"TR", empresa == kDemoCompany ? db::Value(701) : db::Value()}});
    const db::Value nota = s.scalar("SELECT MAX(SEQUENCIAL_NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA");
    s.execute("INSERT INTO KORVA_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA) VALUES (:I, :N)",
              {{"I", 100 + empresa}, {"N", nota}});
    int item = 0;
    // Each item whole, as the item forms store one: bought and stocked by the head in the corral, its goods
    // value, and the ICMS of its 12% on the whole value under a taxed code.
    for (auto [material, quantidade, unitario] : {std::tuple{7001, 15, 2250.0}, std::tuple{7002, 10, 1500.0}}) {
      s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA,"
                " CODIGO_MATERIAL, QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_TOTAL,"
                " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, VALOR_IPI, QUANTIDADE, QUANTIDADE_CONVERSAO,"
                " CODIGO_UNIDADE_MEDIDA, CODIGO_ALMOXARIFADO, VALOR_MERCADORIA, BASE_CALCULO_ICMS, VALOR_ICMS_NFE,"
                " CODIGO_TIPO_TRIBUTACAO, SITUACAO_TRIBUTARIA_ICMS)"
                " VALUES (:I, :N, :E, :M, :Q, 'CB', :U, :T, 1102, '000', 12, 0, :Q, :Q, 'CB', 3, :T, :T, :T * 0.12, 1, '000')",
                {{"I", nota.asDouble() * 10 + ++item},
                 {"N", nota},
                 {"E", empresa},
                 {"M", material},
                 {"Q", quantidade},
                 {"U", unitario},
                 {"T", quantidade * unitario}});
    }
    for (int parcela = 1; parcela <= 3; ++parcela)
      s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR,"
                " DATA_VENCIMENTO, SEQUENCIAL_ESPECIE_TITULO, SEQUENCIAL_NOTA_ENTRADA)"
                " VALUES (:S, :E, :NUM, 16250, :V, 901, :N)",
                {{"S", ++titulo},
                 {"E", empresa},
                 {"NUM", std::to_string(7700 + empresa) + "/" + std::to_string(parcela)},
                 {"V", db::Value::dateTime(today + 30 * parcela)},
                 {"N", nota}});
  }
  // The demo company's counter of the notes it numbers at their first print (Dunavel, Bremonte forms).
  s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA_SEQUENCIA (CODIGO_EMPRESA, SEQUENCIA_NOTA) SELECT :E, 88000 FROM DUAL"
            " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = :E)",
            {{"E", kDemoCompany}});
}


// The catalogues and rights an invoice meets on its way from the header to the closing: units and
// their conversions, stock rooms with the materials' stock rows, the tax situation codes of ICMS, IPI
// and PIS/COFINS, the CFOPs of the categories with the pairs that turn a supplier's exit CFOP and codes
// into the entry ones, the title species the user may use, payment conditions and the materials a
// person buys.
// The road's rows go in beside what the inbox's import data already gave the same tables (it runs
// inside loadDemoData, before this): a row whose key is already there is kept as it is.
struct KeepExisting {
  db::Session& session;
  long long execute(std::string_view sql, const db::Params& params = {}) {
    try {
      return session.execute(sql, params);
    } catch (const db::Error& e) {
      if (e.oracleCode() != db::ora::UniqueConstraint || sql.substr(0, 6) != "INSERT") throw;
      return 0;
    }
  }
  db::Value scalar(std::string_view sql, const db::Params& params = {}) { return session.scalar(sql, params); }
};

void road(db::Session& session, double today) {
  KeepExisting s{session};
  // Brazil as the invoice screens know it (55): the items' CFOP group shows and their IPI code is typed.
  s.execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55 WHERE ID_PAIS = 1");
  for (auto [code, name] : {std::pair{"UN", "UNIDADE"}, {"KG", "QUILOGRAMA"}, {"CX", "CAIXA"}, {"CB", "CABECA"},
                            {"PC", "PECA"}, {"LT", "LITRO"}, {"RL", "ROLO"}})
    s.execute("INSERT INTO KORVA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (:C, :D)",
              {{"C", code}, {"D", name}});
  s.execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES"
            " (1, 'ALMOXARIFADO CENTRAL', :E), (2, 'ALMOXARIFADO DE EMBALAGENS', :E), (3, 'CURRAL DE RECEPCAO', :E)",
            {{"E", kDemoCompany}});
  struct Material {
    int code;
    const char *name, *unit, *kind;
    int room;
    const char* boughtIn;  // a second unit it is bought in, with its factor
    double factor;
  };
  constexpr Material kMaterials[] = {
      {2001, "CAIXA DE PAPELAO ONDULADO 60X40", "UN", "M", 2, "CX", 25},
      {2002, "FILME PLASTICO STRETCH", "KG", "M", 2, "RL", 4},
      {2003, "SAL GROSSO PARA CHARQUE", "KG", "M", 1, "CX", 25},
      {2004, "DETERGENTE ALCALINO CLORADO", "LT", "M", 1, nullptr, 0},
      {2005, "LUVA NITRILICA DE PROTECAO", "PC", "M", 1, "CX", 100},
      // The freight a carrier's CT-e bills: a service, taken as used at once.
      {2010, "FRETE SOBRE COMPRAS", "UN", "S", 1, nullptr, 0},
  };
  for (const Material& m : kMaterials) {
    s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, TIPO_MATERIAL,"
              " APLICACAO_DIRETA, UTILIZA_LOTE_VALIDADE, CODIGO_ALMOXARIFADO) VALUES (:C, :N, :U, 'D', :T, :AD, 'N', :A)",
              {{"C", m.code}, {"N", m.name}, {"U", m.unit}, {"T", m.kind}, {"AD", std::string(m.kind) == "S" ? 1 : 0},
               {"A", m.room}});
    s.execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"
              " UNIDADE_DEFAULT) VALUES (:C, :U, 1, 1)",
              {{"C", m.code}, {"U", m.unit}});
    if (m.boughtIn)
      s.execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"
                " UNIDADE_DEFAULT) VALUES (:C, :U, :F, 0)",
                {{"C", m.code}, {"U", m.boughtIn}, {"F", m.factor}});
    s.execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (:A, :C, '1')",
              {{"A", m.room}, {"C", m.code}});
  }
  // The cattle of the printed notes arrive at the corral.
  s.execute("UPDATE KORVA_MAT.MATERIAL SET CODIGO_ALMOXARIFADO = 3, TIPO_MATERIAL = 'M', UTILIZA_LOTE_VALIDADE = 'N'"
            " WHERE CODIGO_MATERIAL IN (7001, 7002)");
  for (int material : {7001, 7002}) {
    s.execute("INSERT INTO KORVA_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO,"
              " UNIDADE_DEFAULT) VALUES (:C, 'CB', 1, 1)",
              {{"C", material}});
    s.execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (3, :C, '1')",
              {{"C", material}});
  }

  struct Cst {
    const char *code, *name;
    int kind;  // 1 taxed, 2 exempt, 3 other
  };
  constexpr Cst kIcms[] = {{"000", "TRIBUTADA INTEGRALMENTE", 1},
                           {"010", "TRIBUTADA E COM COBRANCA DO ICMS POR SUBSTITUICAO TRIBUTARIA", 1},
                           {"020", "COM REDUCAO DE BASE DE CALCULO", 1},
                           {"040", "ISENTA", 2},
                           {"041", "NAO TRIBUTADA", 2},
                           {"051", "DIFERIMENTO", 3},
                           {"060", "ICMS COBRADO ANTERIORMENTE POR SUBSTITUICAO TRIBUTARIA", 3},
                           {"090", "OUTRAS", 3}};
  for (const Cst& c : kIcms)
    s.execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
              " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES (:C, :D, :T, :ST, :R, :DI)",
              {{"C", c.code},
               {"D", c.name},
               {"T", c.kind},
               {"ST", std::string(c.code) == "010" || std::string(c.code) == "060" ? 1 : 0},
               {"R", std::string(c.code) == "020" ? 1 : 0},
               {"DI", std::string(c.code) == "051" ? 1 : 0}});
  // "003" is what a new item of a note takes before its own code is typed.
  constexpr Cst kIpi[] = {{"00", "ENTRADA COM RECUPERACAO DE CREDITO", 1}, {"01", "ENTRADA TRIBUTADA COM ALIQUOTA ZERO", 1},
                          {"02", "ENTRADA ISENTA", 2},                      {"03", "ENTRADA NAO TRIBUTADA", 2},
                          {"04", "ENTRADA IMUNE", 2},                       {"05", "ENTRADA COM SUSPENSAO", 3},
                          {"49", "OUTRAS ENTRADAS", 3},                     {"003", "ENTRADA NAO TRIBUTADA (PADRAO)", 2},
                          {"50", "SAIDA TRIBUTADA", 1},
                          {"53", "SAIDA NAO TRIBUTADA", 2},                 {"99", "OUTRAS SAIDAS", 3}};
  for (const Cst& c : kIpi)
    s.execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
              " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES (:C, :D, :O, :T, :Z)",
              {{"C", c.code},
               {"D", c.name},
               {"O", c.code[0] < '5' ? "E" : "S"},
               {"T", c.kind},
               {"Z", std::string(c.code) == "01" ? 1 : 0}});
  constexpr Cst kPisCofins[] = {{"01", "OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA", 1},
                                {"49", "OUTRAS OPERACOES DE SAIDA", 3},
                                {"50", "OPERACAO COM DIREITO A CREDITO - RECEITA TRIBUTADA NO MERCADO INTERNO", 1},
                                {"70", "OPERACAO DE AQUISICAO SEM DIREITO A CREDITO", 2},
                                {"73", "OPERACAO DE AQUISICAO A ALIQUOTA ZERO", 2},
                                {"98", "OUTRAS OPERACOES DE ENTRADA", 3},
                                {"99", "OUTRAS OPERACOES", 3}};
  for (const Cst& c : kPisCofins)
    s.execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
              " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO)"
              " VALUES (:C, :D, :O, :T, 0, 1, 1)",
              {{"C", c.code}, {"D", c.name}, {"O", std::atoi(c.code) >= 50 ? "E" : "S"}, {"T", c.kind}});

  // The credit codes' default rates, which an imported item takes with its code.
  s.execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = 1.65, ALIQ_PIS_CUMULATIVO = 0.65,"
            " ALIQ_COFINS_NAO_CUMULATIVO = 7.6, ALIQ_COFINS_CUMULATIVO = 3 WHERE CODIGO_SITUACAO_PIS_COFINS IN ('50', '53')");
  // The CFOPs of consumables and of the supplier's side that the pairs below turn into entries.
  struct Nature {
    int code;
    const char *name, *kind, *operation;
  };
  constexpr Nature kNatures[] = {{1101, "COMPRA PARA INDUSTRIALIZACAO", "DE", "E"},
                                 {2101, "COMPRA PARA INDUSTRIALIZACAO", "FE", "E"},
                                 {1556, "COMPRA DE MATERIAL PARA USO OU CONSUMO", "DE", "E"},
                                 {2556, "COMPRA DE MATERIAL PARA USO OU CONSUMO", "FE", "E"},
                                 {2353, "AQUISICAO DE SERVICO DE TRANSPORTE", "FE", "E"},
                                 {5101, "VENDA DE PRODUCAO DO ESTABELECIMENTO", "DE", "S"},
                                 {6101, "VENDA DE PRODUCAO DO ESTABELECIMENTO", "FE", "S"},
                                 {6102, "VENDA DE MERCADORIA", "FE", "S"},
                                 {5353, "PRESTACAO DE SERVICO DE TRANSPORTE", "DE", "S"},
                                 {6353, "PRESTACAO DE SERVICO DE TRANSPORTE", "FE", "S"}};
  for (const Nature& n : kNatures)
    s.execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
              " VALUES (:C, :N, :T, :O)",
              {{"C", n.code}, {"N", n.name}, {"T", n.kind}, {"O", n.operation}});
  // The PIS/COFINS credit base and kind of each entry CFOP, which the item takes with its CFOP.
  s.execute("INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES"
            " (1, 'AQUISICAO DE BENS PARA REVENDA'), (2, 'AQUISICAO DE BENS UTILIZADOS COMO INSUMO'),"
            " (13, 'OUTRAS OPERACOES COM DIREITO A CREDITO'), (14, 'ATIVIDADE DE TRANSPORTE DE CARGAS')");
  s.execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES"
            " (101, 'CREDITO VINCULADO EXCLUSIVAMENTE A RECEITA TRIBUTADA NO MERCADO INTERNO')");
  for (auto [cfop, base] : {std::pair{1101, 2}, {2101, 2}, {1102, 1}, {2102, 1}, {3102, 1}, {1202, 1}, {1556, 13},
                            {2556, 13}, {1353, 14}, {2353, 14}}) {
    s.execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (:C, :B)",
              {{"C", cfop}, {"B", base}});
    s.execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (:C, 101)",
              {{"C", cfop}});
  }
  struct Pair {
    int category, from, to;
  };
  constexpr Pair kCfopPairs[] = {{1, 5101, 1101}, {1, 6101, 2101}, {1, 5102, 1102}, {1, 6102, 2102},
                                 {2, 5353, 1353}, {2, 6353, 2353}, {4, 5102, 1556}, {4, 6102, 2556},
                                 {4, 5101, 1556}, {4, 6101, 2556}, {6, 5353, 1353}, {6, 6353, 2353}};
  // The import's data may already hold a category's pair for a code: one pair per code and category.
  for (const Pair& p : kCfopPairs)
    s.execute("INSERT INTO KORVA_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, CODIGO_NATUREZA_OPERACAO_DE,"
              " CODIGO_NATUREZA_OPERACAO_PARA, SEQUENCIAL_CATEGORIA_ENTRADA) SELECT"
              " KORVA_MAT.SQ_DEPARA_NATUREZA_OPERACAO.NEXTVAL, :DE, :PARA, :C FROM DUAL WHERE NOT EXISTS (SELECT 1"
              " FROM KORVA_MAT.DEPARA_NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO_DE = :DE AND"
              " SEQUENCIAL_CATEGORIA_ENTRADA = :C)",
              {{"DE", p.from}, {"PARA", p.to}, {"C", p.category}});
  for (int category : {1, 4}) {
    for (auto [from, to] : {std::pair{"000", "000"}, {"020", "020"}, {"040", "040"}, {"060", "060"}, {"090", "090"}})
      s.execute("INSERT INTO KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_SITUACAO_TRIBUTARIA, CODIGO_ST_DE,"
                " CODIGO_ST_PARA, SEQUENCIAL_CATEGORIA_ENTRADA) SELECT KORVA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA.NEXTVAL,"
                " :DE, :PARA, :C FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA WHERE"
                " CODIGO_ST_DE = :DE AND SEQUENCIAL_CATEGORIA_ENTRADA = :C)",
                {{"DE", from}, {"PARA", to}, {"C", category}});
    // The supplier's IPI code as the current import keys it (three digits) and as the first-generation
    // import reads it from the document (two).
    for (auto [from, to] : {std::pair{"050", "00"}, {"053", "03"}, {"099", "49"}, {"50", "00"}, {"53", "03"}, {"99", "49"}})
      s.execute("INSERT INTO KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_SITUACAO_TRIBUTARIA_IPI,"
                " CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA, CODIGO_CATEGORIA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA)"
                " SELECT KORVA_MAT.SQ_DEPARA_ST_IPI.NEXTVAL, :DE, :PARA, :C, :C FROM DUAL WHERE NOT EXISTS (SELECT 1"
                " FROM KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = :DE AND"
                " SEQUENCIAL_CATEGORIA_ENTRADA = :C)",
                {{"DE", from}, {"PARA", to}, {"C", category}});
    for (auto [from, to] : {std::pair{"01", "50"}, {"49", "98"}})
      s.execute("INSERT INTO KORVA_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, CODIGO_ST_PIS_COFINS_DE,"
                " CODIGO_ST_PIS_COFINS_PARA, CODIGO_CATEGORIA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA)"
                " SELECT KORVA_MAT.SQ_DEPARA_ST_PIS_COFINS.NEXTVAL, :DE, :PARA, :C, :C FROM DUAL WHERE NOT EXISTS"
                " (SELECT 1 FROM KORVA_MAT.DEPARA_ST_PIS_COFINS WHERE CODIGO_ST_PIS_COFINS_DE = :DE AND"
                " SEQUENCIAL_CATEGORIA_ENTRADA = :C)",
                {{"DE", from}, {"PARA", to}, {"C", category}});
  }

  // Purchases of raw material and of consumables enter the stock rooms: their items take quantities and
  // unit prices.
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (1, 4)");

  // Title species: the company's default and the categories' own, all of them allowed to the user.
  s.execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO,"
            " OBRIGATORIO_RATEIO_CUSTO_PAGAR, NECESSITA_APROVACAO) VALUES (902, 'DP', 'DUPLICATA', 0, 0),"
            " (903, 'BOL', 'BOLETO BANCARIO', 0, 0)");
  s.execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO)"
            " SELECT SEQUENCIAL_ESPECIE_TITULO, USER FROM KORVA_FIN.ESPECIE_TITULO");
  s.execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT) VALUES (:E, 902)",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SEQUENCIAL_ESPECIE_TITULO = 902"
            " WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (1, 3, 4, 5)");
  s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SEQUENCIAL_ESPECIE_TITULO = 903"
            " WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (2, 6)");
  // Payment conditions of sales orders and of purchases.
  // The instalment days are held by value: an initializer_list inside the outer list would point at an
  // array gone by the time the loop reads it.
  struct Condicao {
    int code;
    const char* name;
    std::vector<int> days;
  };
  const std::vector<Condicao> condicoes = {{1, "A VISTA", {0}}, {2, "30 DIAS", {30}}, {3, "30/60/90 DIAS", {30, 60, 90}}};
  for (const auto& [code, name, days] : condicoes) {
    s.execute("INSERT INTO KORVA_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO, TIPO_CONDICAO)"
              " VALUES (:C, :D, 1)",
              {{"C", code}, {"D", name}});
    for (int d : days)
      s.execute("INSERT INTO KORVA_VEN.PARCELA_CONDICAO (SEQUENCIAL_CONDICAO_PAGAMENTO, QUANTIDADE_DIAS) VALUES (:C, :D)",
                {{"C", code}, {"D", d}});
    s.execute("INSERT INTO KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (:C, :D)",
              {{"C", code}, {"D", name}});
  }

  // The demo company's printed note is an ordinary purchase here, so that the list finds it by its
  // number: no customer-return filing, an active supplier with its state, a carrier with its entity, and
  // an entry date older than the other invoices so that the list's first rows stay as they are.
  const double entry = today - 31, emission = entry - 2;
  const Supplier farm{601, "FAZENDA BOA VISTA LTDA", "23456789000276", "MT"};
  const db::Value note = s.scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E"
                                  " AND NOTA_ENTRADA = 7701",
                                  {{"E", kDemoCompany}});
  s.execute("DELETE FROM KORVA_VEN.DEVOLUCAO_CLIENTE WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", note}});
  s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = :ENT, DATA_EMISSAO = :EMI, CHAVE_ACESSO_NFE = :K"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
            {{"N", note},
             {"ENT", db::Value::dateTime(entry)},
             {"EMI", db::Value::dateTime(emission)},
             {"K", accessKey(farm, emission, 55, 1, 7701)}});
  s.execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A' WHERE CODIGO_FORNECEDOR = 601");
  s.execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, ATIVA, TIPO_ENTIDADE) VALUES (70,"
            " 'TRANSPORTES RAPIDO OESTE LTDA', 1, 'J')");
  s.execute("UPDATE KORVA_VEN.TRANSPORTADORA SET ID_ENTIDADE = 70 WHERE SEQUENCIAL_TRANSPORTADORA = 701");
}

// Every demo invoice of the list gets its item: the goods of its supplier (a freight CT-e its freight
// service) at the invoice's value, so that an invoice opened from either list shows what it bought.
void invoiceItems(db::Session& s) {
  const db::ResultSet notas = s.query(
      "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL, N.SEQUENCIAL_CATEGORIA_ENTRADA, NVL(F.UF, C.UF), N.ESPECIE"
      " FROM KORVA_MAT.NOTA_ENTRADA N LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
      " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
      " WHERE N.CODIGO_EMPRESA = :E AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA I"
      " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) ORDER BY N.SEQUENCIAL_NOTA_ENTRADA",
      {{"E", kDemoCompany}});
  struct Bem {
    int material;
    const char* unidade;
    int almoxarifado;
  };
  constexpr Bem kBens[] = {{2003, "KG", 1}, {2001, "UN", 2}, {2002, "KG", 2}, {2004, "LT", 1}, {2005, "PC", 1}};
  long long item = 96000;
  for (const auto& r : notas.rows) {
    const double total = r[1].asDouble();
    const int categoria = r[2].isNull() ? 1 : int(r[2].asInt());
    const bool dentro = r[3].asString() == "SP";
    const bool frete = r[4].asString() == "CTE";
    const Bem& b = kBens[std::size_t(r[0].asInt()) % 5];
    const double quantidade = frete ? 1 : 10;
    const int cfop = frete ? (dentro ? 1353 : 2353) : categoria == 3 ? 1202 : (dentro ? 1101 : 2101);
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA,"
              " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, CODIGO_UNIDADE_MEDIDA,"
              " UNIDADE_ENTRADA, VALOR_UNITARIO_ITEM, VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_TOTAL,"
              " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, VALOR_IPI)"
              " VALUES (:I, :N, :E, :M, :A, :Q, :Q, :U, :U, :V, :V, :T, :T, :CFOP, '090', 0, 0)",
              {{"I", ++item},
               {"N", r[0]},
               {"E", kDemoCompany},
               {"M", frete ? 2004 : b.material},
               {"A", frete ? 1 : b.almoxarifado},
               {"Q", quantidade},
               {"U", frete ? "LT" : b.unidade},
               {"V", total / quantidade},
               {"T", total},
               {"CFOP", cfop}});
  }
}

// The demo company's items carry what a clerk's installation gives an item: the farm's cattle bought
// from Mato Grosso for slaughter come in under the out-of-state CFOP of a purchase for industrial use,
// and every item has the PIS/COFINS credit base and kind its CFOP allows, the IPI code of an entry that
// bears no IPI, and the PIS/COFINS code of a purchase with credit at the non-cumulative rates, with
// its bases and values, so that an item opened and changed passes every check of the item forms.
void itemTaxes(db::Session& s) {
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = 2101 WHERE CODIGO_EMPRESA = :E"
            " AND CODIGO_NATUREZA_OPERACAO = 1102 AND SEQUENCIAL_NOTA_ENTRADA IN (SELECT N.SEQUENCIAL_NOTA_ENTRADA"
            " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CODIGO_EMPRESA = :E AND N.NOTA_ENTRADA = 7701)",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA I SET"
            " CODIGO_BASE_CREDITO = (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B"
            " WHERE B.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO),"
            " CODIGO_TIPO_CREDITO = (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T"
            " WHERE T.CODIGO_NATUREZA_OPERACAO = I.CODIGO_NATUREZA_OPERACAO)"
            " WHERE I.CODIGO_EMPRESA = :E AND I.CODIGO_BASE_CREDITO IS NULL",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA I SET"
            " DESCRICAO_BASE_CREDITO = (SELECT B.DESCRICAO FROM KORVA_FIS.BASE_CREDITO_PIS_COFINS B"
            " WHERE B.CODIGO_CREDITO = I.CODIGO_BASE_CREDITO),"
            " DESCRICAO_TIPO_CREDITO = (SELECT T.DESCRICAO FROM KORVA_FIS.TIPO_CREDITO_PIS_COFINS T"
            " WHERE T.CODIGO_CREDITO = I.CODIGO_TIPO_CREDITO)"
            " WHERE I.CODIGO_EMPRESA = :E",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '03' WHERE CODIGO_EMPRESA = :E"
            " AND SITUACAO_TRIBUTARIA_IPI IS NULL",
            {{"E", kDemoCompany}});
  s.execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_PIS = '50', SITUACAO_TRIBUTARIA_COFINS = '50',"
            " ALIQUOTA_PERCENTUAL_PIS = 1.65, ALIQUOTA_PERCENTUAL_COFINS = 7.6,"
            " BASE_CALCULO_PIS = VALOR_TOTAL, BASE_CALCULO_COFINS = VALOR_TOTAL,"
            " VALOR_PIS_NFE = ROUND(VALOR_TOTAL * 1.65 / 100, 2), VALOR_COFINS_NFE = ROUND(VALOR_TOTAL * 7.6 / 100, 2)"
            " WHERE CODIGO_EMPRESA = :E AND SITUACAO_TRIBUTARIA_PIS IS NULL",
            {{"E", kDemoCompany}});
}

// The demo gives many of its rows keys of its own (items from 96000, titles from 97000): every sequence
// whose table it feeds is moved past that table's highest key, so the screens' first new rows draw
// numbers no demo row holds. A sequence feeds the table of its name without the "SQ_" prefix, keyed by
// the table's one-column primary key or, where it declares none, by its SEQUENCIAL_/ID_ column.
void sequencesAboveDemoKeys(db::Session& s) {
  sqlite3* db = s.handle();
  auto keyOf = [db](const std::string& table) -> std::string {
    sqlite3_stmt* st = nullptr;
    const std::string pragma = "PRAGMA table_info(\"" + table + "\")";
    if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &st, nullptr) != SQLITE_OK) return {};
    const std::string bare = table.substr(table.find('.') + 1);
    std::vector<std::string> primary;
    std::string named;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      if (sqlite3_column_int(st, 5) > 0) primary.push_back(column);
      if (column == "SEQUENCIAL_" + bare || column == "ID_" + bare) named = column;
    }
    sqlite3_finalize(st);
    return primary.size() == 1 ? primary.front() : primary.empty() ? named : std::string();
  };
  const auto sequences = s.query("SELECT SEQUENCE_NAME FROM SEQUENCES WHERE INCREMENT_BY > 0");
  for (const auto& r : sequences.rows) {
    const std::string name = r[0].asString();
    const size_t dot = name.find('.');
    if (dot == std::string::npos || name.compare(dot + 1, 3, "SQ_") != 0) continue;
    const std::string table = name.substr(0, dot) + "." + name.substr(dot + 4);
    const std::string key = keyOf(table);
    if (key.empty()) continue;
    s.execute("UPDATE SEQUENCES SET LAST_NUMBER = (SELECT MAX(\"" + key + "\") FROM \"" + table + "\")"
              " WHERE SEQUENCE_NAME = :N AND LAST_NUMBER < (SELECT MAX(\"" + key + "\") FROM \"" + table + "\")",
              {{"N", name}});
  }
}

}  // namespace

std::string xmlExportFolderBeside(const std::string& databaseFile) {
  std::error_code ec;
  const auto file = std::filesystem::absolute(databaseFile, ec);
  return ((ec ? std::filesystem::path(databaseFile) : file).parent_path() / "xml-exportado").string();
}

void loadDemoRoad(db::Session& session) {
  const bool own = !session.inTransaction();
  if (own) session.startTransaction();
  try {
    road(session, std::floor(session.now()));
    invoiceItems(session);
    itemTaxes(session);
    loadDemoFinance(session, std::floor(session.now()));
    sequencesAboveDemoKeys(session);
    if (own) session.commit();
  } catch (...) {
    if (own) session.rollback();
    throw;
  }
}

void loadDemoData(db::Session& session, const std::string& xmlFolder) {
  const bool own = !session.inTransaction();
  if (own) session.startTransaction();
  try {
    const double today = std::floor(session.now());
    // The real is the national currency and the dollar the first foreign one: the payables screens
    // tell a title's currency by them.
    session.execute("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_NOTA_ENTRADA_UNIFICADA, CODIGO_PAIS_EMPRESA,"
                    " CALCULO_FATURAMENTO, MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1) SELECT 1, 1058, 1, 1, 2 FROM DUAL"
                    " WHERE NOT EXISTS (SELECT 1 FROM KORVA.CONFIG_KORVA)");
    reference(session, xmlFolder);
    headerReference(session);
    invoices(session, today);
    inbox(session, today);
    printedNotes(session, today);
    loadDemoImport(session, today);
    sequencesAboveDemoKeys(session);
    if (own) session.commit();
  } catch (...) {
    if (own) session.rollback();
    throw;
  }
}

}  // namespace database
