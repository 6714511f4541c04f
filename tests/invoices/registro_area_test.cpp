// The area's registration entry: what it offers the module, once however often it runs, each screen
// created into its global instance and cleared from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CenarioNotaEntrada.h"
#include "invoices/RegistroArea.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Application.h"
#include "shell/RegistroLayouts.h"
#include "shell/RegistroTelas.h"

using namespace invoices_teste;

namespace {

TEST(InvoicesRegistroArea, RunTwiceRegistersEachScreenOnceWithItsGlobalInstance) {
    Cenario c{ModoCabecalho::DoModulo};
    // The first-generation list opens only with the unified screens switched off (the demo has them on).
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = NULL");
    invoices::RegistraArea();
    invoices::RegistraArea();
    EXPECT_EQ(shell::TelasRegistradas(), (std::vector<std::string>{"TF_Nota_Entrada_Novo", "TF_Nota_Entrada"}));
    EXPECT_TRUE(shell::LayoutsRegistrados().empty()) << "the area holds no print layout";

    struct Caso {
        const char* classe;
        ui::Form* (*global)();
    };
    for (const Caso& k : {Caso{"TF_Nota_Entrada_Novo", []() -> ui::Form* { return invoices::F_Nota_Entrada_Novo; }},
                          Caso{"TF_Nota_Entrada", []() -> ui::Form* { return invoices::F_Nota_Entrada; }}}) {
        SCOPED_TRACE(k.classe);
        const shell::TelaModulo* tela = shell::TelaRegistrada(k.classe);
        ASSERT_NE(tela, nullptr);
        ui::Form* f = tela->cria(&ui::application());
        ASSERT_NE(f, nullptr);
        ui::Freed<ui::Form> libera(f);
        EXPECT_EQ(f->ClassName(), k.classe);
        EXPECT_EQ(f->Owner(), &ui::application());
        EXPECT_EQ(k.global(), f) << "created into its global instance";
        tela->limpa();
        EXPECT_EQ(k.global(), nullptr);
    }
}

}  // namespace
