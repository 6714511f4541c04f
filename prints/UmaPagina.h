#pragma once
// The single-page frame of the family: header, instalments, items and observations, the line limit,
// totals and carrier, then the job closed (with the set-up on a component's first print) and the note
// marked printed. A layout states where its own blocks go; its cells are in its table.
#include <functional>
#include <string>

#include "platform/data/Query.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Component.h"

namespace prints {

struct PlanoUmaPagina {
    const char* rotina = nullptr;
    std::string etiqueta;  // the program tag of its statements
    bool verificaEmpresa = false;  // hands notes of other companies over before anything else
    bool extenso = false;          // the amount in words from line 27, column 14
    int linhaAntesItens = 0;       // the first item goes one line below
    int larguraObservacao = 80;    // up to three pieces of this many characters
    int colunaObservacao = 11;
    // Prints the instalments from the first row on; `linha` is the current line (the line of the last
    // piece of the amount in words).
    std::function<void(print::TRDprint&, data::Query& parcelas, int linha)> parcelas;
    // What the form holds below the carrier (a second number, a second item list).
    std::function<void(print::TRDprint&, data::Query& nota, data::Query& itens)> rodape;
};

void ImprimeUmaPagina(const PlanoUmaPagina& plano, ui::Component* Owner, print::TRDprint* Impressora,
                      double SequencialNota);

// The set-up dialog on the first job that reaches its end through a component, then the job closed.
void FechaComSetup(print::TRDprint& Impressora);

}  // namespace prints
