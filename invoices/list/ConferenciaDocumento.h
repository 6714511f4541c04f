#pragma once
// A supplier's document compared with itself before anything of it is used. Its access key is one
// (44 digits whose last is the check digit of the other 43): checked when the document is bound, so
// that no other text is stored as the key or used in a file's name. An NF-e taken from the inbox
// adds up: its items make the products' total, and the products' total with the taxes, freight and
// discounts makes the document's total; one that does not is refused before the mapping screen shows
// it, so nothing of it is stored or closed. Each refusal names the field and the document.
#include <string>

#include "platform/xml/Node.h"

namespace invoices {

// The document element of an NF-e (its infNFe under it, or under its NFe) or, when cte, of a CT-e; throws
// std::runtime_error with the refusal's text when its Id holds no access key.
void ConfereChaveAcesso(const xml::Node& raiz, bool cte);

// The NF-e's items against ICMSTot/vProd and ICMSTot/vNF against the values that compose it; throws
// std::runtime_error with the refusal's text. A leaf that is absent or no number is not compared.
void ConfereTotaisNFe(const xml::Node& raiz);

// The access key of an infNFe or infCte Id (its "NFe" or "CTe" prefix taken off) when it is 44
// digits with a valid check digit; empty otherwise.
std::string ChaveAcessoDoId(const std::string& id);

}  // namespace invoices
