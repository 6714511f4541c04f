// base64Binary text of byte streams.
#pragma once

#include "platform/net/soap/Value.h"

#include <string>
#include <string_view>

namespace soap {

void appendBase64(std::string& out, const Bytes& bytes);
// Throws ValueError on a character outside the alphabet or a bad length; blanks are skipped.
Bytes decodeBase64(std::string_view text);

}  // namespace soap
