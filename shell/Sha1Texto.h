#pragma once
// SHA-1 of a text for the technical-responsible hash of fiscal documents, which the published rules
// define over the text's characters: the digest is taken over the UTF-8 bytes of the text.
#include <array>
#include <cstdint>
#include <string>

namespace shell {

using DigestSha1 = std::array<std::uint8_t, 20>;

void SHA1Texto(const std::string& Texto, DigestSha1& Digest);
DigestSha1 SHA1Texto(const std::string& Texto);
// 40 lower-case hexadecimal digits, high half of each byte first.
std::string DigestParaHex(const DigestSha1& Digest);

}  // namespace shell
