// The Multi CTe tab's import of two freight documents through the real mapping screens: a CT-e 3.00
// (the current NF-e 4.00 / CT-e 3.00 screen) and a CT-e 4.00 (the NF-e 3.10 / CT-e 2.00 screen), each
// imported with its own press of "Importar Multi CTe".
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <vector>

#include "CenarioNotaEntrada.h"
#include "Caminhos.h"
#include "FretesMultiCte.h"
#include "ImportacaoRegistrada.h"
#include "database/FixtureImportacao.h"
#include "database/demo/DemoData.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"

using namespace zvtest::faults;

namespace saves_teste {

namespace {

// The demo company's Multi CTe tab on the list, with the carrier as a supplier, the freight material
// the category's learned components map to, its automatic tax rules, and the NF-e each CT-e carried.
// The list opens the module's own header, through which the import's completion closes the invoice.
struct MultiCte {
    invoices_teste::Cenario c;
    invoices::TF_Nota_Entrada_Novo* f = nullptr;
    std::vector<double> ids;
    MultiCte() {
        xmlimport::RegistraArea();
        auto& s = c.s();
        // The demo's tax codes, natures, stock rooms and title species.
        database::loadDemoRoad(s);
        database::Fixture fx(s);
        invoices_teste::transportadoraDoFrete(fx);
        // The freight category's learned CT-e components (PIS/COFINS code 70, no credit: see
        // componentesAprendidos) and its automatic tax rules for MT to SP.
        int parametro = 2790;
        invoices_teste::componentesAprendidos(fx, 2, parametro);
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", {{"ID_PARAMETRO_IMP_ENT_ICMS", 2791}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2},
                                                     {"UF_ORIGEM", "MT"}, {"UF_DESTINO", "SP"},
                                                     {"CODIGO_NATUREZA_OPERACAO", 2353}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                                     {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 0}});
        fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", 2791}, {"CODIGO_ST_DE", "00"},
                                                         {"CODIGO_ST_PARA", "000"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", 2791}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2},
                                                    {"CODIGO_SITUACAO_TRIBUTARIA", "49"}, {"ALIQUOTA", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 2791}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2},
                                                          {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65},
                                                          {"ALIQUOTA_COFINS", 7.6}});
        ids = invoices_teste::linhasDosFretes(s, fx);
        s.execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                  {{"D", db::Value::dateTime(std::floor(s.scalar("SELECT MIN(CTE_DATA_EMISSAO) FROM KORVA_VEN.ITEM_MULTICTE").asDouble()))}});
        f = c.abre();
        invoices::F_Nota_Entrada_Novo = f;
        ui::user::tab(*f, "tsMultiCte");
        procura();
    }
    // The documents were issued before the tab's default period: the clerk widens it and searches.
    void procura() {
        ui::user::type(*f, "cxDataInicialMultiCTE",
                       data::FormatDateTime("dd/mm/yyyy", data::DateTime{invoices_teste::emissaoDe(invoices_teste::fixtureXml(invoices_teste::kFretes[0].arquivo))}));
        ui::user::press(*f, "btnLocaliza");
    }
    ~MultiCte() {
        invoices::F_Nota_Entrada_Novo = nullptr;
        c.fecha();
        xmlimport::engine::RemoveGanchos();
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::ModoImportacaoXML() = false;
        invoices::ModoImportacaoMultiCTe() = false;
    }
    void importa(double id) {
        // A search that failed left the tab empty: the user searches again.
        // The clerk comes back to the Multi CTe tab, where the import left the list.
        if (f->pgPrincipal->ActivePage() != f->tsMultiCte) ui::user::tab(*f, "tsMultiCte");
        // The list's showing after an import puts the period back on today: the clerk widens it again.
        if (!f->Q_MultiCTE.Active() || !f->Q_MultiCTE.Locate("ID_ITEM_MULTICTE", {data::Variant(id)})) procura();
        if (!f->Q_MultiCTE.Locate("ID_ITEM_MULTICTE", {data::Variant(id)})) throw std::runtime_error("no row");
        ui::user::press(*f, "btnImportarMultiCTE");
    }
    std::string erro(double id) {
        const db::Value v = c.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
        return v.isNull() ? std::string() : v.asString();
    }
};

// The rows of every table that refer to an invoice, counted per table: what the import wrote for it.
// The tables are those of the schema, which every scenario copies: looked up once.
using Forma = std::map<std::string, long long>;
Forma forma(db::Session& s, const db::Value& nota) {
    Forma f;
    static const std::vector<std::string> tabelas = [&] {
        std::vector<std::string> tabelas;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s.handle(),
                           "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c"
                           " WHERE m.type = 'table' AND c.name = 'SEQUENCIAL_NOTA_ENTRADA' AND m.name <> 'KORVA_MAT.NOTA_ENTRADA'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) tabelas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return tabelas;
    }();
    for (const std::string& t : tabelas)
        if (const long long n = s.scalar("SELECT COUNT(*) FROM " + t + " WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}}).asInt())
            f[t] = n;
    if (const long long n = s.scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T"
                                     " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = :N",
                                     {{"N", nota}})
                                .asInt())
        f["KORVA_FIN.CUSTO_TITULO_PAGAR"] = n;
    for (const char* coluna : {"VALOR_TOTAL", "ARQUIVO_XML"})
        if (s.scalar(std::string("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE ") + coluna + " IS NOT NULL AND SEQUENCIAL_NOTA_ENTRADA = :N",
                     {{"N", nota}})
                .asInt())
            f[coluna] = 1;
    f["SITUACAO " + s.scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N", {{"N", nota}}).asString()] = 1;
    return f;
}

// The invoice without what its closing makes again each time it runs: the status, the tax lines and
// the calls of the routine that writes them.
Forma semFechamento(Forma f) {
    std::erase_if(f, [](const auto& e) {
        return e.first.rfind("SITUACAO ", 0) == 0 || e.first == "KORVA_MAT.TRIBUTACAO_ENTRADA" || e.first == "KORVA_MAT.ROTINA_NOTA_CHAMADA";
    });
    return f;
}

std::string texto(const Forma& f) {
    std::string t;
    for (const auto& [tabela, n] : f) t += " " + tabela + "=" + std::to_string(n);
    return t;
}

// How each document's invoice stands: not there (""), whole, or what is wrong with it.
struct Situacao {
    bool importado = false;
    std::string problema;
};

// What a fault-free import writes for each document.
const std::vector<Forma>& referencia();

struct Importacao : MultiCte {
    std::vector<Situacao> situacoes() {
        zvtest::faults::Pause quiet;
        std::vector<Situacao> r;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Situacao sit;
            const auto notas = c.s().query("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
                                           {{"K", invoices_teste::kFretes[i].chave}});
            const std::string nome = std::string("document ") + invoices_teste::kFretes[i].arquivo;
            sit.importado = !notas.rows.empty();
            const std::string linha = erro(ids[i]);
            // The completion's failure names the invoice it leaves stored.
            const bool nomeada = linha.rfind("Erro ao importar nota ", 0) == 0;
            const Forma agora = sit.importado ? forma(c.s(), notas.rows[0][0]) : Forma{};
            const Forma& esperada = referencia().empty() ? agora : referencia()[i];
            if (notas.rows.size() > 1) sit.problema = nome + " imported twice";
            else if (!sit.importado && linha.empty()) sit.problema = nome + " not imported, and its row does not say why";
            else if (sit.importado && !linha.empty() && !nomeada) sit.problema = nome + " imported, while its row says it was not: " + linha;
            else if (sit.importado && agora != esperada) {
                // A fault after the import's commit leaves the invoice stored whole and not closed,
                // and says so: open, its row naming it ("... - Multi CTe importado com
                // inconsistências"), or with the warning a cost refresh that failed inside the closing
                // leaves (status V, listed among the invoices "com advertências"). Closed again, it
                // gets its tax lines again.
                const bool dito = (agora.count("SITUACAO A") && nomeada) || (agora.count("SITUACAO V") && linha.empty());
                if (!dito || semFechamento(agora) != semFechamento(esperada))
                    sit.problema = nome + " stored partly:" + texto(agora) + " instead of" + texto(esperada) + (linha.empty() ? "" : ", its row: " + linha);
            }
            r.push_back(sit);
        }
        return r;
    }
    // Imports the documents that have no invoice, as the user does from their rows.
    void importaPendentes() {
        std::vector<bool> feitos;
        {
            zvtest::faults::Pause quiet;
            for (const Situacao& sit : situacoes()) feitos.push_back(sit.importado);
        }
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!feitos[i]) importa(ids[i]);
    }
};

const std::vector<Forma>& referencia() {
    static const std::vector<Forma> r = [] {
        std::vector<Forma> formas;
        MultiCte m;
        RespondeSim sim;
        for (std::size_t i = 0; i < m.ids.size(); ++i) {
            m.importa(m.ids[i]);
            const auto nota = m.c.s().query("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
                                            {{"K", invoices_teste::kFretes[i].chave}});
            formas.push_back(nota.rows.size() == 1 ? forma(m.c.s(), nota.rows[0][0]) : Forma{});
        }
        return formas;
    }();
    return r;
}

}  // namespace

// Both documents imported, one press each; after a failure every document is imported whole or not at
// all, the row of one not imported says why, and importing the rows left imports them.
WalkReport importaMultiCte(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        referencia();
        Importacao m;
        RespondeSim sim;
        Attempt a;
        a.session = &m.c.s();
        a.save = [&] { m.importaPendentes(); };
        a.saved = [&] {
            for (const Situacao& sit : m.situacoes())
                if (!sit.importado) return false;
            return true;
        };
        // The tab shows each row's text and invoice as stored: what `consistent` checks.
        a.screen = [] { return std::string(); };
        a.consistent = [&]() -> std::string {
            zvtest::faults::Pause quiet;
            if (m.c.s().inTransaction()) return "a transaction left open";
            for (const Situacao& sit : m.situacoes())
                if (!sit.problema.empty()) return sit.problema;
            return "";
        };
        a.stored = [&]() -> std::string {
            if (std::string r = a.consistent(); !r.empty()) return r;
            for (const Forma& f : referencia())
                if (f.empty()) return "the fault-free import's invoices";
            return "";
        };
        body(a);
    });
}

// The NF-e 3.10 screen's average-cost refresh, inside its save, posts each item through the header's
// item check: a learned component with a PIS/COFINS credit code (50) and its rates, on a CT-e row that
// has no PIS or COFINS base, is refused there, and the whole import with it. The clerk mends the
// component to a code without credit and imports the row again.
TEST(MultiCteImport, ACreditCodeWithNoBaseIsRefusedOnTheNfe310ScreenAndNothingOfTheInvoiceStays) {
    MultiCte m;
    RespondeSim sim;
    auto componentes = [&](const char* cst, double pis, double cofins) {
        m.c.s().execute("UPDATE KORVA_MAT.PARAMETRO_IMPORT_XML_CTE SET CST_PIS_COFINS = :C, ALIQUOTA_PIS = :P, ALIQUOTA_COFINS = :F"
                        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
                        {{"C", cst}, {"P", pis}, {"F", cofins}});
    };
    componentes("50", 1.65, 7.6);
    const double cte400 = m.ids[1];
    auto semLinhas = [](Snapshot s) {
        s.tables.erase("KORVA_VEN.ITEM_MULTICTE");
        return s;
    };
    const Snapshot antes = semLinhas(snapshot(m.c.s()));
    m.importa(cte400);
    const std::string linha = m.erro(cte400);
    EXPECT_EQ(linha.rfind("Importação não realizada!", 0), 0u) << linha;
    EXPECT_NE(linha.find("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"), std::string::npos) << linha;
    EXPECT_EQ(differences(antes, semLinhas(snapshot(m.c.s()))), "");
    EXPECT_FALSE(m.c.s().inTransaction());

    componentes("70", 0, 0);
    m.importa(cte400);
    EXPECT_EQ(m.erro(cte400), "");
    EXPECT_EQ(m.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", invoices_teste::kFretes[1].chave}}).asInt(), 1);
}

// The average-cost refresh that the database refuses halfway, after the header took the invoice into
// edit: the save rolls the invoice back, and the list holds no edit of it, so the clerk's second press
// imports the document, not a ghost of the first try.
TEST(MultiCteImport, ARefreshTheDatabaseRefusedLeavesNothingBehindAndTheRowImportsOnTheNextPress) {
    MultiCte m;
    RespondeSim sim;
    auto sqlite = [&](const std::string& sql) {
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(m.c.s().handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    };
    const double cte400 = m.ids[1];
    sqlite("CREATE TRIGGER recusa_tributacao BEFORE INSERT ON \"KORVA_MAT.TRIBUTACAO_ENTRADA\" BEGIN SELECT RAISE(ABORT, 'tributacao recusada'); END;");
    m.importa(cte400);
    EXPECT_NE(m.erro(cte400).find("tributacao recusada"), std::string::npos) << m.erro(cte400);
    const std::string notas = "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K";
    EXPECT_EQ(m.c.s().scalar(notas, {{"K", invoices_teste::kFretes[1].chave}}).asInt(), 0);
    sqlite("DROP TRIGGER recusa_tributacao");
    m.importa(cte400);
    EXPECT_EQ(m.erro(cte400), "");
    EXPECT_EQ(m.c.s().scalar(notas, {{"K", invoices_teste::kFretes[1].chave}}).asInt(), 1);
}

}  // namespace saves_teste
