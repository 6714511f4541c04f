#pragma once
// The value sources and destinations the layout tables are written with.
#include <stdexcept>
#include <string>

#include "bankslips/files/Cobranca.h"
#include "bankslips/files/Registro.h"

namespace bankslips::arquivos {

// A value of the line's title (headers: the first title).
template <class F>
Fonte DoTitulo(F f) {
    return [f](const Contexto& c) -> Valor { return f(*c.Titulo); };
}
// A value of the file.
template <class F>
Fonte DaCobranca(F f) {
    return [f](const Contexto& c) -> Valor { return f(c.Cobranca); };
}
inline Fonte Constante(std::string texto) {
    return [texto](const Contexto&) -> Valor { return texto; };
}
inline Fonte NumeroLinha() {
    return [](const Contexto& c) -> Valor { return std::to_string(c.Linha); };
}

template <class T, class F>
Destino ParaTitulo(F f) {
    return [f](Contexto& c, const Valor& v) { f(*c.Titulo, std::get<T>(v)); };
}
template <class T, class F>
Destino ParaCobranca(F f) {
    return [f](Contexto& c, const Valor& v) { f(c.Cobranca, std::get<T>(v)); };
}

// "%s" replaced in order.
inline std::string Mensagem(std::string texto, std::initializer_list<std::string> valores) {
    for (const std::string& v : valores) {
        const auto p = texto.find("%s");
        if (p == std::string::npos) break;
        texto.replace(p, 2, v);
    }
    return texto;
}

inline void Esvazia(TgbTituloList& l) {
    while (l.Count() > 0) l.Remove(&l[l.Count() - 1]);
}

inline std::string EnderecoCompleto(const TgbEndereco& e) { return e.Rua + " " + e.Numero + " " + e.Complemento; }

}  // namespace bankslips::arquivos
