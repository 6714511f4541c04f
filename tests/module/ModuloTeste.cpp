#include "tests/module/ModuloTeste.h"

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "database/TestDemoImage.h"
#include "module/Exports.h"
#include "module/Modulo.h"
#include "module/U_Datamodule_Library.h"

namespace module::teste {

ModuloCarregado::ModuloCarregado(bool demonstracao) {
    arquivo_ = (pasta.caminho / "empresa.db").string();
    if (demonstracao) database::writeDemoImage(arquivo_, {});
    else database::TestDatabase::writeImage(arquivo_);
    database::registerRoutines();
    host_ = std::make_unique<db::Session>(arquivo_);
    // The company table the inconsistency list reads its name from, until the stand-in's DDL holds it.
    try {
        host_->execute("CREATE TABLE KORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100))");
    } catch (const db::Error&) {
    }
    IniciaModulo();
}

ModuloCarregado::~ModuloCarregado() {
    EncerraModulo();
    DescarregaModulo();  // and the application object takes what it still owns with it
}

void ModuloCarregado::sincroniza() {
    DBSync(nullptr, host_->handle(), nullptr);
}

db::Session& ModuloCarregado::modulo() {
    return DataModule_Library->Database1->Session();
}

long long ModuloCarregado::linhas(const std::string& tabela) {
    return host_->scalar("SELECT COUNT(*) FROM " + tabela).asInt();
}

}  // namespace module::teste
