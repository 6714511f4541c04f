/*
 * Brings free text into the fixed-width fields of the banks. FormatarCampo decodes UTF-8 into
 * characters, trims them, maps each one to a single permitted ASCII character, and only then cuts
 * or fills, so widths count characters and not bytes. The two other functions stand apart: one
 * applies a mask, the other drops what precedes a number.
 */
#include "bankslips/engine/Formatacao.h"

#include <string_view>
#include <vector>

#include "platform/data/EditMask.h"

namespace bankslips {

namespace {

std::vector<char32_t> pontosDeCodigo(const std::string& texto) {
    std::vector<char32_t> saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        // The lead byte tells how many bytes follow; -1 marks one that cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + extra >= texto.size()) {
            // A stray byte is no character the banks allow; it becomes a blank like any other.
            saida.push_back(0xFFFD);
            // Only one byte is skipped, so a valid letter after a broken sequence is still read.
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload. For "ç", bytes C3 A7, it leaves 3, and the next
        // byte makes that 0xE7.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool valido = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char seguinte = static_cast<unsigned char>(texto[i + k]);
            if ((seguinte & 0xC0) != 0x80) { valido = false; break; }
            cp = (cp << 6) | (seguinte & 0x3F);
        }
        if (!valido) {
            saida.push_back(0xFFFD);
            ++i;
            continue;
        }
        saida.push_back(cp);
        i += extra + 1;
    }
    return saida;
}

// The run time's upper case over the Latin letters the slips meet.
char32_t maiuscula(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xF7 is the division sign, which has no upper case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}

bool alfanumerico(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::string_view kSinaisPermitidos = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";

// The character a bank field may hold in place of c (already upper-cased).
char permitido(char32_t c) {
    if (c == ' ' || alfanumerico(c)) return static_cast<char>(c);
    if (c < 0x80 && kSinaisPermitidos.find(static_cast<char>(c)) != std::string_view::npos)
        return static_cast<char>(c);
    // Accented capitals lose their accent. Those outside these ranges, such as Å and Ø, become
    // blanks.
    if (c >= 0xC0 && c <= 0xC4) return 'A';
    if (c == 0xC7) return 'C';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c == 0xD1) return 'N';
    if (c >= 0xD2 && c <= 0xD6) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    return ' ';
}

char maiusculaAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string FormatarCampo(const std::string& Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento) {
    // A fill that is neither letter nor digit becomes a blank.
    const char preenchimento = alfanumerico(static_cast<unsigned char>(Preenchimento)) ? Preenchimento : ' ';
    std::vector<char32_t> cps = pontosDeCodigo(Texto);
    // Trimming comes before the mapping, so a forbidden character at an edge turns into a blank
    // that keeps its position.
    std::size_t inicio = 0, fim = cps.size();
    while (inicio < fim && cps[inicio] <= ' ') ++inicio;
    while (fim > inicio && cps[fim - 1] <= ' ') --fim;
    std::string texto;
    texto.reserve(fim - inicio);
    for (std::size_t i = inicio; i < fim; ++i) texto += permitido(maiuscula(cps[i]));
    if (Tamanho < 0) return {};
    const std::size_t tamanho = static_cast<std::size_t>(Tamanho);
    // Text that is too long loses its far end. At width 5, "1234567" gives "12345" aligned left
    // and "34567" aligned right; "123" filled with '0' gives "12300" or "00123".
    const std::size_t pad = texto.size() < tamanho ? tamanho - texto.size() : 0;
    std::string saida;
    if (AlinharEsquerda)
        saida = texto.substr(0, tamanho) + std::string(pad, preenchimento);
    else
        saida = std::string(pad, preenchimento) + (texto.size() > tamanho ? texto.substr(texto.size() - tamanho) : texto);
    // The text is upper case by now, so this matters for a lower-case fill.
    for (char& c : saida) c = maiusculaAscii(c);
    return saida;
}

std::string FormatarComMascara(const std::string& Mascara, const std::string& Valor) {
    return data::FormatMaskText(Mascara, Valor);
}

std::string RemoverZerosEsquerda(const std::string& Texto) {
    // Whatever stands before the first minus or non-zero digit goes, not zeros alone: "00120"
    // gives "120" and "R0045" gives "45". Text made of zeros gives an empty result.
    const std::size_t p = Texto.find_first_of("-123456789");
    return p == std::string::npos ? std::string() : Texto.substr(p);
}

}  // namespace bankslips
