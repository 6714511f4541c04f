#pragma once
// A mapping screen's world: a fresh database with the real schema, the company, a supplier and a
// category, a scripted agent, a manual clock, an import context of the test's own and the errors the
// application's handler was given. Hooks and the rule viewer are cleared when it goes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "database/TestDatabase.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"
#include "tests/support/Files.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport_teste {

using namespace xmlimport::engine;

inline constexpr const char* kCnpjEmpresa = "11222333000181";
inline constexpr const char* kCnpjFornecedor = "44555666000172";

using testsupport::fixtureXml;

struct Cenario {
    // In memory, or on the file `arquivo` written afresh (for tests that read the file afterwards).
    explicit Cenario(const std::string& arquivo = "")
        : t(arquivo.empty() ? database::TestDatabase() : database::TestDatabase(arquivo, {})) {
        db::registerDatabase("Data_Base", t.session());
        t.session().setCompany(1);
        database::Fixture f(t.session());
        database::FixtureImportacao(f)
            .empresa(1, "FRIGORIFICO PANTANAL", kCnpjEmpresa, "MT")
            .fornecedor(7, "ABATEDOURO GOIANO LTDA", kCnpjFornecedor, "GO")
            .categoria(3, "COMPRA DE INSUMOS");
        ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
            if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
        });
    }
    ~Cenario() {
        RemoveGanchos();
        LiberaVisualizadorRegras();
        InstalaFabricaVisualizadorRegras({});
        invoices::ModoImportacaoMultiCTe() = false;
        ui::application().SetOnException({});
        db::unregisterDatabase("Data_Base");
    }
    db::Session& s() { return t.session(); }
    // The database refuses a write `quando` ("BEFORE INSERT ON \"KORVA_FIN.TITULO_PAGAR\""), as the
    // server would on a failing statement; `solta` lets it through again.
    void falhaEm(const std::string& nome, const std::string& quando, const std::string& texto = "falha simulada") {
        sqlite("CREATE TRIGGER " + nome + " " + quando + " BEGIN SELECT RAISE(ABORT, '" + texto + "'); END;");
    }
    void solta(const std::string& nome) { sqlite("DROP TRIGGER " + nome); }
    // A statement of the database's own dialect, beside the module's (triggers, tables of the test).
    void sqlite(const std::string& sql) {
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(s().handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    // A screen of the test's context, freed by the test.
    ui::Freed<TF_Mapeamento> cria(Perfil p) { return ui::Freed<TF_Mapeamento>(CriaMapeamento(p, nullptr, ctx)); }

    database::TestDatabase t;
    sys::ManualClock relogio{46000.5};  // 2025-12-09 12:00
    sys::ClockScope escopo{relogio};
    ui::ScriptedAgent agente;
    ContextoImportacao ctx;
    std::vector<std::string> erros;
};

// The grid column of a field, or -1.
inline int coluna(const ui::DBGrid& g, const std::string& campo) {
    for (std::size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].FieldName == campo) return int(i);
    return -1;
}

}  // namespace xmlimport_teste
