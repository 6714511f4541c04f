#pragma once
// The print commands of the incoming-invoice lists of both generations: the print action (options
// dialog, NF-e text export, the configured customer layout), the single-invoice report and the
// material receipt. Each takes the list form, which must be a shell::ContextoImpressaoLista.
#include "platform/ui/Form.h"
#include "shell/ContextoImpressaoLista.h"

namespace edoc::invoiceprint {

// The print context of a list form; a form that is no invoice list raises.
shell::ContextoImpressaoLista& ContextoDe(ui::Form* lista);

// b_imprime_notaClick of the lists.
void ImprimeNotaLista(ui::Form* lista);
// The report command: the options form of the single-invoice report.
void RelatorioNotaLista(ui::Form* lista);
// The receipt command: login confirmation, print dialog and the material receipt.
void ReciboNotaLista(ui::Form* lista);

// Installs the three commands into the lists' seam.
void RegistraImpressaoLista();

}  // namespace edoc::invoiceprint
