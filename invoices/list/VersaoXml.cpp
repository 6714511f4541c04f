/*
 * Reads a document's layout version, by plain text search for an NF-e and through the XML binding
 * for a CT-e.
 */
#include "invoices/list/VersaoXml.h"

#include "fiscalxml/cte200.h"

namespace invoices {

std::string VersaoXmlNFe(const std::string& texto) {
    // Matches literally, double quotes included: versao='4.00' is not found.
    auto tem = [&](const char* v) { return texto.find(std::string("versao=\"") + v + "\"") != std::string::npos; };
    if (tem("2.00")) return "2.00";
    std::string versao;
    if (tem("3.10")) versao = "3.10";
    if (tem("4.00")) versao = "4.00";
    return versao;
}

std::string VersaoXmlCTe(xml::bind::BoundDocument& documento, const std::string& texto, xml::bind::BoundNode** raiz) {
    // The caller may reuse the document, so it is deactivated before its text is replaced.
    documento.setActive(false);
    documento.setXml(texto);
    auto& processo = cte200::BindCteProc200(documento);
    if (raiz) *raiz = &processo;
    return processo.versao();
}

std::string VersaoXml(xml::bind::BoundDocument& documento, const std::string& texto, const std::string& especie,
                      xml::bind::BoundNode** raiz) {
    // For any other species neither documento nor raiz is touched, so the caller must initialise
    // raiz itself.
    if (especie == "CTE") return VersaoXmlCTe(documento, texto, raiz);
    return VersaoXmlNFe(texto);
}

}  // namespace invoices
