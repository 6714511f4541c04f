// The Vellun form (160 x 100): a note of company 3 goes to the Telvar layout; items from line 26, the
// observation in pieces of 133 characters after one blank line, at most 20 item and observation lines.
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "prints/ConsultasNota.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"
#include "prints/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

void ImprimeNotaEntradaVellun(ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "ImprimeNotaEntradaVellun";
    static const std::string etiqueta = "/*PRG#7873*/";
    const LayoutFamilia& layout = Layout(rotina);
    if (DesviaPorEmpresa(layout, EmpresaDaNota(SequencialNota, ""), Owner, Impressora, SequencialNota))
        data::Abort();

    auto nota = AbreNotaFornecedor(SequencialNota, etiqueta);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());
        auto itens = AbreItens(SequencialNota, "/*PRG#7783*/", false);
        int linha = 25;
        int linhas = ImprimeItens(*Impressora, rotina, *itens, linha);
        linha += 2;
        linhas += ImprimePecas(*Impressora, shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString()), 133,
                               3, 22, linha);
        if (linhas > layout.limite) RecusaPorLimite();

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, etiqueta);
    }
}

}  // namespace prints
