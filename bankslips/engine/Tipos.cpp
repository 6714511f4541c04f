/*
 * Turns a double into stored ten-thousandths, and these into cents.
 */
#include "bankslips/engine/Tipos.h"

#include <cmath>

namespace bankslips {

Currency Currency::DeDouble(double valor) {
    return DezMilesimos(static_cast<std::int64_t>(std::round(valor * 10000.0)));
}

std::int64_t Currency::Centavos() const {
    // The remainder keeps the sign: -150 splits into -1 and -50, giving -2 cents.
    const std::int64_t resto = v_ % 100;
    const std::int64_t inteiros = v_ / 100;
    if (resto >= 50) return inteiros + 1;
    if (resto <= -50) return inteiros - 1;
    return inteiros;
}

}  // namespace bankslips
