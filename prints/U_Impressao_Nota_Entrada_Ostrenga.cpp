// The Ostrenga form (175 x 96, preview on): the customer and carrier of the calling list's row, items
// from line 32, at most 20, and the observation's typed lines right under them.
#include "platform/data/Query.h"
#include "prints/ConsultasClientes.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"

namespace prints {

void imprime_nota_entrada_ostrenga(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "imprime_nota_entrada_ostrenga";
    static const std::string etiqueta = "/*PRG #7653*/";
    const LayoutFamilia& layout = Layout(rotina);
    // The list row is reached through Owner, so Owner matters here, unlike in the forms that leave
    // that parameter unnamed.
    auto nota = AbreNotaCliente(SequencialNota, etiqueta, PartesDaLista(Owner, SequencialNota));
    AplicaGrade(*Impressora, layout.grade);
    Impressora->OpcoesPreview.Preview = true;
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());

        VarianteItens variante;
        variante.produto = true;
        auto itens = AbreItensVariante(SequencialNota, etiqueta, variante);
        // The line above the first item, not the item's own line.
        int linha = 31;
        const int quantos = ImprimeItens(*Impressora, rotina, *itens, linha);
        // The count is known only after the items are printed, so the check comes last;
        // observation lines are not in it.
        if (quantos > layout.limite) RecusaPorLimite();

        const auto linhas = LinhasDigitadas(nota->FieldByName("OBSERVACOES_CORPO").AsString());
        for (std::size_t k = 0; k < linhas.size(); ++k)
            Impressora->Imp(32 + quantos + static_cast<int>(k), 2, linhas[k]);

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        // The row's fields have been read by now; ConcluiNota gets the note's key, not the row.
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, etiqueta);
    }
}

}  // namespace prints
