// The report and receipt commands of the lists.
#include "edoc/invoiceprint/ImpressaoLista.h"
#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"
#include "edoc/invoiceprint/U_Relatorio_Recibo_Nota.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "shell/forms/U_Login_Confirmacao.h"

namespace edoc::invoiceprint {

// The dialog's result is not read: whatever follows from the user's choices happens inside the
// form.
void RelatorioNotaLista(ui::Form* lista) {
    shell::ContextoImpressaoLista& contexto = ContextoDe(lista);
    ui::Freed<TF_Rel_Nota_Entrada_Unica> opcoes(ui::createForm<TF_Rel_Nota_Entrada_Unica>(lista, contexto));
    opcoes->ShowModal();
}

void ReciboNotaLista(ui::Form* lista) {
    shell::ContextoImpressaoLista& contexto = ContextoDe(lista);
    // Whoever receives the goods proves it with his own login; he is the receipt's receiver.
    std::string receptor;
    {
        // The inner block frees the login form before the printer dialog opens, so the user name
        // is copied out first.
        ui::Freed<shell::forms::TF_Login_Confirmacao> login(ui::createForm<shell::forms::TF_Login_Confirmacao>(lista));
        // An OK result is not enough; the form must also report a successful login.
        if (login->ShowModal() != ui::mrOk || !login->conectou) return;
        receptor = login->current_user;
    }
    print::PrinterSettings impressora;
    impressora.printer = print::PrinterCatalog::Instance().Default();
    impressora.title = "Recibo Materiais";
    // Cancelling ends the command before the receipt form exists or its queries are opened.
    if (!print::PrinterCatalog::Instance().Choose(impressora)) return;

    ui::Freed<TF_Relatorio_Recibo_Nota> recibo(new TF_Relatorio_Recibo_Nota(lista));
    // Blanks the texts set in the layout, so a label that gets no value prints empty.
    for (print::Element* valor : {recibo->QRL_Ordem_Compra, recibo->QRL_Autorizante, recibo->QRL_Executor,
                                  recibo->QRL_Receptor})
        valor->text.clear();
    recibo->AbreConsultas(contexto.QueryNotaEntrada().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // Set after the queries are opened, so the confirmed login stands as receiver whatever
    // AbreConsultas put there.
    recibo->QRL_Receptor->text = receptor;
    print::PrinterDevice dispositivo(impressora);
    print::RenderReport(recibo->Relatorio, dispositivo);
}

}  // namespace edoc::invoiceprint
