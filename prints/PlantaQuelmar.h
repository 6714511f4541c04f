#pragma once
// The plant forms of the group (150 x 96): two instalments a line from line 17, no amount in words,
// observations in pieces of 122 characters, the note number again near the foot.
#include <span>
#include <utility>

#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

enum class LadoParcela { Esquerda, Direita };
using PosicaoParcela = std::pair<int, LadoParcela>;

struct PlanoPlanta {
    const char* rotina;
    const char* etiqueta;
    int linhaAntesItens;
    std::span<const PosicaoParcela> parcelas;  // where each printed instalment goes, in order
    bool repeteItens;                          // the item list again from line 72
};

void ImprimePlanta(const PlanoPlanta& plano, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota);

}  // namespace prints
