/*
 * Turns a plant form's few values into the plan of a one-page print and hands that plan to the
 * shared one-page routine. Two callbacks carry the form's own parts: one places the instalments,
 * the other prints the foot and, when asked, lists the items a second time.
 */
#include "prints/PlantaQuelmar.h"

#include "prints/Familia.h"
#include "prints/Motor.h"
#include "prints/UmaPagina.h"

namespace prints {

void ImprimePlanta(const PlanoPlanta& p, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    PlanoUmaPagina plano;
    plano.rotina = p.rotina;
    plano.etiqueta = p.etiqueta;
    plano.linhaAntesItens = p.linhaAntesItens;
    plano.larguraObservacao = 122;
    plano.colunaObservacao = 16;
    const char* rotina = p.rotina;
    const std::span<const PosicaoParcela> posicoes = p.parcelas;
    // With 4 positions and 6 rows, the last two rows are read but not printed. The span is copied
    // without its elements, so the caller's table of positions must outlive the print.
    plano.parcelas = [rotina, posicoes](print::TRDprint& impressora, data::Query& parcelas, int) {
        std::size_t numero = 0;
        for (; !parcelas.Eof(); parcelas.Next(), ++numero) {
            if (numero >= posicoes.size()) continue;
            const auto& [linha, lado] = posicoes[numero];
            ImprimeBloco(impressora, Bloco(rotina, lado == LadoParcela::Esquerda ? "parcela_esquerda" : "parcela_direita"),
                         &parcelas, linha);
        }
    };
    const bool repete = p.repeteItens;
    plano.rodape = [rotina, repete](print::TRDprint& impressora, data::Query& nota, data::Query& itens) {
        ImprimeBloco(impressora, Bloco(rotina, "rodape"), &nota);
        if (!repete) return;
        int linha = 71;
        for (itens.First(); !itens.Eof(); itens.Next())
            ImprimeBloco(impressora, Bloco(rotina, "repeticao"), &itens, ++linha);
    };
    ImprimeUmaPagina(plano, Owner, Impressora, SequencialNota);
}

}  // namespace prints
