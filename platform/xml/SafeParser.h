#pragma once

#include "platform/xml/Document.h"

#include <string_view>

struct _xmlDoc;

namespace xml::detail {

// Parses text into a new libxml2 tree, or throws ParseError. The caller owns the result.
_xmlDoc* parseSafely(std::string_view text, const ParseOptions& options);

}  // namespace xml::detail
