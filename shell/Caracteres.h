#pragma once
// A person's text is measured and cut in characters (UTF-8 code points), never in bytes: a cut by
// bytes can split an accented letter and send a replacement character.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/db/Utf8.h"

namespace shell {

// The number of characters of a UTF-8 text.
inline std::size_t contaCaracteres(std::string_view texto) { return db::utf8::length(texto); }

// The first `maximo` characters of a UTF-8 text, whole.
inline std::string primeirosCaracteres(std::string_view texto, std::size_t maximo) {
    return std::string(db::utf8::prefix(texto, maximo));
}

// The text cut or padded with `enchimento` to exactly `largura` characters.
inline std::string larguraCaracteres(std::string_view texto, std::size_t largura, char enchimento = ' ') {
    std::string r = primeirosCaracteres(texto, largura);
    const std::size_t n = contaCaracteres(r);
    if (n < largura) r.append(largura - n, enchimento);
    return r;
}

}  // namespace shell
