// Start-up and shut-down: what the load block creates and the order LibExit frees it in.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localization.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/module/Exports.h"
#include "shell/module/Modulo.h"
#include "shell/module/U_Datamodule_Library.h"
#include "shell/module/U_Erro.h"
#include "tests/shell/PastaTemporaria.h"
#include "tests/shell/module/ModuloTeste.h"

namespace shell::module::teste {
namespace {

TEST(ShellModuleCarga, LoadBlockCreatesTheDialogAndTheDataModule) {
    // Set to another format first, so the dd/mm/yyyy check below passes only if loading the module
    // writes it.
    data::AppFormatSettings().ShortDateFormat = "yyyy-mm-dd";
    ModuloCarregado m;
    ASSERT_NE(F_Erro, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro->Owner(), &ui::application());
    EXPECT_EQ(DataModule_Library->Owner(), &ui::application());
    EXPECT_EQ(F_Erro->Caption(), "Mensagem");
    EXPECT_EQ(DataModule_Library->Database1->DatabaseName, "Data_Base");
    EXPECT_EQ(DataModule_Library->Database1->DriverName, "ORACLE");
    // Loading configures the database component but must not connect it.
    EXPECT_FALSE(DataModule_Library->Database1->Connected());
    EXPECT_EQ(data::AppFormatSettings().ShortDateFormat, "dd/mm/yyyy");
}

TEST(ShellModuleCarga, GridTranslationLoadsFromBesideTheHostWhenPresent) {
    shell::teste::PastaTemporaria pasta;
    ui::application().SetExeFolder(pasta.caminho.string());
    // The localizer is shared by the whole process, so its state is cleared before the first load.
    ui::gridLocalizer().SetActive(false);
    {
        ModuloCarregado m;
        EXPECT_FALSE(ui::gridLocalizer().Active());
    }
    // Written between the two loads, so the first one finds no file. The text expected below is
    // the one in the Spanish section.
    std::ofstream(pasta.caminho / ArquivoTraducaoGrades) << "[Portuguese]\nsAgrupar=Agrupar\n[Spanish]\nsAgrupar=Agrupar por\n";
    {
        ModuloCarregado m;
        EXPECT_TRUE(ui::gridLocalizer().Active());
        EXPECT_EQ(ui::gridLocalizer().Text("sAgrupar"), "Agrupar por");
    }
    ui::gridLocalizer().SetActive(false);
    ui::application().SetExeFolder("");
}

TEST(ShellModuleCarga, LibExitFreesTheDialogThenTheDataModule) {
    // Started directly because the test calls LibExit itself and inspects the state afterwards.
    IniciaModulo();
    std::vector<std::string> ordem;
    // Runs while the dialog is being destroyed. By then F_Erro must already be empty, so nothing
    // can reach the dying dialog through it, and the data module must still exist.
    F_Erro->OnDestroy = [&](ui::Component*) {
        ordem.push_back(std::string("erro:") + (F_Erro ? "variável ainda cheia" : "variável limpa") +
                        (DataModule_Library ? ",dados vivos" : ",dados livres"));
    };
    LibExit();
    ordem.push_back(DataModule_Library ? "dados vivos" : "dados livres");
    EXPECT_EQ(ordem, (std::vector<std::string>{"erro:variável limpa,dados vivos", "dados livres"}));
    EXPECT_FALSE(bool(ui::application().OnException())) << "no handler left on the freed dialog";
    // The database must also be gone from the lookup by name.
    EXPECT_EQ(db::findDatabase("Data_Base"), nullptr);
    EXPECT_THROW(DBSync(nullptr, nullptr, nullptr), std::exception);
}

}  // namespace
}  // namespace shell::module::teste
