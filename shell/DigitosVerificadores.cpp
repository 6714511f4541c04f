/*
 * Computes and compares modulo 10 and modulo 11 check digits, with weights applied from the right
 * or taken from a fixed table. The boleto, account and Modulo11 routines first turn the whole text
 * into digits, so a stray character throws before any length test. Modulo10 and the tax number
 * checks work on the characters themselves and do not throw for one.
 */
#include "shell/DigitosVerificadores.h"

#include <vector>

#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"

namespace shell {

namespace {

std::vector<int> digitosDe(const std::string& texto) {
    std::vector<int> d;
    d.reserve(texto.size());
    for (char c : texto) {
        if (c < '0' || c > '9') erroInteiroInvalido(std::string(1, c));
        d.push_back(c - '0');
    }
    return d;
}

// Sum of the products with weights 2, 1, 2, ... ending on the last digit; products above 9 count
// as the sum of their digits.
int somaPesos21(const std::vector<int>& d, std::size_t inicio, std::size_t fim) {
    int soma = 0;
    int peso = 2;
    // The range is half-open, fim excluded, and the decrement inside the test lets the unsigned
    // index stop at inicio without wrapping. A 7 with weight 2 gives 14 and adds 1 + 4 = 5.
    for (std::size_t i = fim; i-- > inicio;) {
        const int p = d[i] * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return soma;
}

// A sum of 23 gives 7; a sum of 30 gives 0, where the subtraction alone would give 10.
int digitoModulo10(int soma) {
    return soma % 10 == 0 ? 0 : 10 - soma % 10;
}

}  // namespace

bool ValidaCodigoBarrasBoleto(const std::string& CodigoBarras) {
    const auto d = digitosDe(CodigoBarras);
    if (d.size() != 44) return false;
    int soma = 0;
    int peso = 2;
    for (std::size_t i = d.size(); i-- > 0;) {
        // The check digit is left out without using up a weight: index 5 gets 8 and index 3 gets
        // 9.
        if (i == 4) continue;
        soma += d[i] * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0, 1 and 10 all give 1, so the expected digit is never 0. A remainder of 3 gives
    // 8.
    const int esperado = r >= 2 && r <= 9 ? 11 - r : 1;
    return d[4] == esperado;
}

bool ValidaLinhaDigitavelBoleto(const std::string& Linha) {
    const auto d = digitosDe(Linha);
    if (d.size() != 47) return false;
    struct Campo { std::size_t inicio, fim, digito; };
    // Each field restarts at weight 2 on its last digit. Indexes 32 to 46 are not examined here.
    for (const Campo c : {Campo{0, 9, 9}, Campo{10, 20, 20}, Campo{21, 31, 31}})
        if (digitoModulo10(somaPesos21(d, c.inicio, c.fim)) != d[c.digito]) return false;
    return true;
}

bool ValidaCodigoBarrasArrecadacao(const std::string& Codigo) {
    if (Codigo.size() < 4) return false;
    const int base = Codigo[2] == '6' || Codigo[2] == '7' ? 10 : 11;
    const int lido = Codigo[3] >= '0' && Codigo[3] <= '9' ? Codigo[3] - '0' : 0;
    // The digit's own position is cut out, so the weights run on across the gap. Modulo10 serves
    // base 11 too.
    return Modulo10(Codigo.substr(0, 3) + Codigo.substr(4), base) == lido;
}

std::string DigitoContaBancaria(const std::string& Numero) {
    const auto d = digitosDe(ZerosEsquerda(Numero, 7));
    static constexpr int pesos[7] = {2, 7, 6, 5, 4, 3, 2};
    // The weight table has seven entries, so a longer number must be refused before the loop
    // indexes it.
    if (d.size() > 7) throw ErroConversao("Número de conta com mais de 7 dígitos: " + Numero);
    int soma = 0;
    for (std::size_t i = 0; i < d.size(); ++i) soma += d[i] * pesos[i];
    // 1234567 sums to 106, remainder 7, digit 4. Remainders 0 and 1 would give 11 and 10, so they
    // become 0.
    const int r = soma % 11;
    return std::to_string(r <= 1 ? 0 : 11 - r);
}

std::string Modulo11(const std::string& Numero, int PesoMaximo, bool Resto) {
    const auto d = digitosDe(Numero);
    int soma = 0;
    int peso = 2;
    for (std::size_t i = d.size(); i-- > 0;) {
        soma += d[i] * peso;
        peso = peso >= PesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // The remainder can be 10, so this text may have two characters.
    if (Resto) return std::to_string(r);
    return std::to_string(r > 1 ? 11 - r : 0);
}

int Modulo10(const std::string& Numero, int Base) {
    int soma = 0;
    int peso = 2;
    for (std::size_t i = Numero.size(); i-- > 0;) {
        const char c = Numero[i];
        // A skipped character does not advance the weight, so separators leave the result
        // unchanged.
        if (c < '0' || c > '9') continue;
        const int p = (c - '0') * peso;
        if (Base == 10) {
            soma += p / 10 + p % 10;
            peso = peso == 2 ? 1 : 2;
        } else {
            soma += p;
            peso = peso == 9 ? 2 : peso + 1;
        }
    }
    if (Base != 10 && Base != 11) return 0;
    // "124" in base 10 sums 8 + 2 + 2 = 12 and gives 8; in base 11 it sums 8 + 6 + 4 = 18,
    // remainder 7, and gives 4.
    const int r = soma < 1 ? 0 : soma % Base;
    if (Base == 10) return r == 0 ? 0 : 10 - r;
    return r <= 1 ? 0 : 11 - r;
}

namespace {

// The digits of a formatted tax number, or nothing when it holds anything but digits and formatting.
std::string DigitosDocumento(const std::string& numero) {
    std::string d;
    for (char c : numero) {
        if (c >= '0' && c <= '9') d += c;
        else if (c != '.' && c != '/' && c != '-' && c != ' ') return {};
    }
    return d;
}

// The check digit over the first n digits with the weights given from the left.
int DigitoDocumento(const std::string& d, const std::vector<int>& pesos) {
    int soma = 0;
    // The number of weights sets how many digits are read, so callers check the length of d first.
    for (std::size_t i = 0; i < pesos.size(); ++i) soma += (d[i] - '0') * pesos[i];
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Such numbers can satisfy the arithmetic: eleven 1s sum to 54 and 65, both leave 10, and both
// digits come out as 1. d must not be empty.
bool DigitoRepetido(const std::string& d) { return d.find_first_not_of(d[0]) == std::string::npos; }

}  // namespace

bool ValidaCPF(const std::string& Numero) {
    const std::string d = DigitosDocumento(Numero);
    if (d.size() != 11 || DigitoRepetido(d)) return false;
    // The second digit is computed over ten digits, the first check digit included.
    return DigitoDocumento(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[9] - '0' &&
           DigitoDocumento(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[10] - '0';
}

bool ValidaCNPJ(const std::string& Numero) {
    const std::string d = DigitosDocumento(Numero);
    if (d.size() != 14 || DigitoRepetido(d)) return false;
    return DigitoDocumento(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[12] - '0' &&
           DigitoDocumento(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[13] - '0';
}

}  // namespace shell
