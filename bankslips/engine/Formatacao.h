#pragma once
// Fitting texts to the fixed widths of bar codes, slip boxes and bank files.
#include <string>

namespace bankslips {

// Exactly Tamanho characters (none when Tamanho is negative): upper-cased and trimmed, accents
// dropped, every character outside the banks' allowed set made a blank; a shorter text is padded
// with Preenchimento (a blank unless a digit or an unaccented letter), a longer one keeps its first
// characters (AlinharEsquerda) or its last ones.
std::string FormatarCampo(const std::string& Texto, int Tamanho, bool AlinharEsquerda = false,
                          char Preenchimento = '0');
// Right-aligned, zero-filled: the form almost every bank field takes.
inline std::string Campo(const std::string& Texto, int Tamanho) { return FormatarCampo(Texto, Tamanho, false, '0'); }

// Valor through an edit mask ("mask;save-literals;blank").
std::string FormatarComMascara(const std::string& Mascara, const std::string& Valor);

// From the first "-" or digit 1-9 to the end; empty when there is none.
std::string RemoverZerosEsquerda(const std::string& Texto);

}  // namespace bankslips
