// The group's single-page form (160 x 86): the amount in words and up to three instalments beside it.
#include "platform/data/Query.h"
#include "prints/Familia.h"
#include "prints/LayoutsQuelmar.h"
#include "prints/Motor.h"
#include "prints/UmaPagina.h"

namespace prints {

void imprime_nota_entrada_quelmar(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "imprime_nota_entrada_quelmar";
    PlanoUmaPagina plano;
    plano.rotina = rotina;
    plano.etiqueta = "/*PRG#7783*/";
    plano.verificaEmpresa = true;
    plano.extenso = true;
    plano.linhaAntesItens = 32;
    plano.larguraObservacao = 80;
    plano.colunaObservacao = 11;
    // The first instalment beside the last line of words, the next two below it; a fourth is walked
    // and not printed.
    plano.parcelas = [](print::TRDprint& impressora, data::Query& parcelas, int linha) {
        int numero = 0;
        for (; !parcelas.Eof(); parcelas.Next()) {
            ++numero;
            if (numero > 3) continue;
            if (numero > 1) ++linha;
            ImprimeBloco(impressora, Bloco(rotina, "parcela"), &parcelas, linha);
        }
    };
    ImprimeUmaPagina(plano, Owner, Impressora, SequencialNota);
}

}  // namespace prints
