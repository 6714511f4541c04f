// Every base screen of the form framework, as a descendant gets it: each pop-up menu shown by a
// control or the form, each visible and enabled button doing something when pressed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BancoForms.h"
#include "platform/ui/Application.h"
#include "platform/ui/Wiring.h"
#include "shell/forms/C_Consult_Form5.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_DetailGrid5.h"
#include "shell/forms/C_EntryGrid2.h"
#include "shell/forms/C_EntryGrid5.h"
#include "shell/forms/C_Filter.h"
#include "shell/forms/C_Filter5.h"
#include "shell/forms/C_Form.h"
#include "shell/forms/C_Form5.h"
#include "shell/forms/C_FiltroGlobal.h"
#include "shell/forms/C_FiltroGlobal2.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"
#include "shell/forms/C_Print_Form.h"
#include "shell/forms/C_Print_Form5.h"
#include "shell/forms/U_Login_Confirmacao.h"
#include "shell/forms/U_Notify.h"
#include "shell/forms/U_Preview.h"
#include "shell/forms/U_RelatorioExportar.h"

using namespace shell::forms;

namespace {

template <class F>
std::function<ui::Form*()> tela() {
    return [] { return ui::createForm<F>(nullptr); };
}

}  // namespace

TEST(FormsLigacoes, EveryBaseScreenHasItsMenusAndButtonsAttached) {
    forms_teste::BancoForms banco;
    const std::vector<std::pair<const char*, std::function<ui::Form*()>>> telas{
        {"TF_Single_Form", tela<TF_Single_Form>()},       {"TF_Single_Form5", tela<TF_Single_Form5>()},
        {"TF_Consult_Form5", tela<TF_Consult_Form5>()},   {"TFilter", tela<TFilter>()},
        {"TFilter5", tela<TFilter5>()},                   {"TF_EntryGrid2", tela<TF_EntryGrid2>()},
        {"TF_EntryGrid5", tela<TF_EntryGrid5>()},         {"TF_DetailGrid2", tela<TF_DetailGrid2>()},
        {"TF_DetailGrid5", tela<TF_DetailGrid5>()},       {"TF_PesquisaGlobal", tela<TF_PesquisaGlobal>()},
        {"TF_PesquisaGlobal5", tela<TF_PesquisaGlobal5>()}, {"TF_Print_Form", tela<TF_Print_Form>()},
        {"TF_Print_Form5", tela<TF_Print_Form5>()},       {"TF_Preview", tela<TF_Preview>()},
        {"TF_PesquisaGlobal2", tela<TF_PesquisaGlobal2>()}, {"TF_PesquisaGlobal5Report", tela<TF_PesquisaGlobal5Report>()},
        {"TF_FiltroGlobal", tela<TF_FiltroGlobal>()},     {"TF_FiltroGlobal2", tela<TF_FiltroGlobal2>()},
        {"TF_Login_Confirmacao", tela<TF_Login_Confirmacao>()}, {"TF_Notify", tela<TF_Notify>()},
        {"TF_RelatorioExportar", tela<TF_RelatorioExportar>()},
    };
    std::vector<std::string> achados;
    for (const auto& [nome, cria] : telas) {
        ui::Form* f = cria();
        for (const ui::wiring::Unwired& u : ui::wiring::inspect(*f, nome)) achados.push_back(u.describe());
        f->Free();
    }
    // The bases leave these buttons for their descendants to bind (a descendant's record form, its
    // details and its print); every other one is wired by the base itself.
    const std::vector<std::string> dosDescendentes{
        "TF_Consult_Form5: botão 'b_detalhe'", "TF_Consult_Form5: botão 'b_imprime'", "TF_EntryGrid2: botão 'B_Novo'",
        "TF_EntryGrid5: botão 'B_Novo'"};
    EXPECT_EQ(achados, dosDescendentes) << testing::PrintToString(achados);
}
