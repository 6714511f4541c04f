/*
 * Prints a note whose items run over as many pages as needed, counting lines against the layout's
 * budget. ImprimeContinuo settles the company first, then opens the note and the print job, and
 * walks the items while a Pagina keeps the line, item count and running total across page breaks.
 * One lambda closes the job on both the normal and the failing path.
 */
#include "prints/Continua.h"

#include <stdexcept>
#include <string>

#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/ui/Dialogs.h"
#include "prints/ConsultasNota.h"
#include "prints/Familia.h"
#include "prints/Formatos.h"
#include "prints/Motor.h"
#include "prints/Rotinas.h"
#include "prints/UmaPagina.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

namespace {

// The running state of one note over its pages.
struct Pagina {
    print::TRDprint& impressora;
    const PlanoContinuo& plano;
    const LayoutFamilia& layout;
    data::Query& nota;
    int linha = 0;
    int linhasPagina = 0;
    // Counts over the whole note, so a page break leaves it alone; it is compared with QTD_ITENS.
    int item = 0;
    double total = 0;

    void Cabecalho() {
        ImprimeBloco(impressora, Bloco(plano.rotina, "cabecalho"), &nota);
        linha = layout.primeiraLinha;
        linhasPagina = 0;
    }

    // On entry linha is already the pending item's line, and the carry-out takes it. With
    // primeiraLinha at 20, the new page has the carry-in on 21 and the pending item on 22;
    // linhasPagina restarts at 2 to count both.
    void Quebra() {
        impressora.Imp(linha, plano.colunaTransporte, "A TRANSPORTAR....           " + TotalTransporte(total));
        ImprimeBloco(impressora, Bloco(plano.rotina, "enchimento"), nullptr);
        impressora.Novapagina();
        Cabecalho();
        ++linha;
        impressora.Imp(linha, plano.colunaTransporte, "DE TRANSPORTE....           " + TotalTransporte(total));
        linhasPagina = 2;
        ++linha;
    }
};

int EmpresaGuardada(double SequencialNota, const std::string& etiqueta) {
    try {
        return EmpresaDaNota(SequencialNota, etiqueta + " ");
    } catch (const data::EAbort&) {
        // Caught ahead of the general handler so that an abort passes on without the message box.
        throw;
    } catch (const std::exception&) {
        ui::MessageBox("Nota Fiscal não encontrada para impressão.", ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
        return 0;
    }
}

}  // namespace

void ImprimeContinuo(const PlanoContinuo& plano, ui::Component* Owner, print::TRDprint* Impressora,
                     double SequencialNota) {
    ImprimeContinuo(plano, Owner, Impressora, SequencialNota, nullptr);
}

void ImprimeContinuo(const PlanoContinuo& plano, ui::Component* Owner, print::TRDprint* Impressora,
                     double SequencialNota, const RodapeContinuo& rodape) {
    const LayoutFamilia& layout = Layout(plano.rotina);
    if (DesviaPorEmpresa(layout, EmpresaGuardada(SequencialNota, plano.etiqueta), Owner, Impressora, SequencialNota))
        data::Abort();

    auto nota = AbreNota(SequencialNota, plano.etiqueta);
    AplicaGrade(*Impressora, layout.grade);
    // The set-up and the close run whatever happens once the job is open.
    auto fecha = [&] {
        // Tag remembers on the printer object that the set-up has run, so later jobs on it skip
        // the step while Tag stays 1.
        if (Impressora->Tag == 0) {
            Impressora->Setup();
            Impressora->Tag = 1;
        }
        if (Impressora->Aberto()) Impressora->Fechar();
    };
    try {
        Impressora->Abrir();
        while (!nota->Eof()) {
            Pagina p{*Impressora, plano, layout, *nota};
            p.Cabecalho();
            auto itens = AbreItens(SequencialNota, plano.etiqueta, true);
            p.linha = layout.primeiraLinha;
            p.linhasPagina = 0;
            const std::string observacao = shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString());
            // Division rounded up: 130 characters at width 60 give 189 / 60 = 3 lines, and an
            // empty text gives 0.
            const int linhasObservacao = (Comprimento(observacao) + plano.larguraObservacao - 1) / plano.larguraObservacao;
            for (; !itens->Eof(); itens->Next()) {
                ++p.linha;
                ++p.item;
                ++p.linhasPagina;
                const bool ultimo = itens->FieldByName("QTD_ITENS").AsInteger() == p.item;
                if (p.linhasPagina > layout.orcamento || (ultimo && p.linhasPagina + linhasObservacao > layout.orcamento))
                    p.Quebra();
                ImprimeBloco(*Impressora, Bloco(plano.rotina, "item"), itens.get(), p.linha);
                // Added after the break test, so the carried total covers just the items already
                // printed.
                p.total += itens->FieldByName("VALOR_TOTAL").AsFloat();
            }
            std::string resto = observacao;
            while (!shell::TrimTexto(resto).empty()) {
                ++p.linha;
                Impressora->Imp(p.linha, plano.colunaObservacao, Copia(resto, 1, plano.larguraObservacao));
                resto = Copia(resto, plano.larguraObservacao + 1, Comprimento(resto));
            }
            ImprimeBloco(*Impressora, Bloco(plano.rotina, "totais"), nota.get());
            ImprimeBloco(*Impressora, Bloco(plano.rotina, "transportadora"), nota.get());
            ImprimeBloco(*Impressora, Bloco(plano.rotina, "extra"), nota.get());
            if (rodape) rodape(*Impressora, *nota);
            // Reached only when every block went through without an exception; a failure earlier
            // leaves the note unmarked.
            MarcaImpressa(SequencialNota, plano.etiqueta);
            nota->Next();
            if (!nota->Eof()) Impressora->Novapagina();
        }
    } catch (...) {
        fecha();
        throw;
    }
    fecha();
}

}  // namespace prints
