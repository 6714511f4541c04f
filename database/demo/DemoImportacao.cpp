/*
 * Prepares a demo company's database so that a downloaded NF-e can be mapped and entered as a
 * purchase. It first fills in the master rows: units, materials, stock rows, tax codes and the
 * pairs that turn a supplier's codes into entry codes. It then builds the XML of each listed
 * document and stores it under the key of its inbox row. The constant tables tie the two halves
 * together, since product codes, CFOP and tax codes written into the XML must agree with the rows
 * and pairs stored here. Suppliers, company and inbox rows are read, not made, so they have to be
 * loaded earlier.
 */
#include "database/demo/DemoImportacao.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "database/demo/DemoData.h"
#include "platform/db/Dates.h"

namespace database {

namespace {

// "yyyy-mm-dd" of a day serial, as an NF-e writes its dates.
std::string dataIso(double serial) {
  // The floor drops a time of day, so a serial with a fraction still gives its own day.
  const db::dates::Civil c = db::dates::fromSerial(std::floor(serial));
  char texto[16];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02d", c.year, c.month, c.day);
  return texto;
}

// Prints with a fixed number of decimals: 1.1412 with casas = 10 gives "1.1412000000". The XML
// needs a point as separator, which snprintf takes from the C locale's numeric setting.
std::string valor(double v, int casas = 2) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", casas, v);
  return b;
}

// Rounds to whole cents, halves away from zero: 18.8298 becomes 18.83.
double centavos(double v) { return std::round(v * 100) / 100; }

// The demo's own materials, each in its unit, kept in stock room 1.
struct Material {
  // The key that kAprendidos refers to; a code changed here must change there too.
  int codigo;
  const char* nome;
  const char* unidade;
};
constexpr Material kMateriais[] = {
    {8101, "SAL GROSSO PARA SALGA", "SC"},
    {8102, "SACO PARA EMBALAGEM A VACUO 30X40", "UN"},
    {8103, "CAIXA DE PAPELAO ONDULADO 40X30X20", "UN"},
    {8104, "FITA ADESIVA TRANSPARENTE 48MM", "UN"},
};
// cadastros inserts this room before the materials and stock rows that carry its code.
constexpr int kAlmoxarifado = 301;

// A product line of an NF-e: the supplier's code and name, unit, quantity and unit price, and its
// ICMS rate.
struct Produto {
  // Goes out as cProd. A line counts as already known only if kAprendidos has the same text for
  // the supplier.
  const char* codigo;
  const char* nome;
  const char* ncm;
  const char* unidade;
  // aliquotaIcms is a percentage: 12 means 12%, not 0.12.
  double quantidade, unitario, aliquotaIcms;
};

// An NF-e of the inbox (by its number) with its lines and instalments (days after issue).
struct Documento {
  // Picks the inbox row through its NNF column, and is also written as the note number and the
  // invoice number.
  long long numero;
  // One CFOP serves all lines of the document. It needs a pair in cadastros, as 6102 has with
  // 2102.
  const char* cfop;
  std::vector<Produto> produtos;
  // The number of entries sets the number of instalments: {30, 60} makes two, due 30 and 60 days
  // after issue.
  std::vector<int> prazos;
};

// 50003 (AGROPECUARIA VALE VERDE, MT), the inbox's downloaded NF-e: its salt taught by the supplier's
// earlier invoices, its vacuum bags not, so the user maps them on the screen.
const Documento kDocumentos[] = {
    {50003, "6102",
     {{"SAL-25", "SAL GROSSO PARA SALGA 25KG", "25010020", "SC", 40, 45.00, 12},
      {"EMB-3040", "SACO PARA EMBALAGEM A VACUO 30X40", "39232190", "UN", 1000, 1.1412, 12}},
     {30, 60}},
};

// States that a supplier's product code stands for one of the demo's materials; it becomes a
// MATERIAL_FORNECEDOR row.
struct Aprendido {
  int fornecedor;
  const char* produto;
  int material;
};
// Adding EMB-3040 here would remove the one line left for mapping by hand.
constexpr Aprendido kAprendidos[] = {{104, "SAL-25", 8101}};

// The issuer as its FORNECEDOR row gives it; uf also decides whether the sale counts as within the
// state.
struct Emitente {
  std::string cnpj, nome, uf;
};

// Builds the whole document as one string: first the lines while summing their taxes, then the
// instalments from the rounded total, and last the envelope that puts both in place. The order
// matters because the instalments and totals need the finished sums.
std::string nfe(const std::string& chave, const Emitente& e, const std::string& destinatario, const Documento& d,
                double emissao) {
  std::string det;
  // The sums add amounts already rounded per line, so the totals agree with the lines printed. For
  // 50003 the products give 1800.00 + 1141.20 = 2941.20 and the ICMS 216.00 + 136.94 = 352.94.
  double vProd = 0, vIcms = 0, vPis = 0, vCofins = 0;
  int item = 0;
  for (const Produto& p : d.produtos) {
    const double total = centavos(p.quantidade * p.unitario);
    // The PIS and COFINS rates stand here as numbers and again as text in pPIS and pCOFINS below;
    // change both together.
    const double icms = centavos(total * p.aliquotaIcms / 100), pis = centavos(total * 1.65 / 100),
                 cofins = centavos(total * 7.6 / 100);
    vProd += total;
    vIcms += icms;
    vPis += pis;
    vCofins += cofins;
    // The tax codes written here, ICMS origin 0 with CST 00, IPI 53 and PIS/COFINS 01, answer to
    // the pairs '000', '053' and '01' in cadastros. A different code here needs its own pair
    // there.
    det += "<det nItem=\"" + std::to_string(++item) + "\"><prod><cProd>" + p.codigo + "</cProd><cEAN>SEM GTIN</cEAN><xProd>" +
           p.nome + "</xProd><NCM>" + p.ncm + "</NCM><CFOP>" + d.cfop + "</CFOP><uCom>" + p.unidade + "</uCom><qCom>" +
           valor(p.quantidade, 4) + "</qCom><vUnCom>" + valor(p.unitario, 10) + "</vUnCom><vProd>" + valor(total) +
           "</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>" + p.unidade + "</uTrib><qTrib>" + valor(p.quantidade, 4) +
           "</qTrib><vUnTrib>" + valor(p.unitario, 10) + "</vUnTrib><indTot>1</indTot></prod><imposto>"
           "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" + valor(total) + "</vBC><pICMS>" +
           valor(p.aliquotaIcms) + "</pICMS><vICMS>" + valor(icms) + "</vICMS></ICMS00></ICMS>"
           "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"
           "<PIS><PISAliq><CST>01</CST><vBC>" + valor(total) + "</vBC><pPIS>1.65</pPIS><vPIS>" + valor(pis) +
           "</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>" + valor(total) +
           "</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>" + valor(cofins) + "</vCOFINS></COFINSAliq></COFINS></imposto></det>";
  }
  // Adding doubles can leave a tiny binary residue; it is removed before the total is divided.
  vProd = centavos(vProd);
  std::string cobr = "<cobr><fat><nFat>" + std::to_string(d.numero) + "</nFat><vOrig>" + valor(vProd) +
                     "</vOrig><vDesc>0.00</vDesc><vLiq>" + valor(vProd) + "</vLiq></fat>";
  // The instalments share the total; the last takes what the cents left.
  double restante = vProd;
  // 2941.20 over two terms gives 1470.60 twice, while 100.00 over three would give 33.33, 33.33
  // and 33.34. With no terms the loop does not run, so nothing is divided by zero.
  for (std::size_t i = 0; i < d.prazos.size(); ++i) {
    const double parcela = i + 1 == d.prazos.size() ? centavos(restante) : centavos(vProd / double(d.prazos.size()));
    restante -= parcela;
    // Pads the number to three digits, "001" to "009" and then "010", which holds up to 99
    // instalments.
    cobr += "<dup><nDup>" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1) + "</nDup><dVenc>" +
            dataIso(emissao + d.prazos[i]) + "</dVenc><vDup>" + valor(parcela) + "</vDup></dup>";
  }
  cobr += "</cobr>";
  // cUF and cNF are cut out of the access key so that they agree with it; a key shorter than 35
  // characters makes substr throw. The recipient is fixed in SP, so idDest is 1 for an issuer
  // there and 2 for one elsewhere, such as MT. vNF can equal vProd because freight, insurance,
  // discount, IPI and other charges are all zero.
  return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + chave +
         "\" versao=\"4.00\"><ide><cUF>" + chave.substr(0, 2) + "</cUF><cNF>" + chave.substr(35, 8) +
         "</cNF><natOp>VENDA DE MERCADORIA</natOp><mod>55</mod><serie>1</serie><nNF>" + std::to_string(d.numero) +
         "</nNF><dhEmi>" + dataIso(emissao) + "T08:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>" +
         (e.uf == "SP" ? "1" : "2") + "</idDest><tpImp>1</tpImp><tpEmis>1</tpEmis><tpAmb>1</tpAmb><finNFe>1</finNFe>"
         "</ide><emit><CNPJ>" + e.cnpj + "</CNPJ><xNome>" + e.nome + "</xNome><enderEmit><UF>" + e.uf +
         "</UF></enderEmit><CRT>3</CRT></emit><dest><CNPJ>" + destinatario +
         "</CNPJ><xNome>ZARVENTO ALIMENTOS S/A</xNome><enderDest><UF>SP</UF></enderDest></dest>" + det +
         "<total><ICMSTot><vBC>" + valor(vProd) + "</vBC><vICMS>" + valor(centavos(vIcms)) +
         "</vICMS><vICMSDeson>0.00</vICMSDeson><vBCST>0.00</vBCST><vST>0.00</vST><vProd>" + valor(vProd) +
         "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vPIS>" +
         valor(centavos(vPis)) + "</vPIS><vCOFINS>" + valor(centavos(vCofins)) + "</vCOFINS><vOutro>0.00</vOutro><vNF>" +
         valor(vProd) + "</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp>" + cobr +
         "</infNFe></NFe></nfeProc>";
}

// Tests and inserts in one statement. A row that meets condicao stays untouched even if its other
// columns differ, so editing a constant does not update a database already loaded. The name and
// SQL arguments are pasted into the statement and must be fixed text; data goes through p, whose
// names condicao and valores share.
void insereSeFalta(db::Session& s, const std::string& tabela, const std::string& condicao, const std::string& colunas,
                   const std::string& valores, const db::Params& p) {
  s.execute("INSERT INTO " + tabela + " (" + colunas + ") SELECT " + valores + " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM " +
                tabela + " WHERE " + condicao + ")",
            p);
}

// Each step fills only missing rows or null columns, so it can run again over loaded data. Rows
// referred to by others go in first: room and units before materials, entry codes before the pairs
// that lead to them.
void cadastros(db::Session& s) {
  // The suppliers' entities carry the names the import shows for the issuer.
  s.execute("UPDATE KORVA_VEN.ENTIDADE SET NOME = RAZAO_SOCIAL WHERE NOME IS NULL");
  // MAX keeps the subquery to one value when several suppliers share an entity; an entity with no
  // supplier keeps its null UF.
  s.execute("UPDATE KORVA_VEN.ENTIDADE SET UF = (SELECT MAX(F.UF) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE ="
            " KORVA_VEN.ENTIDADE.ID_ENTIDADE) WHERE UF IS NULL");
  insereSeFalta(s, "KORVA_MAT.ALMOXARIFADO", "CODIGO_ALMOXARIFADO = :A", "CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA",
                ":A, 'ALMOXARIFADO DE INSUMOS', :E", {{"A", kAlmoxarifado}, {"E", kDemoCompany}});
  for (const auto& [unidade, descricao] : {std::pair{"SC", "SACO"}, std::pair{"UN", "UNIDADE"}})
    insereSeFalta(s, "KORVA_MAT.UNIDADE_MEDIDA", "CODIGO_UNIDADE_MEDIDA = :U", "CODIGO_UNIDADE_MEDIDA, DESCRICAO",
                  ":U, :D", {{"U", unidade}, {"D", descricao}});
  // The three inserts check separately, so a material that already exists still gets a missing
  // conversion or stock row.
  for (const Material& m : kMateriais) {
    insereSeFalta(s, "KORVA_MAT.MATERIAL", "CODIGO_MATERIAL = :M",
                  "CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, TIPO_MATERIAL, APLICACAO_DIRETA,"
                  " CODIGO_ALMOXARIFADO",
                  ":M, :N, :U, 'D', 'M', 0, :A", {{"M", m.codigo}, {"N", m.nome}, {"U", m.unidade}, {"A", kAlmoxarifado}});
    // Each material enters in its own unit at least (factor 1).
    insereSeFalta(s, "KORVA_MAT.CONVERSAO_UNIDADE", "CODIGO_MATERIAL = :M AND UNIDADE_MEDIDA_CONVERSAO = :U",
                  "CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, UNIDADE_DEFAULT", ":M, :U, 1, 1",
                  {{"M", m.codigo}, {"U", m.unidade}});
    // The check is on room and material together, so stock of the material in another room does
    // not prevent this row.
    insereSeFalta(s, "KORVA_MAT.ESTOQUE", "CODIGO_ALMOXARIFADO = :A AND CODIGO_MATERIAL = :M",
                  "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO", ":A, :M, '1'", {{"A", kAlmoxarifado}, {"M", m.codigo}});
  }
  // The entry codes the category maps the documents' codes onto (the documents' own codes need no row).
  insereSeFalta(s, "KORVA_FIS.SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA = '00'",
                "CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO",
                "'00', 'TRIBUTADA INTEGRALMENTE', 1, 0, 0", {});
  // The target of the IPI pair '053' below.
  insereSeFalta(s, "KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI = '03'",
                "CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO",
                "'03', 'ENTRADA NAO TRIBUTADA', 'E', 3, 0", {});
  // This '53' is the PIS/COFINS entry code that '01' maps to. It is unrelated to the IPI code 53
  // in the XML, which maps to '03'.
  insereSeFalta(s, "KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "CODIGO_SITUACAO_PIS_COFINS = '53'",
                "CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO,"
                " ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO, ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO",
                "'53', 'OPERACAO COM DIREITO A CREDITO - RECEITAS TRIBUTADAS E NAO TRIBUTADAS', 'E', 1, 0, 1.65, 0.65,"
                " 7.6, 3",
                {});
  // The purchase category's pairs: the suppliers' sale CFOPs and codes to the company's entry ones.
  constexpr int kCategoria = 1;
  // The ID comes from a sequence and cannot show a repeat, so the check uses the source code and
  // the category. Document 50003 uses the 6102 pair.
  for (const auto& [de, para] : {std::pair{5102, 1102}, std::pair{6102, 2102}})
    insereSeFalta(s, "KORVA_MAT.DEPARA_NATUREZA_OPERACAO",
                  "CODIGO_NATUREZA_OPERACAO_DE = :D AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                  "ID_DEPARA_NATUREZA_OPERACAO, CODIGO_NATUREZA_OPERACAO_DE, CODIGO_NATUREZA_OPERACAO_PARA,"
                  " SEQUENCIAL_CATEGORIA_ENTRADA",
                  "KORVA_MAT.SQ_DEPARA_NATUREZA_OPERACAO.NEXTVAL, :D, :P, :C", {{"D", de}, {"P", para}, {"C", kCategoria}});
  // The source code has three digits: the origin 0 followed by the CST 00.
  insereSeFalta(s, "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE = '000' AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                "ID_DEPARA_SITUACAO_TRIBUTARIA, CODIGO_ST_DE, CODIGO_ST_PARA, SEQUENCIAL_CATEGORIA_ENTRADA",
                "KORVA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA.NEXTVAL, '000', '00', :C", {{"C", kCategoria}});
  // Both category columns receive the same value, but the check looks only at
  // SEQUENCIAL_CATEGORIA_ENTRADA.
  insereSeFalta(s, "KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI",
                "CODIGO_SITUACAO_IPI_DE = '053' AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                "ID_DEPARA_SITUACAO_TRIBUTARIA_IPI, CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA,"
                " CODIGO_CATEGORIA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA",
                "KORVA_MAT.SQ_DEPARA_ST_IPI.NEXTVAL, '053', '03', :C, :C", {{"C", kCategoria}});
  insereSeFalta(s, "KORVA_MAT.DEPARA_ST_PIS_COFINS",
                "CODIGO_ST_PIS_COFINS_DE = '01' AND SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                "ID_DEPARA_ST_PIS_COFINS, CODIGO_ST_PIS_COFINS_DE, CODIGO_ST_PIS_COFINS_PARA, CODIGO_CATEGORIA_ENTRADA,"
                " SEQUENCIAL_CATEGORIA_ENTRADA",
                "KORVA_MAT.SQ_DEPARA_ST_PIS_COFINS.NEXTVAL, '01', '53', :C, :C", {{"C", kCategoria}});
  // What earlier invoices taught about the suppliers' products.
  for (const Aprendido& a : kAprendidos)
    insereSeFalta(s, "KORVA_MAT.MATERIAL_FORNECEDOR", "CODIGO_FORNECEDOR = :F AND CODIGO_MATERIAL_FORNECEDOR = :P",
                  "SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR",
                  "KORVA_MAT.SQ_MATERIAL_FORNECEDOR.NEXTVAL, :M, :F, :P",
                  {{"F", a.fornecedor}, {"P", a.produto}, {"M", a.material}});
  // The payable titles an import makes take the company's default species, where the company has its
  // material parameters.
  insereSeFalta(s, "KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO = 901",
                "SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO", "901, 'TIT', 'TITULO'", {});
  // Runs after species 901 is ensured, and leaves a default the company already has.
  s.execute("UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET SEQUENCIAL_ESPECIE_DEFAULT = 901 WHERE CODIGO_EMPRESA = :E"
            " AND SEQUENCIAL_ESPECIE_DEFAULT IS NULL",
            {{"E", kDemoCompany}});
}

// Needs the inbox rows and suppliers in place; today becomes the issue date from which the due
// dates are counted.
void documentos(db::Session& s, double today) {
  const std::string destinatario =
      s.scalar("SELECT KORVA.SO_NUMERO(CGC) FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", kDemoCompany}})
          .asString();
  for (const Documento& d : kDocumentos) {
    // Characters 7 to 20 of an access key are the issuer's CNPJ, after two digits of state and
    // four of year and month. The supplier's CGC must therefore be stored as the bare 14 digits to
    // match.
    const db::ResultSet r = s.query(
        "SELECT R.ID_MDECONSULTARETORNO, R.CHAVE, F.CGC, F.RAZAO_SOCIAL, F.UF FROM KORVA_FIS.MDE_CONSULTARETORNO R,"
        " KORVA_MAT.FORNECEDOR F WHERE R.CODIGO_EMPRESA = :E AND R.NNF = :N AND R.TIPO_CONSULTA = 'NFE'"
        " AND R.XML_DOWNLOAD = 'S' AND F.CGC = SUBSTR(R.CHAVE, 7, 14)",
        {{"E", kDemoCompany}, {"N", d.numero}});
    // A document whose inbox row is absent, not downloaded or without a matching supplier is
    // skipped without an error.
    if (r.empty()) continue;
    const db::Value id = r.rows[0][0];
    const std::string chave = r.rows[0][1].asString();
    const Emitente e{r.rows[0][2].asString(), r.rows[0][3].asString(), r.rows[0][4].asString()};
    const std::string texto = nfe(chave, e, destinatario, d, today);
    // Unlike the master rows, the XML is replaced on each run, so its dates follow the new today
    // and the key does not get a second row.
    s.execute("DELETE FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", chave}});
    s.execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, ID_MDECONSULTARETORNO, CHAVE, ARQUIVO_ZIP_NOME,"
              " ARQUIVO_XML) VALUES (KORVA_FIS.SQ_MDE_XMLNFE.NEXTVAL, :I, :K, :Z, :X)",
              {{"I", id}, {"K", chave}, {"Z", chave + ".xml"}, {"X", texto}});
  }
}

}  // namespace

// Issues no commit of its own.
void loadDemoImport(db::Session& session, double today) {
  cadastros(session);
  documentos(session, today);
}

}  // namespace database
