/*
 * Builds the NF-e text that the benchmarks parse and names the leaves they read from it. The text
 * is a fixed head, one block per item and a fixed tail, joined in a single string. Nothing in it
 * depends on a clock or on chance, so the same item count gives the same bytes. The lists and the
 * item block go together: a reader looks up each listed name in its group, so a tag renamed in one
 * must be renamed in the other.
 */
#include "NfeSample.h"

namespace bench_xml {

// Constants at namespace scope are private to their file by default; the extern declarations in
// the header are what let other files link to these lists.
const std::vector<const char*> kProdLeaves = {"cProd", "cEAN", "xProd", "NCM", "CFOP", "uCom", "qCom",
                                              "vUnCom", "vProd", "uTrib", "qTrib", "vUnTrib"};
const std::vector<const char*> kIcms00Leaves = {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"};
const std::vector<const char*> kPisAliqLeaves = {"CST", "vBC", "pPIS", "vPIS"};
const std::vector<const char*> kCofinsAliqLeaves = {"CST", "vBC", "pCOFINS", "vCOFINS"};

std::string nfeWithItems(int items) {
  std::string s;
  // Reserving up front avoids copying the text as it grows: 500 items reserve 500 * 2200 + 4096 =
  // 1,104,096 bytes.
  s.reserve(static_cast<std::size_t>(items) * 2200 + 4096);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n"
       "  <NFe>\n    <infNFe Id=\"NFe35241112345678000199550010000012341000012340\" versao=\"4.00\">\n"
       "      <ide><cUF>35</cUF><cNF>00001234</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>1234</nNF>"
       "<dhEmi>2024-11-05T10:15:00-03:00</dhEmi><tpNF>1</tpNF></ide>\n"
       "      <emit><CNPJ>12345678000199</CNPJ><xNome>Frigorifico Exemplo Ltda</xNome></emit>\n";
  // Numbering starts at 1, as nItem does. With zero items the document is still well formed, just
  // without a det.
  for (int i = 1; i <= items; ++i) {
    std::string n = std::to_string(i);
    s += "      <det nItem=\"" + n + "\">\n        <prod>\n";
    s += "          <cProd>P" + n + "</cProd>\n          <cEAN>SEM GTIN</cEAN>\n";
    s += "          <xProd>CARNE BOVINA RESFRIADA CORTE " + n + " - EMBALAGEM A VACUO - LOTE DE PRODUCAO</xProd>\n";
    s += "          <NCM>02013000</NCM>\n          <CEST>1700100</CEST>\n          <CFOP>5101</CFOP>\n";
    s += "          <uCom>KG</uCom>\n          <qCom>" + n + ".5000</qCom>\n          <vUnCom>18.5000000000</vUnCom>\n";
    // The amount is glued together as text, not calculated: item 7 gets 70.00, whatever its
    // quantity of 7.5000 and price of 18.50 would make.
    s += "          <vProd>" + n + "0.00</vProd>\n          <cEANTrib>SEM GTIN</cEANTrib>\n          <uTrib>KG</uTrib>\n";
    s += "          <qTrib>" + n + ".5000</qTrib>\n          <vUnTrib>18.5000000000</vUnTrib>\n          <indTot>1</indTot>\n";
    s += "          <rastro><nLote>L" + n + "</nLote><qLote>1.000</qLote><dFab>2024-11-01</dFab><dVal>2024-12-01</dVal></rastro>\n";
    s += "        </prod>\n        <imposto>\n          <vTotTrib>12.34</vTotTrib>\n          <ICMS>\n            <ICMS00>\n";
    s += "              <orig>0</orig>\n              <CST>00</CST>\n              <modBC>3</modBC>\n";
    s += "              <vBC>" + n + "0.00</vBC>\n              <pICMS>12.00</pICMS>\n              <vICMS>1.20</vICMS>\n";
    s += "            </ICMS00>\n          </ICMS>\n";
    s += "          <IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>\n";
    s += "          <PIS>\n            <PISAliq>\n              <CST>01</CST>\n              <vBC>" + n +
         "0.00</vBC>\n              <pPIS>1.65</pPIS>\n              <vPIS>0.17</vPIS>\n            </PISAliq>\n          </PIS>\n";
    s += "          <COFINS>\n            <COFINSAliq>\n              <CST>01</CST>\n              <vBC>" + n +
         "0.00</vBC>\n              <pCOFINS>7.60</pCOFINS>\n              <vCOFINS>0.76</vCOFINS>\n            </COFINSAliq>\n"
         "          </COFINS>\n";
    s += "        </imposto>\n        <infAdProd>Produto inspecionado SIF 1234 - conservar entre 0 e 4 graus</infAdProd>\n";
    s += "      </det>\n";
  }
  s += "      <total><ICMSTot><vNF>1000.00</vNF></ICMSTot></total>\n    </infNFe>\n  </NFe>\n"
       "  <protNFe versao=\"4.00\"><infProt><chNFe>35241112345678000199550010000012341000012340</chNFe>"
       "<cStat>100</cStat></infProt></protNFe>\n</nfeProc>\n";
  return s;
}

}  // namespace bench_xml
