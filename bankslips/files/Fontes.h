#pragma once
// The value sources and destinations the layout tables are written with.
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bankslips/files/Cobranca.h"
#include "bankslips/files/Registro.h"

namespace bankslips::arquivos {

// A value of the line's title (headers: the first title); a text the title holds, handed by
// reference, is read where it is. Each source gives its value as it is to a RegistroDireto, and as
// a Valor through a Fonte.
template <class F>
struct FonteDoTitulo {
    F f;
    decltype(auto) Direto(const Contexto& c) const { return f(*c.Titulo); }
    Valor operator()(const Contexto& c) const {
        if constexpr (std::is_same_v<decltype(f(*c.Titulo)), const std::string&>)
            return Valor(std::in_place_type<std::string_view>, f(*c.Titulo));
        else
            return f(*c.Titulo);
    }
};
template <class F>
FonteDoTitulo<F> DoTitulo(F f) {
    return {std::move(f)};
}

// A value of the file.
template <class F>
struct FonteDaCobranca {
    F f;
    decltype(auto) Direto(const Contexto& c) const { return f(c.Cobranca); }
    Valor operator()(const Contexto& c) const { return f(c.Cobranca); }
};
template <class F>
FonteDaCobranca<F> DaCobranca(F f) {
    return {std::move(f)};
}

struct FonteConstante {
    std::string texto;
    std::string_view Direto(const Contexto&) const { return texto; }
    Valor operator()(const Contexto&) const { return std::string_view(texto); }
};

inline FonteConstante Constante(std::string texto) { return {std::move(texto)}; }

struct FonteNumeroLinha {
    std::string Direto(const Contexto& c) const { return std::to_string(c.Linha); }
    Valor operator()(const Contexto& c) const { return Direto(c); }
};
inline FonteNumeroLinha NumeroLinha() { return {}; }

template <class T, class F>
Destino ParaTitulo(F f) {
    return [f](Contexto& c, const Valor& v) { f(*c.Titulo, std::get<T>(v)); };
}
template <class T, class F>
Destino ParaCobranca(F f) {
    return [f](Contexto& c, const Valor& v) { f(c.Cobranca, std::get<T>(v)); };
}

// Destinations on the line's title, by the kind of value the field reads.
template <class F>
Destino ParaTexto(F f) {
    return ParaTitulo<std::string>(f);
}
template <class F>
Destino ParaValor(F f) {
    return ParaTitulo<Currency>(f);
}
template <class F>
Destino ParaData(F f) {
    return ParaTitulo<TDateTime>(f);
}

// The titles of a CNAB400 return: every line from the second to the one before the last (the
// trailer) that starts with "1", read over a fresh title that Prepara has given what the header
// says, and added as a copy.
template <class Prepara>
void LeDetalhes400(TgbCobranca& c, const std::vector<std::string>& linhas, const Registro& detalhe, Prepara prepara) {
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i) {
        if (Trecho(linhas[i], 1, 1) != "1") continue;
        TgbTitulo t;
        prepara(t);
        Contexto ct{c, &t, int(i) + 1, c.Titulos.Count()};
        Le(detalhe, ct, linhas[i]);
        c.Titulos.Add(t);
    }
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
