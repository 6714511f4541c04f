/*
 * Builds the database component and prepares its session after a connection: the AfterConnect
 * handler enables the role, then sets the NLS parameters, then the company. SetEmpresa repeats
 * only the last step, on the same session. The grid translation is separate and is loaded by
 * DataModuleCreate.
 */
#include "module/U_Datamodule_Library.h"

#include <cctype>

#include "platform/data/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localization.h"

namespace module {

TDataModule_Library* DataModule_Library = nullptr;

const char* const TDataModule_Library::Idiomas[3] = {"Portuguese", "Spanish", "English"};

namespace {

// The role password goes into the statement text (a role takes no bind); only a plain word may.
bool palavraSimples(const std::string& s) {
    if (s.empty()) return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can give for accented letters.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

[[noreturn]] void falha(const std::string& texto) {
    throw db::Error(20000, db::Error::format(20000, texto));
}

}  // namespace

TDataModule_Library::TDataModule_Library(ui::Component* owner) : ui::Component(owner) {
    SetName("DataModule_Library");
    Database1 = new Database(this);
    Database1->SetName("Database1");
    // What the component carries before a hand-over; the hand-over replaces the whole list.
    Database1->Params.SetText("SQLPASSTHRU MODE=SHARED AUTOCOMMIT\r\nDEFAULT COMPANY=1");
    Database1->AfterConnect = [this](ui::Component* s) { Database1AfterConnect(s); };
    ui::SetLanguage(1);
}

void TDataModule_Library::DataModuleCreate(ui::Component*) {
    auto& localizer = ui::gridLocalizer();
    // When the file cannot be loaded the method returns quietly, without activating the localizer.
    if (!localizer.LoadFromFile(ui::application().ExeFolder() + ArquivoTraducaoGrades)) return;
    localizer.SetLanguageIndex(1);
    localizer.SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(ui::Component*) {
    data::Query q("", Database1->Session());
    const sys::Secret senha = Configuracoes.secret("role_password");
    // Checked before the statement is built, since a space or a quote would change its meaning; an
    // empty password stops here too.
    if (!palavraSimples(senha.reveal()))
        falha("A senha do papel KORVA_USER não está configurada (role_password) ou não é uma palavra simples.");
    q.SQL().Add("SET ROLE KORVA_USER IDENTIFIED BY " + senha.reveal());
    try {
        q.ExecSQL();
    } catch (const db::Error& e) {
        // The statement holds the password: the error goes on without it.
        throw db::Error(e.oracleCode(), e.oracleText());
    }
    // The query object is reused, so the old text has to go first or Add would append to it.
    q.SQL().Clear();
    q.SQL().Add("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    q.ExecSQL();
    q.SQL().Clear();
    q.SQL().Add("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    // Without a DEFAULT COMPANY line, or with one that is not a number, company 1 is set.
    q.ParamByName("empresa").SetAsFloat(Database1->Params.Number("DEFAULT COMPANY", 1));
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    data::Query q("", Database1->Session());
    q.SQL().Add("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(codigo_empresa);
    q.ExecSQL();
}

}  // namespace module
