// The report and receipt commands of the lists.
#include <stdexcept>

#include "edoc/invoiceprint/ImpressaoLista.h"
#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"

namespace edoc::invoiceprint {

void RelatorioNotaLista(ui::Form* lista) {
    shell::ContextoImpressaoLista& contexto = ContextoDe(lista);
    ui::Freed<TF_Rel_Nota_Entrada_Unica> opcoes(ui::createForm<TF_Rel_Nota_Entrada_Unica>(lista, contexto));
    opcoes->ShowModal();
}

void ReciboNotaLista(ui::Form* lista) {
    (void)ContextoDe(lista);
    throw std::runtime_error("O recibo de materiais (TF_Relatorio_Recibo_Nota) não faz parte desta versão do módulo.");
}

}  // namespace edoc::invoiceprint
