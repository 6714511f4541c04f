#pragma once
// The fixed-width record engine every collection-file layout is written in. A record is a table of
// fields (position from 1, length, kind and where the value comes from or goes to); the same table
// writes a line, checking that the fields tile it exactly, and reads one. Positions count characters,
// not bytes: a line is UTF-8 inside the module and Windows-1252 only on disk.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "bankslips/engine/Modelo.h"

namespace bankslips {
class TgbCobranca;
}

namespace bankslips::arquivos {

enum class Tipo {
    N,          // digits, right-aligned, "0" on the left, the rightmost kept
    A,          // capitals, accents folded, left-aligned, blanks on the right, cut
    ADireita,   // as A, right-aligned, blanks on the left
    NEsquerda,  // left-aligned, "0" on the right
    Fixo,       // the field's own text
    DDMMAA,
    DDMMAAAA,
    DDMMAAOuZeros,    // zeros for a date that is not set
    DDMMAAAAOuZeros,
    HHMMSS,
    Centavos,   // the value times 100, rounded, as N of the field's length
};

// Where the writer and the reader are: the file, the title of the line (none for headers and
// trailers) and the line's number in the file, from 1.
struct Contexto {
    TgbCobranca& Cobranca;
    TgbTitulo* Titulo = nullptr;
    int Linha = 0;
    int Indice = 0;  // the title's place in the list, from 0
};

// A writer's text comes as its own string or as a view of a text that outlives the field's write
// (the title's, the table's): most fields are the title's texts, which are then not copied.
using Valor = std::variant<std::string, TDateTime, Currency, std::string_view>;
using Fonte = std::function<Valor(const Contexto&)>;
// The reader's side: the field's text, trimmed when the field says so, already turned into a
// date (date kinds) or money (Centavos).
using Destino = std::function<void(Contexto&, const Valor&)>;

struct Campo {
    int Posicao = 0;
    int Tamanho = 0;
    Tipo Formato = Tipo::Fixo;
    Fonte De;               // writer; empty for Fixo
    std::string Texto;      // Fixo
    Destino Para;           // reader; empty: the field is not read
    bool Aparar = false;    // reader: trim the text first
};

using Registro = std::vector<Campo>;

// Field builders, so the layout tables read like the banks' own tables.
Campo Fixo(int pos, int tam, std::string texto);
Campo Brancos(int pos, int tam);
Campo Zeros(int pos, int tam);
Campo De(int pos, int tam, Tipo tipo, Fonte fonte);
Campo Le(int pos, int tam, Tipo tipo, Destino destino, bool aparar = false);

// The line the record gives, of exactly Largura characters; a table whose fields leave a gap,
// overlap or run past the width, or a value that does not fit its field, raises std::logic_error.
std::string Escreve(const Registro& r, const Contexto& c, int Largura);
// The same into a line of the caller's, whose room a file written again reuses.
void Escreve(const Registro& r, const Contexto& c, int Largura, std::string& linha);
// Reads the fields that have a destination; a line shorter than a field reads what is there.
void Le(const Registro& r, Contexto& c, const std::string& Linha);

// The characters of a UTF-8 line.
int Comprimento(const std::string& Linha);

// The pieces the lines below are written with; each gives the characters it wrote.
int Acrescenta(std::string& linha, const Campo& c, const Contexto& ctx);
int AcrescentaTexto(std::string& linha, std::string_view texto, const std::string* inteiro, int Tamanho, bool esquerda,
                    char preenchimento);
int AcrescentaData(std::string& linha, TDateTime d, Tipo Formato, int Tamanho);
int AcrescentaCentavos(std::string& linha, const Currency& v, int Tamanho);
[[noreturn]] void CampoSemLugar(int Posicao, int esperada);
[[noreturn]] void CampoDeOutroTamanho(int Posicao, int escrito, int Tamanho);
[[noreturn]] void CampoDeOutroTipo(int Posicao);
[[noreturn]] void RegistroDeOutraLargura(int escrito, int Largura);

// A value written as its field's kind says, for both kinds of record: a text numeric with zeros or
// alphabetic with blanks, each on its side; a date in its layout; money in cents. A kind of another
// value is refused with the field's position.
inline int AcrescentaComoTexto(std::string& linha, std::string_view texto, const std::string* inteiro, Tipo Formato,
                               int Tamanho, int Posicao) {
    switch (Formato) {
    case Tipo::N: return AcrescentaTexto(linha, texto, inteiro, Tamanho, false, '0');
    case Tipo::A: return AcrescentaTexto(linha, texto, inteiro, Tamanho, true, ' ');
    case Tipo::ADireita: return AcrescentaTexto(linha, texto, inteiro, Tamanho, false, ' ');
    case Tipo::NEsquerda: return AcrescentaTexto(linha, texto, inteiro, Tamanho, true, '0');
    default: CampoDeOutroTipo(Posicao);
    }
}
inline int AcrescentaComoData(std::string& linha, TDateTime d, Tipo Formato, int Tamanho, int Posicao) {
    switch (Formato) {
    case Tipo::DDMMAA: case Tipo::DDMMAAAA: case Tipo::DDMMAAOuZeros: case Tipo::DDMMAAAAOuZeros:
    case Tipo::HHMMSS:
        return AcrescentaData(linha, d, Formato, Tamanho);
    default: CampoDeOutroTipo(Posicao);
    }
}
inline int AcrescentaComoCentavos(std::string& linha, const Currency& v, Tipo Formato, int Tamanho, int Posicao) {
    if (Formato != Tipo::Centavos) CampoDeOutroTipo(Posicao);
    return AcrescentaCentavos(linha, v, Tamanho);
}

// A field whose source gives its value in its own kind (a text of the title by reference, a date,
// money) and is called directly: see RegistroDireto.
template <class S>
struct CampoDireto {
    int Posicao = 0;
    int Tamanho = 0;
    Tipo Formato = Tipo::Fixo;
    S De;

    // In a Registro the source is called through its Fonte.
    operator Campo() const { return arquivos::De(Posicao, Tamanho, Formato, Fonte(De)); }
};

// The sources of Fontes.h: each also hands its value as it is, beside the Valor a Fonte gives.
template <class S>
concept FonteDireta = requires(const S& s, const Contexto& c) { s.Direto(c); };

template <FonteDireta S>
CampoDireto<S> De(int pos, int tam, Tipo tipo, S fonte) {
    return CampoDireto<S>{pos, tam, tipo, std::move(fonte)};
}

// A record whose fields are fixed when the module is built, for the line a file writes once for
// each title: every field is written at a place of its own in the code, its source called directly,
// so a line makes no call through a function object and each field's kind is told where only that
// field goes. The same checks as a Registro's, with the same messages; its fields are Campo or
// CampoDireto.
template <class... C>
class RegistroDireto {
public:
    // The characters of the fixed texts are counted once.
    explicit RegistroDireto(C... campos) : campos_(std::move(campos)...) {
        std::apply([&](const auto&... campo) {
            std::size_t i = 0;
            ((fixos_[i++] = caracteresFixos(campo)), ...);
        }, campos_);
    }

    void Escreve(const Contexto& c, int Largura, std::string& linha) const {
        linha.clear();
        linha.reserve(std::size_t(Largura));
        int proxima = 1;
        escreveCampos(linha, c, proxima, std::index_sequence_for<C...>{});
        if (proxima != Largura + 1) RegistroDeOutraLargura(proxima - 1, Largura);
    }

private:
    static int caracteresFixos(const Campo& campo) { return campo.Formato == Tipo::Fixo ? Comprimento(campo.Texto) : 0; }
    template <class S>
    static int caracteresFixos(const CampoDireto<S>&) { return 0; }

    static int acrescenta(std::string& linha, const Campo& campo, int fixos, const Contexto& c) {
        if (campo.Formato != Tipo::Fixo) return Acrescenta(linha, campo, c);
        linha += campo.Texto;
        return fixos;
    }

    template <class S>
    static int acrescenta(std::string& linha, const CampoDireto<S>& campo, int, const Contexto& c) {
        // A field of a value's kind built with Fixo's kind has no text of its own.
        if (campo.Formato == Tipo::Fixo) return 0;
        decltype(auto) v = campo.De.Direto(c);
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
            const std::string* inteiro = nullptr;
            if constexpr (std::is_same_v<V, std::string>) inteiro = &v;
            return AcrescentaComoTexto(linha, v, inteiro, campo.Formato, campo.Tamanho, campo.Posicao);
        } else if constexpr (std::is_same_v<V, TDateTime>) {
            return AcrescentaComoData(linha, v, campo.Formato, campo.Tamanho, campo.Posicao);
        } else {
            static_assert(std::is_same_v<V, Currency>, "a field's value is a text, a date or money");
            return AcrescentaComoCentavos(linha, v, campo.Formato, campo.Tamanho, campo.Posicao);
        }
    }

    template <class F>
    static void escreveCampo(std::string& linha, const F& campo, int fixos, const Contexto& c, int& proxima) {
        if (campo.Posicao != proxima || campo.Tamanho <= 0) CampoSemLugar(campo.Posicao, proxima);
        if (const int escrito = acrescenta(linha, campo, fixos, c); escrito != campo.Tamanho)
            CampoDeOutroTamanho(campo.Posicao, escrito, campo.Tamanho);
        proxima += campo.Tamanho;
    }

    template <std::size_t... I>
    void escreveCampos(std::string& linha, const Contexto& c, int& proxima, std::index_sequence<I...>) const {
        (escreveCampo(linha, std::get<I>(campos_), fixos_[I], c, proxima), ...);
    }

    std::tuple<C...> campos_;
    std::array<int, sizeof...(C)> fixos_{};
};

template <class... C>
void Escreve(const RegistroDireto<C...>& r, const Contexto& c, int Largura, std::string& linha) {
    r.Escreve(c, Largura, linha);
}

// Characters de..de+tam-1 (de from 1) of a UTF-8 line.
std::string Trecho(const std::string& Linha, int de, int tam);

// Money from a whole number of cents in text; anything but digits raises shell::ErroConversao.
Currency DeCentavos(const std::string& Texto);
// A date of 6 (years above 69 are 19xx) or 8 digits; all zeros is a date not set. A part that is
// not digits raises shell::ErroConversao, as does an impossible date.
TDateTime DeData(const std::string& Texto);

}  // namespace bankslips::arquivos
