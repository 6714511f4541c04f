// The NortavalCP form (96 x 66, outside the print manager; the form's texts run on to column 148): a note
// never printed shows the company's next number, at most 13 items, the observation on lines 33 to 35.
#include "platform/data/Query.h"
#include "prints/ConsultasClientes.h"
#include "prints/ConsultasNota.h"
#include "prints/Formatos.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

void imprime_nota_entrada_nortavalCP(ui::Component*, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "imprime_nota_entrada_nortavalCP";
    static const std::string etiqueta = "/*PRG #7591*/";
    const LayoutFamilia& layout = Layout(rotina);
    auto nota = AbreNotaFornecedor(SequencialNota, etiqueta);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());

        // Printed before: the note's own number; else the company's next one, printed only (the note
        // keeps its number), 0 for a company without sales parameters.
        double numero = nota->FieldByName("NOTA_ENTRADA").AsFloat();
        if (nota->FieldByName("USO_INTERNO").AsString() != "I") {
            auto proximo = AbreProximoNumero(nota->FieldByName("CODIGO_EMPRESA").AsFloat(), etiqueta);
            numero = proximo->Eof() ? 0 : proximo->FieldByName("nota_entrada").AsFloat();
        }
        for (const Celula& c : Bloco(rotina, "numero")) Impressora->ImpF(c.linha, c.coluna, NumeroNota(numero), c.fonte);

        auto itens = AbreItens(SequencialNota, etiqueta, false);
        int linha = 18;
        if (ImprimeItens(*Impressora, rotina, *itens, linha) > layout.limite) RecusaPorLimite();

        const std::string observacao = shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString());
        Impressora->Imp(33, 7, Copia(observacao, 1, 80));
        Impressora->Imp(34, 7, Copia(observacao, 81, 80));
        Impressora->Imp(35, 7, shell::TrimTexto(Copia(observacao, 161, 80)));

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, etiqueta);
    }
}

}  // namespace prints
