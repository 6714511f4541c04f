// The Tiravel form (170 x 72, the caller's print manager): the set-up at the start of every job, "XX"
// when the company's sales parameters ask for it, all instalments as one text on line 24, at most 13
// items, every value of an item printed.
#include "platform/data/Query.h"
#include "prints/ConsultasClientes.h"
#include "prints/ConsultasNota.h"
#include "prints/Formatos.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"
#include "shell/Rotinas.h"

namespace prints {

void imprime_nota_entrada_tiravel(ui::Component*, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "imprime_nota_entrada_tiravel";
    const LayoutFamilia& layout = Layout(rotina);
    auto nota = AbreNotaFornecedor(SequencialNota, "");
    auto parcelas = AbreParcelas(SequencialNota);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    Impressora->Setup();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());
        const int tipoNota = ImprimeTipoNota(nota->FieldByName("CODIGO_EMPRESA").AsFloat());
        if (tipoNota == 2 || tipoNota == 3) ImprimeBloco(*Impressora, Bloco(rotina, "tipo_nota"), nota.get());

        // Two blanks between one title and the next keep the amounts apart from the numbers.
        std::string titulos;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            if (!titulos.empty()) titulos += "  ";
            titulos += parcelas->FieldByName("NUMERO_TITULO").AsString() + " - " +
                       parcelas->FieldByName("DATA_VENCIMENTO").AsString() + " - " +
                       Dinheiro(parcelas->FieldByName("VALOR").AsFloat());
        }
        Impressora->Imp(24, 9, titulos);

        VarianteItens variante;
        variante.valorUnitarioItem = true;
        auto itens = AbreItensVariante(SequencialNota, "", variante);
        int linha = 27;
        if (ImprimeItens(*Impressora, rotina, *itens, linha) > layout.limite) RecusaPorLimite();

        const std::string observacao = nota->FieldByName("OBSERVACOES").AsString();
        Impressora->Imp(41, 7, Copia(observacao, 1, 80));
        Impressora->Imp(42, 7, Copia(observacao, 81, 80));
        Impressora->Imp(43, 7, shell::TrimTexto(Copia(observacao, 161, 80)));

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, "");
    }
}

}  // namespace prints
