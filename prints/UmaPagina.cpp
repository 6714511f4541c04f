/*
 * Prints one invoice on a single-page form, driven by a plan that names the layout and supplies
 * its variable parts. The note, its instalments and its items are read through queries, and the
 * blocks of the layout's table are filled from the current rows. One line counter passes from the
 * amount in words to the instalments, then restarts for items and observations. The note is marked
 * as printed only after the job has closed, so an aborted print leaves it unmarked.
 */
#include "prints/UmaPagina.h"

#include <algorithm>
#include <cctype>

#include "platform/data/Errors.h"
#include "platform/print/Extenso.h"
#include "platform/ui/Dialogs.h"
#include "prints/ConsultasNota.h"
#include "prints/Formatos.h"
#include "prints/Motor.h"
#include "prints/Rotinas.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

namespace {

// Upper case after the accents are gone: the form's words are plain capitals.
std::string PalavrasDoValor(double Valor) {
    // Words and accents come from library calls; removing accents first leaves plain letters,
    // which toupper can convert byte by byte.
    print::TExtenso extenso;
    extenso.Value = Valor;
    std::string texto = shell::RemoveAcentos(extenso.Text());
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) { return std::toupper(c); });
    return texto;
}

}  // namespace

// Tag on the printer component remembers that the dialog was shown, so another component with Tag
// 0 shows it again.
void FechaComSetup(print::TRDprint& Impressora) {
    if (Impressora.Tag == 0) {
        Impressora.Setup();
        Impressora.Tag = 1;
    }
    Impressora.Fechar();
}

// Impressora must not be null, and plano.parcelas must be set when the note has instalments;
// rodape may stay empty.
void ImprimeUmaPagina(const PlanoUmaPagina& plano, ui::Component* Owner, print::TRDprint* Impressora,
                      double SequencialNota) {
    const LayoutFamilia& layout = Layout(plano.rotina);
    // Runs before any query or job is opened, so a note that another layout took over leaves
    // nothing to close here.
    if (plano.verificaEmpresa &&
        DesviaPorEmpresa(layout, EmpresaDaNota(SequencialNota, ""), Owner, Impressora, SequencialNota))
        data::Abort();

    auto nota = AbreNota(SequencialNota, plano.etiqueta);
    auto parcelas = AbreParcelas(SequencialNota);
    AplicaGrade(*Impressora, layout.grade);
    Impressora->Abrir();
    while (!nota->Eof()) {
        ImprimeBloco(*Impressora, Bloco(plano.rotina, "cabecalho"), nota.get());

        int linha = 27;
        if (plano.extenso) {
            const std::string palavras = PalavrasDoValor(nota->FieldByName("VALOR_TOTAL").AsFloat());
            for (int peca = 0; peca < 3; ++peca) {
                const std::string texto = Copia(palavras, 1 + peca * 80, 80);
                if (texto.empty()) continue;
                if (peca > 0) ++linha;
                Impressora->Imp(linha, 14, texto);
            }
        }
        if (parcelas->Active() && !parcelas->IsEmpty()) {
            parcelas->First();
            plano.parcelas(*Impressora, *parcelas, linha);
        }
        parcelas->Close();

        auto itens = AbreItens(SequencialNota, plano.etiqueta, false);
        linha = plano.linhaAntesItens;
        int linhas = 0;
        for (; !itens->Eof(); itens->Next()) {
            ++linha;
            ++linhas;
            ImprimeBloco(*Impressora, Bloco(plano.rotina, "item"), itens.get(), linha);
        }
        ++linha;
        const std::string observacao = shell::TextoEmUmaLinha(nota->FieldByName("OBSERVACOES").AsString());
        for (int peca = 0; peca < 3; ++peca) {
            const std::string texto = Copia(observacao, 1 + peca * plano.larguraObservacao, plano.larguraObservacao);
            if (texto.empty()) continue;
            Impressora->Imp(linha, plano.colunaObservacao, texto);
            ++linha;
            ++linhas;
        }
        // Items and printed observation pieces count together; exactly the limit still passes. The
        // abort comes before the job is closed and the note marked.
        if (linhas > layout.limite) {
            ui::MessageDlg("A nota possui mais itens que o permitido!", ui::mtInformation, {ui::mbOK});
            data::Abort();
        }

        ImprimeBloco(*Impressora, Bloco(plano.rotina, "totais"), nota.get());
        ImprimeBloco(*Impressora, Bloco(plano.rotina, "transportadora"), nota.get());
        if (plano.rodape) plano.rodape(*Impressora, *nota, *itens);

        nota->Next();
        Impressora->Novapagina();
        FechaComSetup(*Impressora);
        MarcaImpressa(SequencialNota, plano.etiqueta);
    }
}

}  // namespace prints
