/*
 * Hashes a text's bytes through OpenSSL's one-shot digest and spells a digest in hexadecimal. The
 * returning overload only wraps the filling one, so a failed digest throws from both.
 */
#include "shell/Sha1Texto.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace shell {

void SHA1Texto(const std::string& Texto, DigestSha1& Digest) {
    unsigned int tamanho = 0;
    if (EVP_Digest(Texto.data(), Texto.size(), Digest.data(), &tamanho, EVP_sha1(), nullptr) != 1 ||
        tamanho != Digest.size())
        throw std::runtime_error("SHA-1 indisponível");
}

DigestSha1 SHA1Texto(const std::string& Texto) {
    DigestSha1 d{};
    SHA1Texto(Texto, d);
    return d;
}

std::string DigestParaHex(const DigestSha1& Digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(40);
    for (auto b : Digest) {
        // A byte 0x0A gives "0a": leading zeros stay.
        s += hex[b >> 4];
        s += hex[b & 0x0F];
    }
    return s;
}

}  // namespace shell
