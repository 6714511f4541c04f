#pragma once
// Small text and number routines shared by the print layouts, the payables, the XML import and the
// document manager. All are pure functions of their arguments.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/Variant.h"

namespace shell {

using TDateTime = double;  // days since 1899-12-30, fraction = time of day

std::string SoNumeros(const std::string& Texto);
// The digits as a number of at least 15 digits, zero-padded: the width bank files expect.
std::string SoNumeros15(const std::string& Texto);
std::string TrocaCaractere(const std::string& Texto, char32_t De, char32_t Para);
std::string RemoveAcentos(const std::string& Texto);

// Only the blank counts; tabs and line breaks stay.
std::string TrimEsquerda(const std::string& Texto);
std::string TrimDireita(const std::string& Texto);
std::string TrimTexto(const std::string& Texto);

std::string RepeteCaractere(char32_t Caractere, int Quantidade);
// Padding is counted on the untrimmed length, as the print layouts were written against.
std::string AlinhaDireita(const std::string& Texto, int Largura);
std::string ZerosEsquerda(const std::string& Texto, int Largura);
// Indice counts from 1 in characters; out-of-range deletes nothing.
std::string RemoveTrecho(const std::string& Texto, int Indice, int Quantidade);

// year, month, day, hour, minute, second, millisecond
using PartesDataHora = std::array<std::uint16_t, 7>;
// A serial outside the years 1 to 9999 raises ErroConversao.
void DecodificaDataHora(PartesDataHora& Partes, TDateTime Data);
// The inverse, for callers and tests that build dates from their parts; a part out of its range
// (31/04, 24:00, year 0) raises ErroConversao.
TDateTime CodificaDataHora(int Ano, int Mes, int Dia, int Hora = 0, int Minuto = 0, int Segundo = 0,
                           int Milissegundo = 0);

// Brazilian number text ("1.234,56") to a Double whatever the process locale; Padrao on failure.
double TextoParaFloat(std::string_view Texto, double Padrao);
// Ties go to the even neighbour, computed in extended precision like the original.
double ArredondaValor(std::uint8_t Casas, double Valor);

// Valor unless it is Null.
data::Variant Nvl(const data::Variant& Valor, const data::Variant& Padrao);

// Full path of the library file holding this code (the module itself once linked into it).
std::string CaminhoModulo();

}  // namespace shell
