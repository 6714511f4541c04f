#pragma once
// The fixed-width record engine every collection-file layout is written in. A record is a table of
// fields (position from 1, length, kind and where the value comes from or goes to); the same table
// writes a line, checking that the fields tile it exactly, and reads one. Positions count characters,
// not bytes: a line is UTF-8 inside the module and Windows-1252 only on disk.
#include <functional>
#include <string>
#include <string_view>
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
// Characters de..de+tam-1 (de from 1) of a UTF-8 line.
std::string Trecho(const std::string& Linha, int de, int tam);

// Money from a whole number of cents in text; anything but digits raises shell::ErroConversao.
Currency DeCentavos(const std::string& Texto);
// A date of 6 (years above 69 are 19xx) or 8 digits; all zeros is a date not set. A part that is
// not digits raises shell::ErroConversao, as does an impossible date.
TDateTime DeData(const std::string& Texto);

}  // namespace bankslips::arquivos
