#include "tests/module/ModuloTeste.h"

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "database/TestDemoImage.h"
#include "database/demo/DemoData.h"
#include "module/Exports.h"
#include "module/Modulo.h"
#include "module/U_Datamodule_Library.h"

namespace module::teste {

ModuloCarregado::ModuloCarregado(bool demonstracao) {
    arquivo_ = (pasta.caminho / "empresa.db").string();
    database::registerRoutines();
    if (demonstracao) {
        // The host's new database: the demo data and the road's rows beside it (the user's title
        // species, the banks, the payables' catalogues), written by the host's own two steps.
        database::writeDemoImage(arquivo_, {});
        db::Session s(arquivo_);
        database::loadDemoRoad(s);
    } else {
        database::TestDatabase::writeImage(arquivo_);
    }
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
