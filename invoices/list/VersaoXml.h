#pragma once
// The layout version of a supplier's electronic document, as the inbox generation and the XML
// acquisition dialog read it: a CT-e by the `versao` attribute of its process root through the CT-e
// binding, an NF-e by searching its text.
#include <string>

#include "platform/xml/bind/BoundDocument.h"

namespace invoices {

// NF-e: "2.00" when the text holds versao="2.00"; otherwise "4.00" when it holds versao="4.00", else
// "3.10" when it holds versao="3.10"; empty when none of them.
std::string VersaoXmlNFe(const std::string& texto);

// CT-e: loads the text into `documento`, binds it as a CT-e process and returns the root's `versao`;
// the bound root is left in `raiz` when given. The binding's error propagates for another root.
std::string VersaoXmlCTe(xml::bind::BoundDocument& documento, const std::string& texto,
                         xml::bind::BoundNode** raiz = nullptr);

// By species: "CTE" reads the CT-e way, any other the NF-e way.
std::string VersaoXml(xml::bind::BoundDocument& documento, const std::string& texto, const std::string& especie,
                      xml::bind::BoundNode** raiz = nullptr);

}  // namespace invoices
