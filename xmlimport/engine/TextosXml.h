#pragma once
// How the import reads values out of a supplier's document: dates day first as the screens keep
// them, decimals with the point of the document, and walks over a group's repeated elements.
#include <functional>
#include <string>
#include <string_view>

#include "platform/data/Variant.h"
#include "platform/xml/bind/BoundNode.h"

namespace xmlimport::engine {

// "2024-03-05" or "2024-03-05T10:00:00-03:00" -> "05/03/2024": characters 9-10, 6-7 and 1-4, so an
// empty text gives "//".
std::string DataDiaPrimeiro(std::string_view iso);
// The document's decimal ("1234.50") as a number; a text that is no number raises the platform's
// conversion error.
double NumeroXml(std::string_view texto);
// A "dd/mm/yyyy" text as a date; anything else raises the platform's conversion error.
data::DateTime DataTexto(const std::string& texto);
// The text of a child element, "" when the element has none (nothing is created).
std::string TextoFilho(const xml::bind::BoundNode* pai, std::string_view nome);
// The first child element of that name and the elements of the same name that follow it.
void ParaCada(const xml::bind::BoundNode* pai, std::string_view nome,
              const std::function<void(xml::bind::BoundNode&)>& f);

}  // namespace xmlimport::engine
