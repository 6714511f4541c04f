#pragma once
// A loaded module on a database file shared with a "host" session, as the ERP runs it: the start-up
// block has run, the host's session is open on the same file, clocks and agent are the test's.
#include <memory>
#include <string>

#include "database/Fixture.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "tests/shell/PastaTemporaria.h"

namespace module::teste {

class ModuloCarregado {
public:
    // demonstracao: the file holds the demo company's data, as the host's new database does.
    explicit ModuloCarregado(bool demonstracao = false);
    ~ModuloCarregado();

    db::Session& host() { return *host_; }
    database::Fixture dados() { return database::Fixture(*host_); }
    // DBSync with the host's handle.
    void sincroniza();
    // The module's session (after the hand-over).
    db::Session& modulo();
    long long linhas(const std::string& tabela);
    std::string arquivo() const { return arquivo_; }

    shell::teste::PastaTemporaria pasta;
    sys::ManualClock relogio;

private:
    std::string arquivo_;
    std::unique_ptr<db::Session> host_;
    sys::ClockScope escopo_{relogio};
};

}  // namespace module::teste
