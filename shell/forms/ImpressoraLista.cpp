#include "shell/forms/ImpressoraLista.h"

#include <string>

#include "platform/ui/Dialogs.h"

namespace shell::forms {

void PreparaImpressoraLista(print::TRDprint& p) {
    p.Modelo = "Epson";
    p.Porta = "LPT1";
    p.TamanhoQteColunas = 80;
    p.TamanhoQteLinhas = 66;
    p.TamanhoQteLPP = print::LinhasPorPolegada::Seis;
    p.FonteTamanhoPadrao = print::TamanhoFonte::S10cpp;
    p.UsaGerenciadorImpr = true;
    p.OpcoesPreview.Preview = false;
    p.OpcoesPreview.MostrarSETUP = true;
    p.ReduzParaCaber = true;
    p.Tag = 0;
    // The set-up is the printer choice; cancelling it keeps the printer the component had.
    p.setupHook = [](print::TRDprint& impressora) {
        std::string escolhida = impressora.Impressora;
        if (!ui::ChoosePrinter(escolhida)) return false;
        impressora.Impressora = escolhida;
        return true;
    };
    // The preview (when a layout turns it on) asks whether to print the job it shows.
    p.previewHook = [](const print::DotMatrixJob& job) {
        return ui::MessageDlgCaption("Visualização", job.PlainText(), ui::mtCustom, {ui::mbOK, ui::mbCancel}) ==
               ui::mrOk;
    };
}

}  // namespace shell::forms
