// The character set of an interface's envelopes: an interface registered with the encoding
// "ISO-8859-1" has its envelopes written, declared and sent in ISO-8859-1; every other one in UTF-8.
//
//   std::string cs = soap::envelopeCharset(entry);   // "iso-8859-1" or "utf-8"
//   std::string bytes = soap::toLatin1(utf8Text);     // characters beyond it as references
#pragma once

#include "platform/net/soap/Registry.h"

#include <string>
#include <string_view>

namespace soap {

std::string envelopeCharset(const InterfaceEntry& intf);
// UTF-8 markup in ISO-8859-1: each character of that set becomes its byte, any other one a numeric
// character reference (so nothing is lost), a byte that is no UTF-8 the reference of U+FFFD.
std::string toLatin1(std::string_view utf8);

}  // namespace soap
