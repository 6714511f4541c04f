// The entry points sit on top of the areas: each list they open is registered here, with its global
// instance.
#include "shell/module/TelasDasAreas.h"

#include "invoices/U_Nota_Entrada.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "shell/module/TelasModulo.h"

namespace shell::module {

void RegistraTelasDasAreas() {
    RegistraTela({"TF_Nota_Entrada_Novo",
                  [](ui::Component* owner) -> ui::Form* {
                      return invoices::F_Nota_Entrada_Novo = ui::createForm<invoices::TF_Nota_Entrada_Novo>(owner);
                  },
                  [] { invoices::F_Nota_Entrada_Novo = nullptr; }});
    RegistraTela({"TF_Nota_Entrada",
                  [](ui::Component* owner) -> ui::Form* {
                      return invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(owner);
                  },
                  [] { invoices::F_Nota_Entrada = nullptr; }});
}

}  // namespace shell::module
