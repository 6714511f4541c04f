/*
 * Encodes bytes as text, six bits per character from the highest bit down, with digits first in
 * the alphabet and no padding, so standard Base64 decoders do not read it.
 */
#include "shell/Codifica64.h"

namespace shell {

std::string Codifica64(const std::string& Texto) {
    static constexpr char alfabeto[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    std::string saida;
    saida.reserve((Texto.size() * 8 + 5) / 6);
    unsigned acumulado = 0;
    int bits = 0;
    for (unsigned char c : Texto) {
        acumulado = (acumulado << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            saida += alfabeto[(acumulado >> bits) & 0x3F];
        }
        // Keeps only the bits not yet written, so the accumulator cannot overflow on long input.
        acumulado &= (1u << bits) - 1;
    }
    // Left-over bits are filled with zeros on the right: "A" (01000001) gives 010000 and 01, which
    // becomes 010000, hence "GG". Empty input gives an empty text.
    if (bits > 0) saida += alfabeto[(acumulado << (6 - bits)) & 0x3F];
    return saida;
}

}  // namespace shell
