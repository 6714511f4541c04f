#pragma once
// The tax groups of a supplier's item, read as the document writes them. Each tax comes in variants
// (ICMS00, ICMS10, ... ; IPITrib or IPINT; PISAliq, PISNT, ...); a reader tries the variants in a
// fixed order, takes the first whose code element is not empty and copies that variant's elements as
// texts ("." decimals). Nothing is computed and nothing is raised: a missing group or element gives
// empty texts. The variants and their elements are tables (Leitores.cpp).
#include <string>

#include "platform/xml/bind/BoundNode.h"

namespace xmlimport::category {

struct ImpostoLido {
    std::string cst;
    std::string aliquota, base, valor;
    std::string aliquotaSt, baseSt, valorSt;
    // The base reductions (pRedBC, pRedBCST) of the NF-e 4.00 screens.
    std::string reducao, reducaoSt;
};

// The ICMS group of an NF-e item (imposto/ICMS). The code is orig + CST, or the CSOSN of the Simples
// Nacional variants; the last variant, ICMSSN900, is read without a test. `valorIcms40` names the
// ICMS40 value element ("vICMSDeson", or "vICMS" in the 2.00 layout); `reducoes` reads the two base
// reductions.
ImpostoLido LeIcmsNFe(const xml::bind::BoundNode* icms, const char* valorIcms40, bool reducoes);
// The ICMS of a CT-e (infCte/imp). ICMS45 gives "0" as rate, base and value when `icms45Zeros`.
ImpostoLido LeIcmsCTe(const xml::bind::BoundNode* imp, bool icms45Zeros);
// imposto/IPI: IPINT gives its CST only; else IPITrib its CST, pIPI, vBC and vIPI.
ImpostoLido LeIpi(const xml::bind::BoundNode* ipi);
// imposto/PIS or imposto/COFINS ("PIS" or "COFINS"): Aliq, NT, Outr, Qtde in this order.
ImpostoLido LePisCofins(const xml::bind::BoundNode* grupo, const std::string& imposto);

}  // namespace xmlimport::category
