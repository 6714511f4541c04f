#pragma once
// The text scrambler of the boleto homologation check. Stored results depend on the installation's
// constant (see ConstanteEmbaralhamento), so it must never change once chosen.
#include <string>

namespace shell {

// Modo "E" scrambles (a random start value, so every call differs), "D" unscrambles; any other mode
// gives an empty result. Constante is the installation's 47-character constant. Inicio 0-255 fixes the
// start value of "E"; a negative Inicio draws it.
void EmbaralhaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave,
                    const std::string& Constante, std::string& Resultado, int Inicio = -1);
// The same with the installation's constant (ConstanteEmbaralhamento).
void EmbaralhaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave,
                    std::string& Resultado);

}  // namespace shell
