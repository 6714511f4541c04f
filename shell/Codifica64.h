#pragma once
// The 6-bit text encoding of the document manager. Its alphabet starts with the digits (0-9, A-Z,
// a-z, "+", "/"), so it is not RFC 4648 base64, and it writes no "=" filler.
#include <string>

namespace shell {

// Each byte of Texto is one 8-bit code.
std::string Codifica64(const std::string& Texto);

}  // namespace shell
