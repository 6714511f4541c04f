#pragma once
// The data module: the database component every query binds to, the language of the screens and the
// grid localizer. One instance, owned by the application object, from load to LibExit.
#include <string>

#include "module/Database.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Component.h"

namespace module {

class TDataModule_Library : public ui::Component {
public:
    explicit TDataModule_Library(ui::Component* owner);
    std::string ClassName() const override { return "TDataModule_Library"; }

    void DataModuleCreate(ui::Component* sender);
    // Role, NLS settings and current company, after a connection of Database1's own.
    void Database1AfterConnect(ui::Component* sender);
    void SetEmpresa(double codigo_empresa);

    Database* Database1;
    // Where the role password comes from ("role_password"); tests point it at their own file.
    sys::Settings Configuracoes;
    // Names of the languages of siLangDispatcher_Main, in index order from 1.
    static const char* const Idiomas[3];
};

extern TDataModule_Library* DataModule_Library;

// The name of the translation file of the grids, beside the host's executable.
inline constexpr const char* ArquivoTraducaoGrades = "traducaodevexpress.ini";

}  // namespace module
