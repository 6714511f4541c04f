// Start-up and shut-down: what the load block creates and the order LibExit frees it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "module/Exports.h"
#include "module/Modulo.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_Erro.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localization.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"
#include "tests/module/ModuloTeste.h"
#include "tests/shell/PastaTemporaria.h"

namespace module::teste {
namespace {

TEST(ModuleCarga, LoadBlockCreatesTheDialogAndTheDataModule) {
    // A format the load does not use, so the dd/mm/yyyy expected at the end can only have been set
    // by the load.
    data::AppFormatSettings().ShortDateFormat = "yyyy-mm-dd";
    ModuloCarregado m;
    using namespace shell::forms;
    // Listed in the expected creation order, because the same vector serves the null and owner
    // checks and the order comparison further down. The globals are read here, so the module must
    // already be loaded.
    const std::vector<ui::Component*> criados = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                                 F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
    for (auto* c : criados) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Owner(), &ui::application()) << c->ClassName();
    }
    // Created in this order: the application object lists what it owns in creation order.
    const auto& donos = ui::application().Components();
    // The application may own other components as well, so only those listed above are picked out
    // and their relative order is compared.
    std::vector<ui::Component*> ordem;
    for (auto* c : donos)
        if (std::find(criados.begin(), criados.end(), c) != criados.end()) ordem.push_back(c);
    EXPECT_EQ(ordem, criados);
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro->Owner(), &ui::application());
    EXPECT_EQ(DataModule_Library->Owner(), &ui::application());
    EXPECT_EQ(F_Erro->Caption(), "Mensagem");
    EXPECT_EQ(DataModule_Library->Database1->DatabaseName, "Data_Base");
    EXPECT_EQ(DataModule_Library->Database1->DriverName, "ORACLE");
    // Loading only prepares the database component; connecting is a separate, later step.
    EXPECT_FALSE(DataModule_Library->Database1->Connected());
    EXPECT_EQ(data::AppFormatSettings().ShortDateFormat, "dd/mm/yyyy");
}

TEST(ModuleCarga, GridTranslationLoadsFromBesideTheHostWhenPresent) {
    shell::teste::PastaTemporaria pasta;
    ui::application().SetExeFolder(pasta.caminho.string());
    // The localizer is shared by the whole process, so a translation left active by an earlier
    // test would spoil the first check.
    ui::gridLocalizer().SetActive(false);
    {
        ModuloCarregado m;
        EXPECT_FALSE(ui::gridLocalizer().Active());
    }
    // The key stands in both sections with different texts, so "Agrupar por" below shows that the
    // Spanish section is the one in use. The temporary stream is closed before the second load
    // looks for the file.
    std::ofstream(pasta.caminho / ArquivoTraducaoGrades) << "[Portuguese]\nsAgrupar=Agrupar\n[Spanish]\nsAgrupar=Agrupar por\n";
    {
        ModuloCarregado m;
        EXPECT_TRUE(ui::gridLocalizer().Active());
        EXPECT_EQ(ui::gridLocalizer().Text("sAgrupar"), "Agrupar por");
    }
    // Puts the shared localizer and folder back, so that later tests do not load from a temporary
    // folder.
    ui::gridLocalizer().SetActive(false);
    ui::application().SetExeFolder("");
}

TEST(ModuleCarga, LibExitFreesLookUpsErrorDialogAndDataModuleInOrder) {
    using namespace shell::forms;
    // Started directly instead of through ModuloCarregado, because this test calls LibExit itself
    // and looks at what remains afterwards.
    IniciaModulo();
    std::vector<std::string> ordem;
    // Each form notes, as it goes, which globals are still set: its own is already cleared.
    auto nota = [&](ui::Form* f, const std::string& nome) {
        // After whatever the form itself does as it goes.
        auto proprio = std::move(f->OnDestroy);
        // Each entry has one place per global in the order 1, 2, 5, E, D, with a dash where the
        // global is already null. "PesquisaGlobal2:--5ED" therefore means that the first two
        // look-ups are gone while the third, the error dialog and the data module are still set.
        // The form's earlier handler runs first, so the note shows the state it leaves.
        f->OnDestroy = [&ordem, nome, proprio](ui::Component* c) {
            if (proprio) proprio(c);
            ordem.push_back(nome + ":" + (F_PesquisaGlobal ? "1" : "-") + (F_PesquisaGlobal2 ? "2" : "-") +
                            (F_PesquisaGlobal5 ? "5" : "-") + (F_Erro ? "E" : "-") + (DataModule_Library ? "D" : "-"));
        };
    };
    nota(F_PesquisaGlobal, "PesquisaGlobal");
    nota(F_PesquisaGlobal2, "PesquisaGlobal2");
    nota(F_PesquisaGlobal5, "PesquisaGlobal5");
    nota(F_Erro, "Erro");
    // Kept apart from the global so that the pointer can be compared after LibExit and the form
    // freed by hand.
    TF_PesquisaGlobal5Report* relatorio = F_PesquisaGlobal5Report;
    LibExit();
    // The data module has no note of its own; that it goes last is read from "Erro:----D", where
    // it is still set, and from its global being null once LibExit has returned.
    ordem.push_back(DataModule_Library ? "dados vivos" : "dados livres");
    EXPECT_EQ(ordem, (std::vector<std::string>{"PesquisaGlobal:-25ED", "PesquisaGlobal2:--5ED", "PesquisaGlobal5:---ED",
                                               "Erro:----D", "dados livres"}));
    // The report look-up goes with the application object.
    EXPECT_EQ(F_PesquisaGlobal5Report, relatorio);
    const auto& donos = ui::application().Components();
    EXPECT_NE(std::find(donos.begin(), donos.end(), relatorio), donos.end());
    // LibExit leaves this form to the application object, which lives on in the test process. It
    // is freed here and its global cleared, so that no later test finds a leftover form or a stale
    // pointer.
    relatorio->Free();
    F_PesquisaGlobal5Report = nullptr;
    EXPECT_FALSE(bool(ui::application().OnException())) << "no handler left on the freed dialog";
    EXPECT_EQ(db::findDatabase("Data_Base"), nullptr);
    EXPECT_THROW(DBSync(nullptr, nullptr, nullptr), std::exception);
}

}  // namespace
}  // namespace module::teste
