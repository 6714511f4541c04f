#pragma once
// A company database file of the stand-in's schema with the module's session on it ("Data_Base"), the
// integration console's settings in a private file, and the console rows of one webhook API.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "integrations/console/ConexaoPropria.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "tests/support/LoopbackServer.h"

namespace integrations::console::teste {

class BancoIntegracao {
public:
    BancoIntegracao() : relogio_(46000.5), escopo_(relogio_) {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-integracao-XXXXXX").string();
        pasta_ = ::mkdtemp(modelo.data());
        arquivo_ = (pasta_ / "empresa.db").string();
        database::registerRoutines();
        database::TestDatabase::writeImage(arquivo_);
        sessao_ = std::make_unique<db::Session>(arquivo_, db::SessionOptions{.user = "JOAO", .create = false});
        sessao_->setLocalClock([] { return sys::clock().now(); });
        db::registerDatabase("Data_Base", *sessao_);
        // The note's items arrive with the invoice screens; the reclassification reads their material.
        if (sessao_->scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA_MAT.ITEM_ENTRADA'").asInt() == 0)
            sessao_->execute(
                "CREATE TABLE \"KORVA_MAT.ITEM_ENTRADA\" (SEQUENCIAL_ITEM_ENTRADA NUMBER PRIMARY KEY,"
                " SEQUENCIAL_NOTA_ENTRADA NUMBER, CODIGO_MATERIAL NUMBER(10))");
        configura(true);
    }
    ~BancoIntegracao() {
        db::unregisterDatabase("Data_Base");
        sessao_.reset();
        DefineConfiguracoes(sys::Settings(pasta_ / "nenhum.conf"));
        std::filesystem::remove_all(pasta_);
    }

    // With confia the peers' test authority is trusted through the setting; without, only the system's.
    void configura(bool confia) {
        const auto conf = pasta_ / "settings.conf";
        {
            std::ofstream out(conf);
            out << "role_password=segredo\n";
            if (confia) out << "integration_ca_file=" << zvtest::testCertificate().caFile << "\n";
        }
        ::chmod(conf.c_str(), 0600);
        ::unsetenv("ZARVENTO_ROLE_PASSWORD");
        ::unsetenv("ZARVENTO_INTEGRATION_CA_FILE");
        DefineConfiguracoes(sys::Settings(conf));
    }

    // The API "ZarventoWebhooks" at url, user "user" and password "secret", with its resource.
    void webhook(const std::string& url, const std::string& nome = "ZarventoWebhooks",
                 const std::string& servico = "Reclassificacao") {
        sessao_->execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                         "VALUES (1, :N, :U, ' user ', 'secret ')",
                         {{"N", nome}, {"U", url}});
        sessao_->execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                         "NOME_RECURSO, STORED_PROCEDURE) VALUES (1, 1, 'Reclassificacao', :S)",
                         {{"S", servico}});
    }

    db::Session& operator*() { return *sessao_; }
    db::Session* operator->() { return sessao_.get(); }
    sys::ManualClock& relogio() { return relogio_; }

private:
    sys::ManualClock relogio_;
    sys::ClockScope escopo_;
    std::filesystem::path pasta_;
    std::string arquivo_;
    std::unique_ptr<db::Session> sessao_;
};

}  // namespace integrations::console::teste
