/*
 * Computes check digits from text by weighted sums. The plain modulo 10 and 11 rules go to the
 * shared shell routines; the rules particular to some banks add up their sums here, after
 * somenteDigitos has refused a non-digit. No state is kept between calls. For an ASBACE key the
 * order counts: the second digit is taken over the key plus the first and may change that first
 * digit.
 */
#include "bankslips/engine/Digitos.h"

#include "bankslips/engine/Formatacao.h"
#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"

namespace bankslips {

namespace {

void somenteDigitos(const std::string& texto) {
    for (char c : texto)
        if (c < '0' || c > '9') shell::erroInteiroInvalido(std::string(1, c));
}

// The caller checks the digits beforehand. With base 9, "123" gives 3 x 2 + 2 x 3 + 1 x 4 = 16.
int somaPesosDaDireita(const std::string& valor, int base) {
    int soma = 0;
    int peso = 2;
    for (std::size_t i = valor.size(); i-- > 0;) {
        soma += (valor[i] - '0') * peso;
        peso = peso >= base ? 2 : peso + 1;
    }
    return soma;
}

}  // namespace

std::string DigitoModulo10(const std::string& Valor) {
    // The shared routine skips what is not a digit; a slip field must not.
    somenteDigitos(Valor);
    return std::to_string(shell::Modulo10(Valor, 10));
}

std::string DigitoModulo11(const std::string& Valor, int Base, bool Resto) {
    return shell::Modulo11(Valor, Base, Resto);
}

std::string DigitoModulo11Base9(const std::string& Valor) { return shell::Modulo11(Valor, 9, false); }

std::string DigitoModulo11Safra(const std::string& Valor, int Base, bool Resto) {
    somenteDigitos(Valor);
    // For a sum of 16 the remainder is 5 and the digit 6.
    const int r = somaPesosDaDireita(Valor, Base) % 11;
    if (Resto) return std::to_string(r);
    if (r == 0) return "1";
    if (r == 1) return "0";
    return std::to_string(11 - r);
}

std::string DigitoModulo10Rural(const std::string& Valor) {
    somenteDigitos(Valor);
    static constexpr int pesos[4] = {1, 9, 7, 3};
    int soma = 0;
    // Starts at the second digit, as the first has weight 0: "5123" gives 1 + 18 + 21 = 40, digit
    // 0.
    for (std::size_t i = 1; i < Valor.size(); ++i) soma += (Valor[i] - '0') * pesos[(i - 1) % 4];
    return std::to_string(soma % 10);
}

std::string DigitoModulo11Sicoob(const std::string& Agencia, const std::string& Cliente,
                                 const std::string& NossoNumero) {
    // The weights run from the left, so each part needs its fixed width; a shorter one would shift
    // the weights of all that follows.
    const std::string valor = Campo(Agencia, 4) + Campo(Cliente, 10) + Campo(NossoNumero, 7);
    somenteDigitos(valor);
    static constexpr int pesos[4] = {3, 1, 9, 7};
    int soma = 0;
    for (std::size_t i = 0; i < valor.size(); ++i) soma += (valor[i] - '0') * pesos[i % 4];
    const int r = soma % 11;
    return std::to_string(r <= 1 ? 0 : 11 - r);
}

std::string PrimeiroDigitoAsbace(const std::string& Chave) {
    somenteDigitos(Chave);
    int soma = 0;
    int peso = 2;
    for (std::size_t i = Chave.size(); i-- > 0;) {
        int p = (Chave[i] - '0') * peso;
        // Subtracting 9 adds the two digits of a product: 7 x 2 = 14 gives 5, which is 1 + 4.
        if (p > 9) p -= 9;
        soma += p;
        peso = peso == 2 ? 1 : 2;
    }
    const int d = 10 - soma % 10;
    return std::to_string(d == 10 ? 0 : d);
}

std::string SegundoDigitoAsbace(const std::string& Chave, std::string& PrimeiroDigito) {
    // Remainder 1 has no digit: the first digit moves on and the second is taken again. The ten first
    // digits give ten different remainders, so this happens at most once.
    for (;;) {
        const int r = std::stoi(DigitoModulo11(Chave + PrimeiroDigito, 7, true));
        if (r == 0) return "0";
        if (r != 1) return std::to_string(11 - r);
        // The first digit has weight 2, so adding one turns remainder 1 into 3 and the second
        // digit into 8. From 9 to 0 the sum falls by 18, the remainder becomes 5 and the digit 6.
        PrimeiroDigito = std::to_string((std::stoi(PrimeiroDigito) + 1) % 10);
    }
}

std::string DigitosChaveAsbace(const std::string& Chave) {
    std::string primeiro = PrimeiroDigitoAsbace(Chave);
    const std::string segundo = SegundoDigitoAsbace(Chave, primeiro);
    return primeiro + segundo;
}

}  // namespace bankslips
