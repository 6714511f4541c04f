// The Caldrisa form (160 x 66): instalments flowing along the lines from line 18, the supplier's state
// registration below them, items from line 22 and up to 13 item and observation lines.
#include "platform/data/Query.h"
#include "prints/ConsultasNota.h"
#include "prints/Formatos.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

void ImpressaoNotaEntradaCaldrisa(ui::Component*, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "ImpressaoNotaEntradaCaldrisa";
    static const std::string etiqueta = "/*PRG#7783*/";
    const LayoutFamilia& layout = Layout(rotina);
    auto nota = AbreNotaFornecedor(SequencialNota, etiqueta);
    auto parcelas = AbreParcelas(SequencialNota);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());

        // Each instalment as one text; a text that would run past column 146 starts the next line.
        int linha = 18;
        int coluna = 1;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            const std::string texto = parcelas->FieldByName("NUMERO_TITULO").AsString() + "  " +
                                      parcelas->FieldByName("DATA_VENCIMENTO").AsString() + "  " +
                                      Dinheiro(parcelas->FieldByName("VALOR").AsFloat());
            if (Comprimento(texto) + coluna > 146) {
                ++linha;
                coluna = 1;
            }
            Impressora->Imp(linha, coluna, texto);
            coluna += Comprimento(texto) + 10;
        }

        auto itens = AbreItens(SequencialNota, etiqueta, false);
        linha = 21;
        int linhas = ImprimeItens(*Impressora, rotina, *itens, linha);
        ++linha;
        linhas += ImprimePecas(*Impressora, shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString()), 80, 3,
                               9, linha);
        if (linhas > layout.limite) RecusaPorLimite();

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, etiqueta);
    }
}

}  // namespace prints
