#include "shell/ErroConversao.h"

#include <charconv>

namespace shell {

void erroInteiroInvalido(const std::string& texto) {
    throw ErroConversao("'" + texto + "' is not a valid integer value");
}

long long textoParaInteiro(const std::string& texto) {
    std::string_view t = texto;
    // StrToInt accepts blanks before the number and a leading sign, nothing after it.
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') erroInteiroInvalido(texto);
    long long valor = 0;
    auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (erro != std::errc() || fim != t.data() + t.size()) erroInteiroInvalido(texto);
    return valor;
}

}  // namespace shell
