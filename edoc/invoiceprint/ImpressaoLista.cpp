/*
 * Carries the lists' print action from the options dialog to the output and routes the three list
 * commands to their handlers. ContextoDe turns the plain form into the print context, which
 * supplies the current invoice, the NF-e settings and the printer. With UtilizaNfe 1 the NF-e step
 * comes first; the configured layout runs with UtilizaNfe 0, or with 1 when TipoAmbiente is 2.
 */
#include "edoc/invoiceprint/ImpressaoLista.h"

#include <stdexcept>

#include "edoc/invoiceprint/U_NFe.h"
#include "edoc/invoiceprint/U_Nota_Entrada_Impressao.h"
#include "invoices/list/ServicosVizinhos.h"
#include "platform/ui/Dialogs.h"
#include "shell/ContextoImpressaoLista.h"
#include "shell/RegistroLayouts.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::invoiceprint {

namespace {

// The early return matters: for a blank text, substr would get npos as its start and raise. "
// nota " gives start 2, last 5, length 4.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

}  // namespace

shell::ContextoImpressaoLista& ContextoDe(ui::Form* lista) {
    // The cast also yields null for a null form, so that raises too.
    auto* c = dynamic_cast<shell::ContextoImpressaoLista*>(lista);
    if (!c) throw std::logic_error("A impressão da nota de entrada precisa da lista de notas de entrada.");
    return *c;
}

void ImprimeNotaLista(ui::Form* listaForm) {
    shell::ContextoImpressaoLista& lista = ContextoDe(listaForm);
    // The dialog goes with the action, also after an error.
    ui::Freed<TF_Nota_Entrada_Impressao> opcoes(ui::createForm<TF_Nota_Entrada_Impressao>(listaForm, lista));
    if (opcoes->ShowModal() != ui::mrOk) return;
    data::Query& nota = lista.QueryNotaEntrada();
    const double chave = nota.FieldByName("sequencial_nota_entrada").AsFloat();
    if (lista.UtilizaNfe() == 1) {
        if (nota.FieldByName("imprime_nota").AsFloat() == 1) {
            ui::Freed<TF_NFe> nfe(ui::createForm<TF_NFe>(listaForm));
            nfe->Show();
            // The braces zero the whole array, so only the first slot carries an invoice.
            TNronf chaves{};
            chaves[0] = chave;
            nfe->gerarNFe(chaves, 1, "ES", -1, 1);
        } else {
            // This warning does not end the action: with TipoAmbiente 2 the layout below still
            // runs.
            ui::MessageDlg("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de Categoria de "
                           "nota de entrada, codigo " +
                               nota.FieldByName("sequencial_categoria_entrada").AsString() + ", deve ser marcada.",
                           ui::mtWarning, {ui::mbOK});
        }
    }
    if (lista.UtilizaNfe() == 0 || (lista.UtilizaNfe() == 1 && lista.TipoAmbiente() == 2)) {
        const data::Variant nome = shell::LerConfiguracao("imprime_nota_entrada");
        // A null setting is looked up as an empty name, and stray blanks around a stored name are
        // ignored.
        const shell::ExportacaoImpressao exportacao =
            shell::BuscaExportacao(nome.IsNull() ? std::string() : apara(nome.AsString()));
        if (!exportacao) {
            ui::MessageDlg("Não foi possível executar a impressão da nota!", ui::mtError, {ui::mbOK});
            return;
        }
        exportacao(listaForm, &lista.ImpressoraLista(), chave);
    }
}

void RegistraImpressaoLista() {
    invoices::InstalaAcaoImpressaoLista([](ui::Form* lista, invoices::ComandoImpressaoLista comando) {
        // There is no default case, so an unlisted command does nothing.
        switch (comando) {
            case invoices::ComandoImpressaoLista::ImprimeNota: ImprimeNotaLista(lista); break;
            case invoices::ComandoImpressaoLista::RelatorioNota: RelatorioNotaLista(lista); break;
            case invoices::ComandoImpressaoLista::ReciboNota: ReciboNotaLista(lista); break;
        }
    });
}

}  // namespace edoc::invoiceprint
