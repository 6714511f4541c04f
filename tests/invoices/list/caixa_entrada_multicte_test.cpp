// The Multi CTe tab: the unattended import of a row with its problems written into the row, the
// error text behind the "Erro" button and the jump from a row to its document.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "tests/invoices/FretesMultiCte.h"
#include "tests/invoices/ImportacaoRegistrada.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Application.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/TF_Mapeamento.h"

using namespace invoices_teste;

namespace {

// Drives the Multi CTe tab as a clerk would and checks what an import leaves in the database, the
// grid and the application. Multi prepares its data first and opens the list afterwards. During
// the import, AoGravar's trigger calls TelaNaGravacao::le in the middle of the save, and the tests
// compare the copied values once the screen is gone. Problems are expected in the row's
// CTE_LOG_ERROS, not in a dialog. The last tests cover the button that shows that text and the
// jump from a row to its invoice.
constexpr const char* kRegrasInativas =
    "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte";
constexpr const char* kVersao = "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!";

// The XML import area registered as the module's load registers it, the demo's Multi CTe tab open on
// the list the module opens.
struct Multi {
    // Members are constructed in this order, so the import area is registered before the scenario
    // starts and is destroyed after it.
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    invoices::TF_Nota_Entrada_Novo* f = nullptr;
    double emissao = 0;
    // With `fretes`, the tab's two newest rows carry the two freight documents of a carrier the company
    // buys from (see comFretes); `ids` are those rows, the CT-e 3.00's first.
    std::vector<double> ids;
    // The order matters: the freight rows must exist before the earliest emission date is taken,
    // and the start date must be stored before an import compares against it. The list is opened
    // last, on finished data.
    explicit Multi(bool fretes = false) {
        if (fretes) comFretes();
        // The rules start on the day of the oldest row, with the time dropped: an earliest
        // emission of 46000.6 gives 46000. No row of ITEM_MULTICTE is then older than the rules,
        // and a test that wants that error moves the date itself.
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                      {{"D", db::Value::dateTime(std::floor(c.s().scalar("SELECT MIN(CTE_DATA_EMISSAO) FROM KORVA_VEN.ITEM_MULTICTE").asDouble()))}});
        f = abreDoModulo(c);
        ui::user::tab(*f, "tsMultiCte");
        if (fretes) {
            // The documents were issued before the tab's default period: the clerk widens it and searches.
            ui::user::type(*f, "cxDataInicialMultiCTE",
                           data::FormatDateTime("dd/mm/yyyy", data::DateTime{emissaoDe(fixtureXml(kFretes[0].arquivo))}));
            ui::user::press(*f, "btnLocaliza");
            linha(ids[0]);
        }
        // Taken from the row the grid stands on: the first freight document with `fretes`,
        // otherwise the row the tab opened on.
        emissao = f->Q_MultiCTE.FieldByName("CTE_DATA_EMISSAO").AsFloat();
    }
    // The carrier as a supplier, the freight material the categories' learned components map to (with
    // an active stock room and its unit), the haul's end city, the automatic tax rules of the route, and
    // the NF-e each document carried. The learned components take PIS/COFINS code 70, an acquisition
    // without credit: a CT-e row has no PIS/COFINS base, and a credit code asks for a value.
    void comFretes() {
        auto& s = c.s();
        database::loadDemoRoad(s);
        database::Fixture fx(s);
        transportadoraDoFrete(fx);
        // regra is raised before use, so category 2 gets 2791 and category 4 gets 2792. The same
        // number serves as the key in the four rule tables filled below.
        int parametro = 2790, regra = 2790;
        // Ordinary rows are imported under category 2; category 4 is for the test of the
        // complementary row. Both need a full set of rules.
        for (int categoria : {2, 4}) {
            componentesAprendidos(fx, categoria, parametro);
            ++regra;
            // The screen looks for an ICMS rule for the route when its category is left.
            // ErrorsInsideTheScreenLandInTheRowAndTheModeAndHandlerComeBack deletes these rows to
            // provoke that error.
            fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS", {{"ID_PARAMETRO_IMP_ENT_ICMS", regra}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                         {"UF_ORIGEM", "MT"}, {"UF_DESTINO", "SP"},
                                                         {"CODIGO_NATUREZA_OPERACAO", 2353}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                                         {"ALIQUOTA", 12}, {"ALIQUOTA_REDUCAO", 0}});
            // Maps the code 00 to 000, the code that the ICMS rule above carries.
            fx.row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", {{"ID_DEPARA_SITUACAO_TRIBUTARIA", regra}, {"CODIGO_ST_DE", "00"},
                                                             {"CODIGO_ST_PARA", "000"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
            fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", regra}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                        {"CODIGO_SITUACAO_TRIBUTARIA", "49"}, {"ALIQUOTA", 0}});
            fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS", {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", regra},
                                                              {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                              {"CODIGO_SITUACAO_TRIBUTARIA", "70"}, {"ALIQUOTA_PIS", 0},
                                                              {"ALIQUOTA_COFINS", 0}});
        }
        ids = linhasDosFretes(s, fx);
    }
    data::Query& q() { return f->Q_MultiCTE; }
    // Puts the grid on the row of that id and kind.
    void linha(double id, const std::string& tipo = "MultiCTe") {
        // The kind is part of the search because the ids come from two tables, ITEM_MULTICTE and
        // MULTICTE_COMPLEMENTAR, and could coincide. A failed ASSERT returns from this helper
        // only; the calling test goes on with the grid wherever it stands.
        ASSERT_TRUE(q().Locate("ID_ITEM_MULTICTE;TIPO", {data::Variant(id), data::Variant(tipo)})) << id;
    }
    double idAtual() { return q().FieldByName("ID_ITEM_MULTICTE").AsFloat(); }
    std::string chaveAtual() { return q().FieldByName("CTE_CHAVE_ACESSO").AsString(); }
    void importa() { ui::user::press(*f, "btnImportarMultiCTE"); }
    // Reads the table and not the grid, so the answer does not depend on a new search. A NULL
    // comes back as "<null>", which keeps a cleared column apart from an empty text. Complementary
    // rows need their own table and key column.
    std::string erro(double id, const std::string& tabela = "ITEM_MULTICTE", const std::string& chave = "ID_ITEM_MULTICTE") {
        const db::Value v = c.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN." + tabela + " WHERE " + chave + " = :I", {{"I", id}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    // Counts by access key: 1 means the document was imported once, 0 that nothing was saved.
    long long notas(const std::string& chave) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
    }
    // Takes a db::Value and not a string so that a test can also store NULL, a row without its
    // XML.
    void xml(double id, const db::Value& texto) {
        c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE ID_ITEM_MULTICTE = :I", {{"X", texto}, {"I", id}});
    }
};

// Runs `observa` whenever the save writes a row of the table: what the screen holds at that moment.
class AoGravar {
public:
    // Registers a SQL function on the session's own SQLite connection, then a trigger that calls
    // it, so `observa` runs inside the inserting statement. SQLite keeps the raw `this`, so the
    // object must stay at its address while the trigger exists. The trigger's name is fixed: a
    // second AoGravar on the same connection would fail to create its own while the first lives.
    AoGravar(db::Session& s, const std::string& tabela, std::function<void()> observa) : s_(s), observa_(std::move(observa)) {
        sqlite3_create_function(
            s.handle(), "zv_ao_gravar", 0, SQLITE_UTF8, this,
            [](sqlite3_context* ctx, int, sqlite3_value**) {
                // The user data is the pointer given at registration; a captureless lambda is
                // needed here because SQLite takes a plain function pointer.
                static_cast<AoGravar*>(sqlite3_user_data(ctx))->observa_();
                sqlite3_result_null(ctx);
            },
            nullptr, nullptr);
        // The quotes make the whole dotted name, such as KORVA_MAT.NOTA_ENTRADA, one table name;
        // without them SQLite would read the part before the dot as a schema. Only inserts fire
        // the trigger, once for each row, so later updates of the invoice are not counted.
        sql("CREATE TRIGGER zv_ao_gravar AFTER INSERT ON \"" + tabela + "\" BEGIN SELECT zv_ao_gravar(); END;");
    }
    ~AoGravar() { sql("DROP TRIGGER IF EXISTS zv_ao_gravar"); }
    // Runs a statement directly on the connection and reports an error as a test failure instead
    // of throwing, so the destructor can use it too. The message is allocated by SQLite and has to
    // be released with sqlite3_free.
    void sql(const std::string& texto) {
        char* erro = nullptr;
        if (sqlite3_exec(s_.handle(), texto.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
            ADD_FAILURE() << (erro ? erro : texto);
            sqlite3_free(erro);
        }
    }

private:
    db::Session& s_;
    std::function<void()> observa_;
};

// The mapping screen driving the import while it saves.
struct TelaNaGravacao {
    // Holds copies, because the mapping screen is released by the end of the import and could not
    // be asked afterwards. The defaults remain when the save never happens, so vezes tells "not
    // called" from "called with zeros".
    std::string classe, especie, uf;
    double categoria = 0, conta = 0, objeto = 0, dataEmissao = 0;
    bool modo = false, painel = false;
    int vezes = 0;
    // Counts the call and notes the mode and the waiting panel first, so these are known even if
    // no mapping screen is found. It then tries the V3N instance and falls back to V2N; an import
    // is expected to use one of them, and classe records which.
    void le(invoices::TF_Nota_Entrada_Novo* f) {
        ++vezes;
        modo = invoices::ModoImportacaoMultiCTe();
        painel = f->pnAguardeMultiCTe->Visible();
        auto& ctx = xmlimport::engine::ContextoAtual();
        ui::Form* tela = ctx.Instancia(xmlimport::engine::Perfil::V3N);
        if (!tela) tela = ctx.Instancia(xmlimport::engine::Perfil::V2N);
        // Gives null both when there is no instance and when the form is of another type; the
        // screen's fields then keep their defaults.
        auto* t = dynamic_cast<xmlimport::engine::TF_Mapeamento*>(tela);
        if (!t) return;
        classe = t->ClassName();
        especie = t->nEspecie;
        uf = t->UfEmpresa;
        categoria = t->edt_CategoriaEntrada->Value();
        conta = t->MultiCte_CONTA;
        objeto = t->MultiCte_OBJETO_CUSTO;
        // An empty date is recorded as 0, which no comparison with a real emission day can match.
        dataEmissao = t->edt_DataEmi->Date().value_or(0);
    }
};

// True when neither profile has an instance left, which is how the tests check that the import
// released its screen.
bool semTela() {
    auto& ctx = xmlimport::engine::ContextoAtual();
    return !ctx.Instancia(xmlimport::engine::Perfil::V3N) && !ctx.Instancia(xmlimport::engine::Perfil::V2N);
}

}  // namespace

TEST(CaixaEntradaMultiCte, ARowIsImportedThroughTheV3ScreenFromTheParameters) {
    Multi m(true);
    ASSERT_GE(m.f->grd_MultiCTE->RowCount(), 2);
    const double id = m.ids[0];
    const std::string chave = kFretes[0].chave;
    // Leaves an old error in the row, so that the NULL expected after the import proves the column
    // was cleared and was not merely empty from the start.
    m.c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = 'erro de antes' WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
    TelaNaGravacao tela;
    // The observer refers to tela, which is therefore declared before it and outlives it.
    AoGravar ao(m.c.s(), "KORVA_MAT.NOTA_ENTRADA", [&] { tela.le(m.f); });
    m.linha(id);
    m.importa();
    EXPECT_EQ(m.erro(id), "<null>") << "the earlier text cleared first";
    // The driven screen, as it saved the invoice: the CT-e 3.00's, filled from the parameters.
    EXPECT_EQ(tela.vezes, 1);
    EXPECT_EQ(tela.classe, "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    EXPECT_EQ(tela.categoria, 2);
    EXPECT_EQ(tela.conta, 2701001);
    EXPECT_EQ(tela.objeto, 2701);
    // The row's emission carries a time but the screen's date field is expected to hold the day
    // only, hence the floor.
    EXPECT_EQ(tela.dataEmissao, std::floor(m.emissao));
    EXPECT_EQ(tela.uf, "SP");
    EXPECT_EQ(tela.especie, "CTE");
    EXPECT_TRUE(tela.modo) << "unattended while the screen saves";
    EXPECT_TRUE(tela.painel);
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe()) << "and lowered when the import ends";
    EXPECT_FALSE(m.f->pnAguardeMultiCTe->Visible());
    EXPECT_TRUE(semTela()) << "released";
    EXPECT_EQ(m.notas(chave), 1);
    // The invoice as the screen saved it: its category and the batch's cost split.
    const auto nota = m.c.s().query("SELECT SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                                    " WHERE CHAVE_ACESSO_NFE = :K",
                                    {{"K", chave}});
    ASSERT_EQ(nota.rows.size(), 1u);
    EXPECT_EQ(nota.rows[0][1].asDouble(), 2);
    // DISTINCT folds equal splits together: a single row means that there is at least one split
    // and that all of them carry the same account and cost object.
    const auto custos = m.c.s().query("SELECT DISTINCT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                                      {{"N", nota.rows[0][0]}});
    ASSERT_EQ(custos.rows.size(), 1u);
    EXPECT_EQ(custos.rows[0][0].asDouble(), 2701001);
    EXPECT_EQ(custos.rows[0][1].asDouble(), 2701);
    // The tab was searched again: the row shows its invoice.
    m.linha(id);
    EXPECT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "F") << "the import's completion closed it";
    EXPECT_TRUE(m.c.agente.shown().empty());
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}

// Each case spoils one setting or document, imports the current row and expects one exact text in
// it, with no invoice and no dialog.
TEST(CaixaEntradaMultiCte, ConfigurationAndDataProblemsAreWrittenIntoTheRow) {
    struct Caso {
        const char* nome;
        std::function<void(Multi&)> prepara;
        // A function and not a fixed string, because some texts contain the row's access key,
        // known only once Multi exists.
        std::function<std::string(Multi&)> texto;
    };
    const std::vector<Caso> casos = {
        {"regras inativas", [](Multi& m) { m.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"); },
         [](Multi&) { return std::string(kRegrasInativas); }},
        {"emitido antes das regras",
         [](Multi& m) {
             // Midnight after the day of emission: for 46000.6 the rules start at 46001, so the
             // document is one day too early. The opposite limit, a start on the same day, is
             // covered in the next test.
             m.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                             {{"D", db::Value::dateTime(std::floor(m.emissao) + 1)}});
         },
         [](Multi&) { return std::string("Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático"); }},
        {"categoria 0", [](Multi& m) { m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 0"); },
         [](Multi&) {
             return std::string("Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\nVerifique em: "
                                "Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".");
         }},
        {"conta 0", [](Multi& m) { m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CONTA_CONTABIL = 0"); },
         [](Multi&) {
             return std::string("Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\nVerifique em: "
                                "Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\".");
         }},
        {"conta sem parâmetro", [](Multi& m) { m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CONTA_CONTABIL = NULL"); },
         [](Multi&) {
             return std::string("Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\nVerifique em: "
                                "Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\".");
         }},
        {"objeto de custo 0", [](Multi& m) { m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_OBJETO_CUSTO = 0"); },
         [](Multi&) {
             return std::string("Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\nVerifique em: "
                                "Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> Distribuição Financeira -> \"Objeto de Custo\".");
         }},
        {"sem XML", [](Multi& m) { m.xml(m.idAtual(), db::Value()); },
         [](Multi& m) { return "Erro ao importar XML do CTe: Chave de Acesso: " + m.chaveAtual() + " não encontrada!"; }},
        {"CT-e 2.00", [](Multi& m) { m.xml(m.idAtual(), fixtureXml("cte200_normal.xml")); },
         [](Multi& m) { return "Erro ao importar XML: " + std::string(kVersao) + " - Chave de Acesso: " + m.chaveAtual(); }},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // A fresh scenario for each case, so one broken setting cannot cause the next case's
        // error.
        Multi m;
        // Id, key and expected text are all taken before the import, since the search that follows
        // it may leave the grid on another row.
        const double id = m.idAtual();
        const std::string chave = m.chaveAtual();
        k.prepara(m);
        const std::string esperado = k.texto(m);
        m.importa();
        EXPECT_EQ(m.erro(id), esperado);
        EXPECT_EQ(m.notas(chave), 0);
        EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
        // The tab was searched again, so the column shows it.
        m.linha(id);
        EXPECT_EQ(m.q().FieldByName("CTE_LOG_ERROS").AsString(), esperado);
        EXPECT_TRUE(m.c.agente.shown().empty());
        for (auto& e : m.c.erros) ADD_FAILURE() << e;
    }
}

// Covers the inclusive limit of the start date and the separate category for complementary rows in
// one import.
TEST(CaixaEntradaMultiCte, EmissionOnTheRulesStartDayPassesAndAComplementaryRowUsesItsCategory) {
    Multi m(true);
    m.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D", {{"D", db::Value::dateTime(std::floor(m.emissao))}});
    // With the ordinary category at 0 an ordinary row would be refused, so a successful import
    // shows that 4 came from the complementary setting.
    m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 0, MULTICTE_COMP_CATEGORIA = 4");
    // A complementary freight row of the same document, which the tab lists with the inbox's record of it.
    const std::string chave = kFretes[0].chave;
    database::Fixture(m.c.s()).row("KORVA_FIS.MDE_CONSULTARETORNO", {{"ID_MDECONSULTARETORNO", 2791},
                                                                     {"CODIGO_EMPRESA", database::kDemoCompany},
                                                                     {"CHAVE", chave},
                                                                     {"SITUACAO_NFE", "AUTORIZADA"},
                                                                     {"TIPO_CONSULTA", "CTE"},
                                                                     {"CNPJ_EMITENTE", "44555666000172"},
                                                                     {"DHEMI", db::Value::dateTime(m.emissao)}});
    // Carries the same key, emission and XML as the first freight document, so the invoice can be
    // looked up by that key. Its id, 2791, is the one passed to linha and erro below.
    database::Fixture(m.c.s()).row("KORVA_VEN.MULTICTE_COMPLEMENTAR",
                                   {{"ID_MULTICTE_COMPLEMENTAR", 2791},
                                    {"PROTOCOLO_INTEGRACAO", "279100"},
                                    {"CTE_NUMERO", 789},
                                    {"CTE_SERIE", "1"},
                                    {"CTE_CHAVE_ACESSO", chave},
                                    {"CTE_DATA_EMISSAO", db::Value::dateTime(m.emissao)},
                                    {"CTE_SITUACAO", "A"},
                                    {"CTE_FINALIZADO", 0},
                                    {"CTE_XML", comoEmitido(fixtureXml(kFretes[0].arquivo), chave)}});
    ui::user::press(*m.f, "btnLocaliza");
    m.linha(2791, "MultiCTe Complementar");
    TelaNaGravacao tela;
    AoGravar ao(m.c.s(), "KORVA_MAT.NOTA_ENTRADA", [&] { tela.le(m.f); });
    m.importa();
    EXPECT_EQ(m.erro(2791, "MULTICTE_COMPLEMENTAR", "ID_MULTICTE_COMPLEMENTAR"), "<null>");
    EXPECT_EQ(tela.categoria, 4);
    EXPECT_EQ(m.notas(chave), 1);
    EXPECT_EQ(m.c.s().scalar("SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
                             {{"K", chave}})
                  .asDouble(),
              4);
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}

// The second freight row must be saved by the V2 screen, where the first goes through V3; the
// category still comes from the same parameter.
TEST(CaixaEntradaMultiCte, ACte400GoesThroughTheV2Screen) {
    Multi m(true);
    const double id = m.ids[1];
    m.linha(id);
    TelaNaGravacao tela;
    AoGravar ao(m.c.s(), "KORVA_MAT.NOTA_ENTRADA", [&] { tela.le(m.f); });
    m.importa();
    EXPECT_EQ(m.erro(id), "<null>");
    EXPECT_EQ(tela.vezes, 1);
    EXPECT_EQ(tela.classe, "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo");
    EXPECT_EQ(tela.categoria, 2);
    EXPECT_EQ(m.notas(kFretes[1].chave), 1);
    EXPECT_TRUE(semTela());
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaMultiCte, ErrorsInsideTheScreenLandInTheRowAndTheModeAndHandlerComeBack) {
    Multi m(true);
    int anterior = 0;
    // Stands for the handler the application had before the import. It must stay silent while the
    // import works and be called again afterwards.
    ui::application().SetOnException([&](ui::Component*, const std::exception&) { ++anterior; });
    const double id = m.ids[0];
    // The database refuses the invoice the screen saves.
    {
        // The observer is empty because this object is used for its sql method, which reaches the
        // same connection as the save.
        AoGravar ao(m.c.s(), "KORVA_MAT.NOTA_ENTRADA", [] {});
        // RAISE(ABORT) undoes the insert and hands its text to the caller as the database error,
        // which the import has to write into the row.
        ao.sql("CREATE TRIGGER recusa_nota BEFORE INSERT ON \"KORVA_MAT.NOTA_ENTRADA\""
               " BEGIN SELECT RAISE(ABORT, 'Multi CTe importado com inconsistências.'); END;");
        m.linha(id);
        m.importa();
        // Dropped by hand, because the destructor removes only zv_ao_gravar; left in place, it
        // would also refuse the second import.
        ao.sql("DROP TRIGGER recusa_nota");
    }
    // The row names the document and the database's refusal.
    const std::string texto = m.erro(id);
    // rfind with position 0 can match only at the start, so this tests the prefix without fixing
    // the middle of the text.
    EXPECT_EQ(texto.rfind("Erro ao importar nota 789 - ", 0), 0u) << texto;
    const std::string recusa = "Multi CTe importado com inconsistências.";
    // Must hold before the subtraction below: a shorter text would wrap the unsigned size and make
    // substr throw.
    ASSERT_GE(texto.size(), recusa.size());
    EXPECT_EQ(texto.substr(texto.size() - recusa.size()), recusa) << texto;
    EXPECT_EQ(m.notas(kFretes[0].chave), 0);
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
    EXPECT_TRUE(semTela());
    // Raised inside the screen's own work (its category exit finds no ICMS rule for the route): the
    // application's handler is the row's while it works.
    m.c.s().execute("DELETE FROM KORVA_FIS.PARAMETRO_IMP_ENT_ICMS");
    m.linha(id);
    m.importa();
    EXPECT_EQ(m.erro(id).rfind("Ocorreu um erro ao buscar as Regras de Impostos de ICMS", 0), 0u) << m.erro(id);
    EXPECT_EQ(m.notas(kFretes[0].chave), 0);
    // The error was written into the row and did not reach the earlier handler.
    EXPECT_EQ(anterior, 0);
    EXPECT_TRUE(m.c.agente.shown().empty()) << "no box";
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
    EXPECT_TRUE(semTela());
    // The handler in place before is back.
    ui::application().HandleException(nullptr, std::runtime_error("depois"));
    EXPECT_EQ(anterior, 1);
}

TEST(CaixaEntradaMultiCte, ErroButtonShowsTheWholeTextReadOnlyOnEveryRow) {
    Multi m;
    auto& g = *m.f->grd_MultiCTE;
    const int col = coluna(g, "CTE_LOG_ERROS");
    ASSERT_GE(col, 0);
    const double id = m.idAtual();
    std::string longo;
    for (int i = 0; longo.size() < 2000; ++i) longo += "linha " + std::to_string(i) + " do erro\r\n";
    longo.resize(2000);
    m.c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = :E WHERE ID_ITEM_MULTICTE = :I", {{"E", longo}, {"I", id}});
    // The text was written behind the grid's back; the search loads it into the row.
    ui::user::press(*m.f, "btnLocaliza");
    m.linha(id);
    // The record number doubles as the grid row, both counted from 1.
    const int linha = m.q().RecNo();
    for (int r = 1; r <= g.RowCount(); ++r) EXPECT_TRUE(g.CellHasButton(r, col)) << r;
    EXPECT_TRUE(g.ReadOnly);
    EXPECT_FALSE(g.CellEditable(linha, col));
    std::string visto;
    bool somenteLeitura = false;
    m.c.agente.expectForm("TF_ErroMultiCTe", [&](ui::Form& form) {
        auto* memo = dynamic_cast<ui::Memo*>(form.FindComponent("mmErro"));
        ASSERT_NE(memo, nullptr);
        visto = memo->Text();
        somenteLeitura = memo->ReadOnly;
        form.Close();
    });
    ui::user::cellButton(*m.f, "grd_MultiCTE", linha, "CTE_LOG_ERROS");
    EXPECT_EQ(visto, longo);
    EXPECT_TRUE(somenteLeitura);
    // A row without text has the button too, and shows an empty memo.
    const int outra = linha == 1 ? 2 : 1;
    m.c.agente.expectForm("TF_ErroMultiCTe", [&](ui::Form& form) {
        visto = dynamic_cast<ui::Memo*>(form.FindComponent("mmErro"))->Text();
        form.Close();
    });
    ui::user::cellButton(*m.f, "grd_MultiCTE", outra, "CTE_LOG_ERROS");
    EXPECT_EQ(visto, "");
    EXPECT_TRUE(m.c.agente.done());
}

// Goes through three rows: one whose invoice is in the list, one without an invoice, and one whose
// invoice belongs to another company. The search fields must come back unchanged whenever they are
// checked.
TEST(CaixaEntradaMultiCte, PositioningOpensExactlyTheRowsInvoiceAndRestoresTheSearch) {
    Multi m;
    auto* f = m.f;
    const double id = m.idAtual();
    const std::string chave = m.chaveAtual();
    // The row's document is demo invoice 1 (open); demo invoice 2 stands for one of another company.
    m.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"K", chave}});
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[4]);
    ui::user::type(*f, "ComboOperador", f->ComboOperador->Items[6]);
    ui::user::type(*f, "Word_Search", "ABC");
    ui::user::press(*f, "btnLocaliza");
    // The empty search reloads the whole list, then "ABC" is typed without searching. The row
    // stays reachable while the box holds a text that the jump has to put back.
    ui::user::type(*f, "Word_Search", "");
    ui::user::press(*f, "btnLocaliza");
    ui::user::type(*f, "Word_Search", "ABC");
    m.linha(id);
    ASSERT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "A");
    // The header opens on the row's invoice, in edit; the clerk leaves it unchanged.
    int aberto = 0;
    m.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& h) {
        ++aberto;
        // The cast to a reference throws if another kind of form was opened.
        auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(h);
        EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
        // Compares addresses: the header must work on the list's own dataset, not on a copy, which
        // is why the list's record and edit state can be checked next.
        EXPECT_EQ(&cab.Registro(), &f->Q_Nota_Entrada);
        EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
        EXPECT_EQ(f->Q_Nota_Entrada.State(), data::DataSetState::Edit);
        fechaSemGravar(m.c, cab);
    });
    ui::user::press(*f, "btnPosicinarInconcistencia");
    EXPECT_EQ(aberto, 1);
    EXPECT_TRUE(m.c.agente.done()) << testing::PrintToString(m.c.agente.failures());
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_EQ(f->ComboCampo->ItemIndex(), 4);
    EXPECT_EQ(f->ComboOperador->ItemIndex(), 6);
    EXPECT_EQ(f->Word_Search->Text(), "ABC");

    // A row without invoice: the inbox tab, and no header; the double click does the same.
    ui::user::tab(*f, "tsMultiCte");
    ui::user::type(*f, "Word_Search", "");
    ui::user::press(*f, "btnLocaliza");
    ui::user::type(*f, "Word_Search", "ABC");
    auto& q = m.q();
    // Walks to the first row with no invoice. The ASSERT after the loop also guards against
    // reaching the end without finding one.
    q.First();
    while (!q.Eof() && !q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) q.Next();
    ASSERT_TRUE(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull());
    ui::user::doubleClick(*f, "grd_MultiCTE", q.RecNo());
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsImportacaoXML);
    EXPECT_TRUE(m.c.agente.done()) << "no header opened: " << testing::PrintToString(m.c.agente.failures());
    EXPECT_EQ(f->Word_Search->Text(), "ABC");
    EXPECT_EQ(f->ComboCampo->ItemIndex(), 4);

    // An invoice the list does not hold (another company's) opens nothing.
    m.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_EMPRESA = 4 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ui::user::tab(*f, "tsMultiCte");
    ui::user::type(*f, "Word_Search", "");
    ui::user::press(*f, "btnLocaliza");
    m.linha(id);
    // The row still shows the invoice as open although its company changed, so the jump is tried
    // and it is the invoice list that lacks it.
    ASSERT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "A");
    ui::user::press(*f, "btnPosicinarInconcistencia");
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_TRUE(m.c.agente.done()) << "no header opened: " << testing::PrintToString(m.c.agente.failures());
    // Still 1 from the first jump: neither later attempt opened a header.
    EXPECT_EQ(aberto, 1);
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}
