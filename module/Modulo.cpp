/*
 * Runs the module from load to unload through a few global forms and the data module. IniciaModulo
 * creates them, SincronizaSessao connects them to the host's database and can run again for a new
 * hand-over, and EncerraModulo frees them. The globals double as the state: once F_Erro or
 * DataModule_Library is null, VerificaModuloAtivo refuses further work.
 */
#include "module/Modulo.h"

#include <stdexcept>

#include "integrations/RegistroArea.h"
#include "module/ConexaoFireDAC.h"
#include "module/RegistroAreas.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_Erro.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localization.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"

namespace module {

namespace {

class ModuloEncerrado : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The global is cleared before Free, so code run by the destruction finds null rather than a dying
// object. A null global is skipped, so a repeated shut-down does no harm here.
template <class T>
void libera(T*& global) {
    T* objeto = global;
    global = nullptr;
    if (objeto) objeto->Free();
}

}  // namespace

void IniciaModulo() {
    using namespace shell::forms;
    RegistraAreas();
    auto& app = ui::application();
    F_PesquisaGlobal = ui::createForm<TF_PesquisaGlobal>(&app);
    F_PesquisaGlobal2 = ui::createForm<TF_PesquisaGlobal2>(&app);
    F_PesquisaGlobal5 = ui::createForm<TF_PesquisaGlobal5>(&app);
    F_PesquisaGlobal5Report = ui::createForm<TF_PesquisaGlobal5Report>(&app);
    F_Erro = ui::createForm<TF_Erro>(&app);
    DataModule_Library = new TDataModule_Library(&app);
    DataModule_Library->DataModuleCreate(DataModule_Library);
    data::AppFormatSettings().ShortDateFormat = "dd/mm/yyyy";
}

void VerificaModuloAtivo() {
    if (!DataModule_Library || !F_Erro) throw ModuloEncerrado("O módulo Zarvento Entrada não está carregado.");
}

void SincronizaSessao(sqlite3* Handle) {
    VerificaModuloAtivo();
    TF_Erro* erro = F_Erro;
    // The handler captures the dialog's pointer by value and would not notice F_Erro being
    // cleared; EncerraModulo has to remove it.
    ui::application().SetOnException([erro](ui::Component* s, const std::exception& e) { erro->Translate(s, e); });
    Database& banco = *DataModule_Library->Database1;
    banco.Close();
    // The handle is adopted twice: this first session serves to read the parameters, and the one
    // opened after SetText takes its user and company from them.
    banco.SetHandle(Handle);
    std::string parametros;
    shell::LerParametrosSessao(parametros);
    banco.SetHandle(nullptr);
    banco.Params.SetText(parametros);
    banco.SetHandle(Handle);
    // Copies user, company and the rest from the final session, so it must come after the second
    // SetHandle.
    AbreConexaoFireDAC(banco.Session());
    ui::SetLanguage(ui::LanguageFromText(banco.Params.Value("LANGUAGE").value_or("")));
}

void EncerraModulo() {
    // A handler left on a freed dialog would be called by the next exception.
    if (F_Erro) ui::application().SetOnException({});
    FechaConexaoFireDAC();
    // The report look-up stays: it goes with the application object.
    libera(shell::forms::F_PesquisaGlobal);
    libera(shell::forms::F_PesquisaGlobal2);
    libera(shell::forms::F_PesquisaGlobal5);
    libera(F_Erro);
    libera(DataModule_Library);
    // The proxy units' finalizations, in the reverse order of their initializations.
    integrations::EncerraArea();
}

void DescarregaModulo() {
    shell::forms::F_PesquisaGlobal5Report = nullptr;
    // Ends only because Free takes the component off the application's list.
    auto& app = ui::application();
    while (!app.Components().empty()) app.Components().back()->Free();
}

}  // namespace module
