#pragma once
// The platform's failures in the clerk's language: the XML reader's reasons, the binding's and the
// conversions' English texts become Portuguese where a screen or a log shows them.
#include <exception>
#include <string>

#include "platform/xml/ParseError.h"

namespace shell {

// Why the reader refused a document, in Portuguese, with the line where it stopped
// ("o documento declara entidades (<!ENTITY>), que não são aceitas (linha 2)").
std::string MotivoXmlIlegivel(const xml::ParseError& e);

// A failure as the clerk reads it: the reader's refusal as "XML ilegível: " and its reason, a document
// of another layout, an absent element or a text that is no integer in Portuguese; any other text as
// it is (the module's own texts are Portuguese already).
std::string TextoErro(const std::exception& e);

}  // namespace shell
