#pragma once
// Text routines of the common unit: replacement, joining and splitting, month names, CNPJ marks and
// safe file names.
#include <string>
#include <vector>

#include "platform/data/Variant.h"

namespace shell {

// Trim of the run-time library: blanks and control characters go at both ends.
std::string AparaTexto(const std::string& Texto);
// Every occurrence replaced left to right; text brought in by Novo is not searched again.
std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo);
// The lines, each trimmed, joined by one blank after each; the whole trimmed at the end.
std::string TextoEmUmaLinha(const std::string& Texto);
// Line breaks removed, then split at any character of Delimitador; empty pieces kept.
std::vector<std::string> SeparaTexto(const std::string& Texto, const std::string& Delimitador);
// SeVerdadeiro when Condicao converted to a Boolean is true.
data::Variant IIfVariant(const data::Variant& Condicao, const data::Variant& SeVerdadeiro,
                         const data::Variant& SeFalso);
// Mes 1 to 12; another value raises std::out_of_range.
std::string NomeMes(int Mes);
// 99.999.999/9999-99 from the digits of Texto; both arguments receive it. No digit (or more than
// 14) raises ErroConversao.
void FormataCNPJ(std::string& Texto, std::string& Formatado);
std::string FormataCNPJ(const std::string& Texto);
std::string NomeArquivoValido(const std::string& Texto);

}  // namespace shell
