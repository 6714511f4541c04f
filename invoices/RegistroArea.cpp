// The lists the module's entry points open, registered with their global instances, and the invoice
// header the current list opens.
#include "invoices/RegistroArea.h"

#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/RegistroPrimeiraGeracao.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "invoices/header/U_Nota_Entrada_Frete_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/sefaz/WS_MDE.h"
#include "shell/RegistroTelas.h"

namespace invoices {

// Hands the shell and the area's own factories the functions that create each screen, so callers
// can open a form by its name without including its header. Nothing is created here: the lambdas
// run when a screen is asked for.
void RegistraArea() {
    InstalaFabricaFormularioItem(CriaFormularioItemNovo);
    shell::RegistraTela({"TF_Nota_Entrada_Novo",
                         [](ui::Component* owner) -> ui::Form* {
                             // The assignment stores the new form in its global and returns it in
                             // one expression; the last lambda sets that global back to null.
                             return F_Nota_Entrada_Novo = ui::createForm<TF_Nota_Entrada_Novo>(owner);
                         },
                         [] { F_Nota_Entrada_Novo = nullptr; }});
    shell::RegistraTela({"TF_Nota_Entrada",
                         [](ui::Component* owner) -> ui::Form* {
                             return F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(owner);
                         },
                         [] { F_Nota_Entrada = nullptr; },
                         [](const ui::Form& f) {
                             // The cast gives null for a form of another class, which makes the
                             // answer false; a list of this class answers true while
                             // vAtivaCadNotaEntrada is not set.
                             const auto* lista = dynamic_cast<const TF_Nota_Entrada*>(&f);
                             return lista && !lista->vAtivaCadNotaEntrada;
                         }});
    InstalaFabricaCabecalho(CriaCabecalhoNotaEntradaNovo);
    // Subforms are found by this text, so it must match the name the opener asks for letter by
    // letter.
    InstalaFabricaSubformulario("TF_Nota_Entrada_Frete_Novo", CriaNotaEntradaFreteNovo);
    InstalaFabricaSubformulario("TF_Nota_Entrada_Detalhe_Tributacao_Novo", CriaNotaEntradaDetalheTributacaoNovo);
    InstalaFabricaSubformulario("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", CriaNotaEntradaDetalheOutraTributacaoNovo);
    RegistraFormulariosDocumentos();
    sefaz::WS_MDE_initialization();
    RegistraPrimeiraGeracao();
    InstalaItemPrimeiraGeracao();
}

}  // namespace invoices
