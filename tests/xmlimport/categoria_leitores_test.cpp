// The tax-group readers of a supplier's item as tables of variants, and the decoding of the
// document's codes and names.
#include <gtest/gtest.h>

#include "CenarioCategoria.h"
#include "xmlimport/category/Leitores.h"
#include "xmlimport/engine/Documento.h"

using namespace xmlimport_teste;
using xmlimport::category::ImpostoLido;

namespace {

// Joins the nine fields with bars in a fixed order, so one comparison covers the whole reading and
// a figure landing in the wrong field fails the test. An empty field leaves nothing between its
// bars, and eight bars alone are a reading with nothing in it.
std::string descreve(const ImpostoLido& l) {
    return l.cst + "|" + l.aliquota + "|" + l.base + "|" + l.valor + "|" + l.aliquotaSt + "|" + l.baseSt + "|" +
           l.valorSt + "|" + l.reducao + "|" + l.reducaoSt;
}

// The imposto of the first item of an NF-e holding one item with these groups.
struct Imposto {
    // The text has to be set before LigaNFe binds it; raiz is where grupo starts its walk.
    explicit Imposto(const ItemTeste& item) {
        doc.setXml(nfeComItens({item}));
        raiz = LigaNFe(ModeloNFe::Nfe400, doc).raiz;
    }
    // Each step before the last is followed without a check, so the document must hold the path
    // down to imposto. The result for the group itself is handed on as findChild gives it.
    const xml::bind::BoundNode* grupo(const char* nome) const {
        return raiz->findChild("NFe")->findChild("infNFe")->findChild("det")->findChild("imposto")->findChild(nome);
    }
    xml::bind::BoundDocument doc;
    xml::bind::BoundNode* raiz = nullptr;
};

}  // namespace

TEST(XmlImportCategoriaLeitores, TheNfeIcmsVariantsInTheirOrder) {
    struct Caso {
        const char* grupo;
        // Names the element the ICMS40 value is taken from: with vICMSDeson 5.00 and vICMS 3.00 in
        // the same group, the one named here is read and the other ignored.
        const char* valorIcms40;
        bool reducoes;
        const char* esperado;  // cst|rate|base|value|ST rate|ST base|ST value|reduction|ST reduction
    };
    // The code is the origin digit followed by the CST, so 1 and 30 give "130", while a CSOSN
    // stands without the origin, as in "102". ICMSSN101 puts pCredSN in the rate and vCredICMSSN
    // in the value.
    const Caso casos[] = {
        {"<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>",
         "vICMSDeson", true, "000|18.00|100.00|18.00|||||"},
        {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", "vICMSDeson", true, "102||||||||"},
        {"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>40.00</vBCSTRet><vICMSSTRet>7.20</vICMSSTRet></ICMSSN500>",
         "vICMSDeson", true, "500||40.00|||7.20|||"},
        // A variant the reader does not try reads as nothing.
        {"<ICMSPart><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMSPart>",
         "vICMSDeson", true, "||||||||"},
        {"<ICMS30><orig>1</orig><CST>30</CST><pRedBCST>25.00</pRedBCST><vBCST>80.00</vBCST><pICMSST>12.00</pICMSST>"
         "<vICMSST>9.60</vICMSST></ICMS30>",
         "vICMSDeson", true, "130||||12.00|80.00|9.60||25.00"},
        {"<ICMS20><orig>0</orig><CST>20</CST><pRedBC>33.33</pRedBC><vBC>66.67</vBC><pICMS>12.00</pICMS><vICMS>8.00</vICMS></ICMS20>",
         "vICMSDeson", true, "020|12.00|66.67|8.00||||33.33|"},
        // The NF-e 3.10 screens read no reductions.
        {"<ICMS20><orig>0</orig><CST>20</CST><pRedBC>33.33</pRedBC><vBC>66.67</vBC><pICMS>12.00</pICMS><vICMS>8.00</vICMS></ICMS20>",
         "vICMSDeson", false, "020|12.00|66.67|8.00|||||"},
        {"<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>5.00</vICMSDeson><vICMS>3.00</vICMS></ICMS40>", "vICMSDeson", false,
         "040|||5.00|||||"},
        {"<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>5.00</vICMSDeson><vICMS>3.00</vICMS></ICMS40>", "vICMS", false,
         "040|||3.00|||||"},
        {"<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.50</pCredSN><vCredICMSSN>2.50</vCredICMSSN></ICMSSN101>",
         "vICMSDeson", true, "101|2.50||2.50|||||"},
    };
    for (const Caso& c : casos) {
        ItemTeste item;
        item.icms = c.grupo;
        Imposto i(item);
        EXPECT_EQ(descreve(xmlimport::category::LeIcmsNFe(i.grupo("ICMS"), c.valorIcms40, c.reducoes)), c.esperado)
            << c.grupo;
    }
}

TEST(XmlImportCategoriaLeitores, IpiPisAndCofinsVariants) {
    ItemTeste item;
    // An invalid document with both IPI variants is read as not taxed.
    item.ipi = "<cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib>"
               "<IPINT><CST>53</CST></IPINT>";
    // A tax charged by quantity gives only its code and value: 10 units at 0.10 make the 1.00
    // read, but neither factor goes into the base or the rate.
    item.pis = "<PISQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>0.10</vAliqProd><vPIS>1.00</vPIS></PISQtde>";
    item.cofins = "<COFINSOutr><CST>99</CST><vBC>100.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>3.00</vCOFINS></COFINSOutr>";
    Imposto i(item);
    EXPECT_EQ(descreve(xmlimport::category::LeIpi(i.grupo("IPI"))), "53||||||||");
    EXPECT_EQ(descreve(xmlimport::category::LePisCofins(i.grupo("PIS"), "PIS")), "03|||1.00|||||");
    EXPECT_EQ(descreve(xmlimport::category::LePisCofins(i.grupo("COFINS"), "COFINS")), "99|3.00|100.00|3.00|||||");

    ItemTeste tributado;
    tributado.ipi = "<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI><vIPI>5.00</vIPI></IPITrib>";
    tributado.pis = "<PISNT><CST>07</CST></PISNT>";
    Imposto t(tributado);
    EXPECT_EQ(descreve(xmlimport::category::LeIpi(t.grupo("IPI"))), "50|5.00|100.00|5.00|||||");
    EXPECT_EQ(descreve(xmlimport::category::LePisCofins(t.grupo("PIS"), "PIS")), "07||||||||");
    // A null group must read as nothing, since an item may come without IPI.
    EXPECT_EQ(descreve(xmlimport::category::LeIpi(nullptr)), "||||||||");
}

TEST(XmlImportCategoriaLeitores, TheCteIcmsVariants) {
    struct Caso {
        const char* grupo;
        // Decides how a variant without figures reads: with it, ICMS45 gives "0" for rate, base
        // and value; without it, the three stay empty. ICMSOutraUF stays wholly empty even when it
        // is set.
        bool zeros;
        const char* esperado;
    };
    // A CT-e code carries no origin digit. For ICMS90 the three ST fields hold pRedBC 20.00, vBC
    // 80.00 again and vCred 1.00, and the two reduction fields stay empty.
    const Caso casos[] = {
        {"<ICMS90><CST>90</CST><pRedBC>20.00</pRedBC><vBC>80.00</vBC><pICMS>12.00</pICMS><vICMS>9.60</vICMS>"
         "<vCred>1.00</vCred></ICMS90>",
         true, "90|12.00|80.00|9.60|20.00|80.00|1.00||"},
        {"<ICMS45><CST>40</CST></ICMS45>", true, "40|0|0|0|||||"},
        {"<ICMS45><CST>40</CST></ICMS45>", false, "40||||||||"},
        {"<ICMSOutraUF><CST>90</CST><vBCOutraUF>10.00</vBCOutraUF></ICMSOutraUF>", true, "||||||||"},
    };
    for (const Caso& c : casos) {
        xml::bind::BoundDocument doc;
        doc.setXml(cteCom({}, "100.00", c.grupo));
        const auto* raiz = LigaCTe(ModeloCTe::Cte200, doc).raiz;
        // This reader takes the parent imp and finds the ICMS below it, unlike the NF-e reader,
        // which is given the ICMS group itself.
        const auto* imp = raiz->findChild("CTe")->findChild("infCte")->findChild("imp");
        EXPECT_EQ(descreve(xmlimport::category::LeIcmsCTe(imp, c.zeros)), c.esperado) << c.grupo;
    }
}

// The expected texts follow from turning each character back into its Windows-1252 byte and
// keeping the bytes only if they form UTF-8. C3 83 C2 A7 is the characters C3 and A7, whose two
// bytes are "ç"; a right "ç" gives the lone byte E7, which is no UTF-8, so the text stays.
TEST(XmlImportCategoriaLeitores, ATextEncodedTwiceIsDecodedOnceAndAnyOtherStays) {
    using xmlimport::category::Decodifica;
    const std::pair<const char*, const char*> casos[] = {
        {"PARAFUSO-12", "PARAFUSO-12"},
        {"A\xC3\x83\xC2\xA7\xC3\x83\xC2\xA3O", "A\xC3\xA7\xC3\xA3O"},  // "AÃ§Ã£O" -> "AçãO"
        {"A\xC3\xA7\xC3\xA3O", "A\xC3\xA7\xC3\xA3O"},                  // already right: "AçãO"
        {"\xC3\xA2\xE2\x80\x9A\xC2\xAC", "\xE2\x82\xAC"},              // "â‚¬" -> "€"
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},                              // "€" alone is no UTF-8 byte sequence
        {"\xC3\x83", "\xC3\x83"},                                      // "Ã" alone: a lead byte without its tail
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},                              // a character Windows-1252 has no byte for
        {"\xFF\xFE", "\xFF\xFE"},                                      // bytes that are no UTF-8 stay
        {"", ""},
    };
    for (const auto& [de, para] : casos) EXPECT_EQ(Decodifica(de), para) << de;
}
