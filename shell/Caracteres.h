#pragma once
// A person's text is measured and cut in characters (UTF-8 code points), never in bytes: a cut by
// bytes can split an accented letter and send a replacement character.
#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The number of characters of a UTF-8 text (a byte that does not continue a sequence starts one).
inline std::size_t contaCaracteres(std::string_view texto) {
    std::size_t n = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `maximo` characters of a UTF-8 text, whole.
inline std::string primeirosCaracteres(std::string_view texto, std::size_t maximo) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
        if (n == maximo) return std::string(texto.substr(0, i));
        ++n;
    }
    return std::string(texto);
}

// The text cut or padded with `enchimento` to exactly `largura` characters.
inline std::string larguraCaracteres(std::string_view texto, std::size_t largura, char enchimento = ' ') {
    std::string r = primeirosCaracteres(texto, largura);
    const std::size_t n = contaCaracteres(r);
    if (n < largura) r.append(largura - n, enchimento);
    return r;
}

}  // namespace shell
