// The Telvar form (160 x 86), for the notes of company 3 that the Vellun and Selvara layouts hand over:
// one piece of the amount in words, the first two instalments, items from line 30, at most 20 item and
// observation lines.
#include <algorithm>
#include <cctype>

#include "platform/data/Query.h"
#include "platform/print/Extenso.h"
#include "prints/ConsultasClientes.h"
#include "prints/ConsultasNota.h"
#include "prints/Formatos.h"
#include "prints/LayoutsClientes.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

void imprime_nota_entrada_telvar(ui::Component*, print::TRDprint* Impressora, double SequencialNota) {
    static const char* const rotina = "imprime_nota_entrada_telvar";
    static const std::string etiqueta = "/*PRG#7783*/";
    const LayoutFamilia& layout = Layout(rotina);
    auto nota = AbreNotaFornecedor(SequencialNota, etiqueta);
    auto parcelas = AbreParcelas(SequencialNota);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());

        // The words in plain capitals, the first 80 characters only.
        print::TExtenso extenso;
        extenso.Value = nota->FieldByName("VALOR_TOTAL").AsFloat();
        std::string palavras = shell::RemoveAcentos(extenso.Text());
        std::transform(palavras.begin(), palavras.end(), palavras.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        palavras = Copia(palavras, 1, 80);
        if (!palavras.empty()) Impressora->Imp(22, 58, palavras);

        int linha = 22;
        int numero = 0;
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
            if (++numero <= 2) ImprimeBloco(*Impressora, Bloco(rotina, "parcela"), parcelas.get(), linha++);

        VarianteItens variante;
        variante.classificacao = true;
        auto itens = AbreItensVariante(SequencialNota, etiqueta, variante);
        linha = 29;
        int linhas = ImprimeItens(*Impressora, rotina, *itens, linha);
        ++linha;
        linhas += ImprimePecas(*Impressora, shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString()), 80, 3,
                               11, linha);
        if (linhas > layout.limite) RecusaPorLimite();

        ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
        nota->Next();
        ConcluiNota(*Impressora, SequencialNota, etiqueta);
    }
}

}  // namespace prints
