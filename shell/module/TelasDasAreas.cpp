// The entry points sit on top of the areas: each list they open is registered here, with its global
// instance. The first-generation list (TF_Nota_Entrada) joins once its area holds it.
#include "shell/module/TelasDasAreas.h"

#include "invoices/U_Nota_Entrada_Novo.h"
#include "shell/module/TelasModulo.h"

namespace shell::module {

void RegistraTelasDasAreas() {
    RegistraTela({"TF_Nota_Entrada_Novo",
                  [](ui::Component* owner) -> ui::Form* {
                      return invoices::F_Nota_Entrada_Novo = ui::createForm<invoices::TF_Nota_Entrada_Novo>(owner);
                  },
                  [] { invoices::F_Nota_Entrada_Novo = nullptr; }});
}

}  // namespace shell::module
