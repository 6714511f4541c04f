#pragma once
// The supplier's document compared with itself before anything of it is used: its access key is one
// (44 digits whose last is the check digit of the other 43), the items add up to the products' total
// and the products' total with the taxes, freight and discounts adds up to the document's total. A
// document that disagrees with itself is refused, naming the field and the document, when it is
// bound (ExecutaWS): before the mapping screen shows it and long before anything is stored.
#include <string>

#include "platform/xml/bind/BoundNode.h"

namespace xmlimport::engine {

// The bound document (an NF-e, or a CT-e when cte) checked; throws std::runtime_error with the
// refusal's text, returns when the document agrees with itself.
void ConfereDocumento(const xml::bind::BoundNode* raiz, bool cte);

// The access key of an infNFe or infCte Id (its "NFe" or "CTe" prefix taken off) when it is 44
// digits with a valid check digit; empty otherwise.
std::string ChaveAcessoDoId(const std::string& id);

}  // namespace xmlimport::engine
