#pragma once
// Supplier documents written for a test: an NF-e (the NF-e namespace, read by every NF-e model) and
// a CT-e (read by the 2.00 and 1.04 models) with just the groups the load reads.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace xmlimport_teste {

struct Volume {
    std::string pesoB, pesoL, esp;
};
struct Dup {
    std::string nDup, dVenc, vDup;
};

// A money leaf as the document writes it ("183.00"), and its value.
inline std::string valorXml(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", std::round(v * 100) / 100);
    return t;
}
inline double valorDoXml(const std::string& t) { return t.empty() ? 0 : std::stod(t); }

struct NFeTeste {
    std::string id = "NFe51240344555666000172550010000012341000012343";
    std::string cnpj = "44555666000172", cpf;
    std::string dhEmi = "2024-03-05T10:00:00-04:00";  // "" leaves the element out
    std::string nNF = "1234";
    std::string vST = "1.00", vFrete = "10.00", vDesc = "2.00", vIPI = "5.00", vOutro = "3.00";
    // The totals agree as a supplier's do: vNF is the products with the ST, freight, IPI and other
    // costs, less the discount. Left empty, the products are what the items add up to (nfeComItens)
    // and the note their total; without items the note is 200.00 and the products what it leaves. A
    // test that writes one of them writes what it wants.
    std::string vProd, vNF;
    std::vector<Volume> vols;
    bool cobr = true;
    std::vector<Dup> dups;
    std::string placa = "ABC1D23", ufTransp = "GO";

    double partes() const {
        return valorDoXml(vST) + valorDoXml(vFrete) + valorDoXml(vIPI) + valorDoXml(vOutro) - valorDoXml(vDesc);
    }
    std::string produtos() const {
        if (!vProd.empty()) return vProd;
        return valorXml((vNF.empty() ? 200.00 : valorDoXml(vNF)) - partes());
    }
    std::string total() const { return vNF.empty() ? valorXml(valorDoXml(produtos()) + partes()) : vNF; }

    std::string xml() const {
        const std::string produtosNota = produtos(), totalNota = total();
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"" + id +
            "\" versao=\"4.00\"><ide><cUF>51</cUF><mod>55</mod><serie>1</serie><nNF>" + nNF + "</nNF>";
        if (!dhEmi.empty()) s += "<dhEmi>" + dhEmi + "</dhEmi>";
        s += "</ide><emit>";
        if (!cnpj.empty()) s += "<CNPJ>" + cnpj + "</CNPJ>";
        if (!cpf.empty()) s += "<CPF>" + cpf + "</CPF>";
        s += "<xNome>EMITENTE</xNome></emit><dest><CNPJ>11222333000181</CNPJ></dest>"
             "<total><ICMSTot><vST>" + vST + "</vST><vProd>" + produtosNota + "</vProd><vFrete>" + vFrete + "</vFrete><vDesc>" +
             vDesc + "</vDesc><vIPI>" + vIPI + "</vIPI><vOutro>" + vOutro + "</vOutro><vNF>" + totalNota +
             "</vNF></ICMSTot></total>"
             "<transp><modFrete>0</modFrete><transporta><xNome>TRANSP</xNome><UF>" + ufTransp +
             "</UF></transporta><veicTransp><placa>" + placa + "</placa><UF>GO</UF></veicTransp>";
        for (const Volume& v : vols)
            s += "<vol><qVol>1</qVol><esp>" + v.esp + "</esp><pesoL>" + v.pesoL + "</pesoL><pesoB>" + v.pesoB + "</pesoB></vol>";
        s += "</transp>";
        if (cobr) {
            s += "<cobr><fat><nFat>1234</nFat><vOrig>" + totalNota + "</vOrig></fat>";
            for (const Dup& d : dups)
                s += "<dup><nDup>" + d.nDup + "</nDup><dVenc>" + d.dVenc + "</dVenc><vDup>" + d.vDup + "</vDup></dup>";
            s += "</cobr>";
        }
        return s + "</infNFe></NFe></nfeProc>";
    }
};

struct InfNF {
    std::string mod, serie, nDoc, dEmi, vNF;
};

struct CTeTeste {
    std::string id = "CTe51240344555666000172570010000007891000007895";
    std::string cnpj = "44555666000172";
    std::string dhEmi = "2024-03-05T14:30:00-04:00";
    std::string nCT = "789", vTPrest = "1000.00";
    // The taker group: "toma03", "toma3" or "" (none), with its toma.
    std::string grupoToma = "toma03", toma = "0";
    std::string rem = "10000000000101", exped = "20000000000102", receb = "30000000000103",
                dest = "11222333000181", toma4 = "40000000000104";
    std::vector<InfNF> infNF;
    std::vector<std::string> infNFe;
    bool fat = false;
    std::string vOrig = "1000.00";
    std::vector<Dup> dups;
    std::string chCTe;  // a complementary CT-e of later layouts

    std::string xml() const {
        std::string s =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><CTe><infCte versao=\"3.00\" Id=\"" +
            id + "\"><ide><cUF>51</cUF><mod>57</mod><serie>2</serie><nCT>" + nCT + "</nCT><dhEmi>" + dhEmi +
            "</dhEmi><cMunIni>5103403</cMunIni><UFIni>MT</UFIni><cMunFim>5208707</cMunFim><UFFim>GO</UFFim>";
        if (!grupoToma.empty()) s += "<" + grupoToma + "><toma>" + toma + "</toma></" + grupoToma + ">";
        s += "<toma4><toma>4</toma><CNPJ>" + toma4 + "</CNPJ></toma4></ide>";
        s += "<emit>" + (cnpj.empty() ? std::string() : "<CNPJ>" + cnpj + "</CNPJ>") + "<xNome>TRANSP</xNome></emit>";
        s += "<rem><CNPJ>" + rem + "</CNPJ></rem><exped><CNPJ>" + exped + "</CNPJ></exped><receb><CNPJ>" + receb +
             "</CNPJ></receb><dest><CNPJ>" + dest + "</CNPJ></dest>";
        s += "<vPrest><vTPrest>" + vTPrest + "</vTPrest><vRec>" + vTPrest + "</vRec><Comp><xNome>FRETE</xNome><vComp>" +
             vTPrest + "</vComp></Comp></vPrest>";
        s += "<imp><ICMS><ICMS00><CST>00</CST><vBC>1.00</vBC><pICMS>12.00</pICMS><vICMS>0.12</vICMS></ICMS00></ICMS></imp>";
        if (chCTe.empty()) {
            s += "<infCTeNorm><infDoc>";
            for (const InfNF& n : infNF)
                s += "<infNF><mod>" + n.mod + "</mod><serie>" + n.serie + "</serie><nDoc>" + n.nDoc + "</nDoc><dEmi>" +
                     n.dEmi + "</dEmi><vNF>" + n.vNF + "</vNF></infNF>";
            for (const std::string& k : infNFe) s += "<infNFe><chave>" + k + "</chave></infNFe>";
            s += "</infDoc>";
            if (fat || !dups.empty()) {
                s += "<cobr>";
                if (fat) s += "<fat><nFat>1</nFat><vOrig>" + vOrig + "</vOrig></fat>";
                for (const Dup& d : dups)
                    s += "<dup><nDup>" + d.nDup + "</nDup><dVenc>" + d.dVenc + "</dVenc><vDup>" + d.vDup + "</vDup></dup>";
                s += "</cobr>";
            }
            s += "</infCTeNorm>";
        } else {
            s += "<infCteComp><chCTe>" + chCTe + "</chCTe></infCteComp>";
        }
        return s + "</infCte></CTe></cteProc>";
    }
};

}  // namespace xmlimport_teste
