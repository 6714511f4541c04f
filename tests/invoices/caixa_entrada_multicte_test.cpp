// The Multi CTe tab: the unattended import of a row with its problems written into the row, the
// error text behind the "Erro" button and the jump from a row to its document.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ui/Actions.h"
#include "CenarioCabecalho.h"
#include "database/demo/DemoData.h"
#include "caixa_entrada_tela_falsa.h"
#include "platform/ui/Application.h"

using namespace invoices_teste;

namespace {

// Expected when INICIO_IMPOSTO_ENTRADA_AUTO is NULL. The tests compare the stored text whole, so a
// changed accent or full stop fails the case.
constexpr const char* kRegrasInativas =
    "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte";
// Only the middle of the stored text: the CT-e 2.00 case puts "Erro ao importar XML: " before it
// and the row's access key after it.
constexpr const char* kVersao = "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!";

// Members are built in this order: the scenario gives the session, then the fake factory goes in,
// and only then does the constructor body open the form. They are destroyed in reverse, so the
// factory is removed while the scenario still exists. The form pointer is only borrowed; nothing
// here frees it.
struct Multi {
    Cenario c{ModoCabecalho::DoModulo};
    TelasFalsas telas;
    invoices::TF_Nota_Entrada_Novo* f;
    double emissao = 0;
    Multi() {
        // The rules start at midnight of the earliest emission in the table, for example 45000.75
        // becomes 45000, so no ITEM_MULTICTE row counts as issued before them. Tests that need
        // another start date overwrite it after construction.
        c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D",
                      {{"D", db::Value::dateTime(std::floor(c.s().scalar("SELECT MIN(CTE_DATA_EMISSAO) FROM KORVA_VEN.ITEM_MULTICTE").asDouble()))}});
        f = c.abre();
        ui::user::tab(*f, "tsMultiCte");
        // Belongs to the row the grid stands on right after the tab opens. It is not read again
        // when a test moves to another row.
        emissao = f->Q_MultiCTE.FieldByName("CTE_DATA_EMISSAO").AsFloat();
    }
    data::Query& q() { return f->Q_MultiCTE; }
    // Puts the grid on the row of that id and kind.
    void linha(double id, const std::string& tipo = "MultiCTe") {
        // The id alone is not enough, because ordinary and complementary rows come from two tables
        // with separate keys; the kind tells them apart. A failed ASSERT here only leaves the
        // helper, and the test goes on.
        ASSERT_TRUE(q().Locate("ID_ITEM_MULTICTE;TIPO", {data::Variant(id), data::Variant(tipo)})) << id;
    }
    double idAtual() { return q().FieldByName("ID_ITEM_MULTICTE").AsFloat(); }
    std::string chaveAtual() { return q().FieldByName("CTE_CHAVE_ACESSO").AsString(); }
    void importa() { ui::user::press(*f, "btnImportarMultiCTE"); }
    // Reads the table and not the open query, so it sees what the import stored even before a new
    // search. NULL comes back as "<null>" to keep it distinct from an empty text. Table and key
    // column are joined into the SQL because identifiers cannot be bound.
    std::string erro(double id, const std::string& tabela = "ITEM_MULTICTE", const std::string& chave = "ID_ITEM_MULTICTE") {
        const db::Value v = c.s().scalar("SELECT CTE_LOG_ERROS FROM KORVA_VEN." + tabela + " WHERE " + chave + " = :I", {{"I", id}});
        return v.isNull() ? std::string("<null>") : v.asString();
    }
    // Counts by access key alone, whatever the company or situation of the invoice.
    long long notas(const std::string& chave) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt();
    }
    // Changes only the table, without searching the tab again. A default db::Value stores NULL,
    // which is how the "sem XML" case removes the document.
    void xml(double id, const db::Value& texto) {
        c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X WHERE ID_ITEM_MULTICTE = :I", {{"X", texto}, {"I", id}});
    }
};

}  // namespace

TEST(CaixaEntradaMultiCte, ARowIsImportedThroughTheV3ScreenFromTheParameters) {
    Multi m;
    ASSERT_GE(m.f->grd_MultiCTE->RowCount(), 2);
    const double id = m.idAtual();
    const std::string chave = m.chaveAtual();
    // An old text is planted first; otherwise a NULL afterwards could just mean that the column
    // had never been filled.
    m.c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = 'erro de antes' WHERE ID_ITEM_MULTICTE = :I", {{"I", id}});
    bool painel = false;
    // The hook runs inside the fake's save, the one moment at which the test can see the waiting
    // panel. Once the button press returns, the panel is hidden again.
    m.telas.r.noGrava = [&] { painel = m.f->pnAguardeMultiCTe->Visible(); };
    m.importa();
    EXPECT_EQ(m.erro(id), "<null>") << "the earlier text cleared first";
    EXPECT_EQ(m.telas.r.geracoes, std::vector<invoices::GeracaoMapeamento>(2, invoices::GeracaoMapeamento::V3_Novo))
        << "the check's screen, then the driven one";
    // The first ExecutaWS belongs to the check's screen, which goes no further; all later steps
    // come from the second screen. Comparing whole vectors fixes the order as well as the set of
    // calls.
    EXPECT_EQ(m.telas.r.passos, (std::vector<std::string>{"ExecutaWS CTE", "ExecutaWS CTE", "impostos", "carga", "categoria",
                                                          "multicte", "grava"}));
    // The test sets none of the next three values itself, so they must come from the scenario's
    // data. The columns behind them are the ones the next test sets to 0.
    EXPECT_EQ(m.telas.r.categoria, 2);
    EXPECT_EQ(m.telas.r.conta, 2701001);
    EXPECT_EQ(m.telas.r.objeto, 2701);
    EXPECT_EQ(m.telas.r.dataEmissao, m.emissao);
    EXPECT_EQ(m.telas.r.uf, "SP");
    EXPECT_EQ(m.telas.r.especie, "CTE");
    // The record starts with false, so true shows both that the save was reached and that the mode
    // was on at that moment.
    EXPECT_TRUE(m.telas.r.modoNoGrava) << "unattended while the screen saves";
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe()) << "and lowered when the import ends";
    EXPECT_TRUE(painel);
    EXPECT_FALSE(m.f->pnAguardeMultiCTe->Visible());
    // The fake adds one when built and takes one off when destroyed, so 0 means that both screens
    // of the import are gone.
    EXPECT_EQ(m.telas.r.vivas, 0);
    // Two screens were created but only one saved, so exactly one invoice carries the key.
    EXPECT_EQ(m.notas(chave), 1);
    // The tab was searched again: the row shows its invoice.
    m.linha(id);
    EXPECT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "A");
    EXPECT_TRUE(m.c.agente.shown().empty());
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}

// Each case spoils one setting or the document, then expects its exact text in the row, no
// invoice, no message box and the unattended mode switched off.
TEST(CaixaEntradaMultiCte, ConfigurationAndDataProblemsAreWrittenIntoTheRow) {
    struct Caso {
        const char* nome;
        std::function<void(Multi&)> prepara;
        // A function and not a plain string, because the two XML cases put the current row's
        // access key in their text. It is called before the import, while the grid still stands on
        // that row.
        std::function<std::string(Multi&)> texto;
    };
    const std::vector<Caso> casos = {
        {"regras inativas", [](Multi& m) { m.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"); },
         [](Multi&) { return std::string(kRegrasInativas); }},
        {"emitido antes das regras",
         [](Multi& m) {
             // The start moves to midnight after the emission: 45000.6 gives 45001, so the row is
             // too early by less than a day.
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
             // A NULL parameter must give the same text as a 0.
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
        // A new Multi for each case, since each expects only its own problem. The constructor sets
        // the rules' start date again, which undoes what the first two cases change.
        Multi m;
        // Id and key are kept before the import, because the import searches the tab again and the
        // grid may then stand elsewhere.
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

TEST(CaixaEntradaMultiCte, EmissionOnTheRulesStartDayPassesAndAComplementaryRowUsesItsCategory) {
    Multi m;
    // With an emission of 45000.6 the start is 45000, the same day, and the row passes: only an
    // emission before the start is refused.
    m.c.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = :D", {{"D", db::Value::dateTime(std::floor(m.emissao))}});
    // The 0 would stop an ordinary row, as the "categoria 0" case shows. A successful import with
    // category 4 therefore proves that the complementary row reads its own parameter.
    m.c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 0, MULTICTE_COMP_CATEGORIA = 4");
    // A complementary freight row of the same document.
    const std::string chave = m.chaveAtual();
    database::Fixture(m.c.s()).row("KORVA_VEN.MULTICTE_COMPLEMENTAR",
                                   {{"ID_MULTICTE_COMPLEMENTAR", 2791},
                                    {"PROTOCOLO_INTEGRACAO", "279100"},
                                    {"CTE_NUMERO", 9},
                                    {"CTE_SERIE", "1"},
                                    {"CTE_CHAVE_ACESSO", chave},
                                    {"CTE_DATA_EMISSAO", db::Value::dateTime(m.emissao)},
                                    {"CTE_SITUACAO", "A"},
                                    {"CTE_FINALIZADO", 0},
                                    {"CTE_XML", fixtureXml("cte300_normal.xml")}});
    // The row was inserted directly into the database, so the tab must be searched before Locate
    // can find it.
    ui::user::press(*m.f, "btnLocaliza");
    m.linha(2791, "MultiCTe Complementar");
    m.importa();
    // A complementary row keeps its error text in its own table and under its own key, hence the
    // two extra arguments.
    EXPECT_EQ(m.erro(2791, "MULTICTE_COMPLEMENTAR", "ID_MULTICTE_COMPLEMENTAR"), "<null>");
    EXPECT_EQ(m.telas.r.categoria, 4);
    // The ordinary row shares this key, but only the complementary one was imported, so the count
    // is 1.
    EXPECT_EQ(m.notas(chave), 1);
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}

TEST(CaixaEntradaMultiCte, ACte400GoesThroughTheV2Screen) {
    Multi m;
    const double id = m.idAtual();
    // Only the document changes here, so its version is what sends the import to the other screen
    // generation.
    m.xml(id, fixtureXml("cte400_normal.xml"));
    m.importa();
    EXPECT_EQ(m.erro(id), "<null>");
    // Must stop the test when it fails, because the next line reads the second element.
    ASSERT_EQ(m.telas.r.geracoes.size(), 2u);
    EXPECT_EQ(m.telas.r.geracoes[1], invoices::GeracaoMapeamento::V2_Novo);
    // On this path FormShow takes the place of "impostos" and "carga", and there is no "multicte"
    // step, so SetMultiCte is not called for a 4.00 document.
    EXPECT_EQ(m.telas.r.passos, (std::vector<std::string>{"ExecutaWS CTE", "ExecutaWS CTE", "FormShow", "categoria", "grava"}));
    EXPECT_EQ(m.telas.r.categoria, 2);
}

TEST(CaixaEntradaMultiCte, ErrorsInsideTheScreenLandInTheRowAndTheModeAndHandlerComeBack) {
    Multi m;
    // Counts the calls to the handler installed on the next line. It has to stay 0 through both
    // imports and reach 1 only with the error raised by hand at the end.
    int anterior = 0;
    ui::application().SetOnException([&](ui::Component*, const std::exception&) { ++anterior; });
    const double id = m.idAtual();
    // Raised out of the save.
    m.telas.r.noGrava = [] { throw std::runtime_error("Multi CTe importado com inconsistências."); };
    m.importa();
    EXPECT_EQ(m.erro(id), "Multi CTe importado com inconsistências.");
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
    EXPECT_EQ(m.telas.r.vivas, 0);
    // Raised in an event handler of the screen: the application's handler is the row's while it works.
    m.telas.r.noGrava = nullptr;
    // Dispatch hands the error to the application's handler, unlike the throw above, which leaves
    // the save as an exception. Both ways must end in the row's text. The save hook is emptied
    // first so that its error cannot take this one's place.
    m.telas.r.naCarga = [] {
        ui::application().Dispatch(nullptr, [] { throw std::runtime_error("CFOP inexistente !"); });
    };
    // The first import searched the tab again, so the grid is put back on the row before the
    // second.
    m.linha(id);
    m.importa();
    EXPECT_EQ(m.erro(id), "CFOP inexistente !");
    EXPECT_EQ(anterior, 0);
    EXPECT_TRUE(m.c.agente.shown().empty()) << "no box";
    EXPECT_FALSE(invoices::ModoImportacaoMultiCTe());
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
    // Lines of 17, 18 and 19 characters are added until the length reaches 2000: 10 x 17 + 90 x 18
    // + 12 x 19 = 2018. The resize then cuts it to exactly 2000. The CR LF pairs show whether line
    // breaks survive storage and display.
    for (int i = 0; longo.size() < 2000; ++i) longo += "linha " + std::to_string(i) + " do erro\r\n";
    longo.resize(2000);
    m.c.s().execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = :E WHERE ID_ITEM_MULTICTE = :I", {{"E", longo}, {"I", id}});
    ui::user::press(*m.f, "btnLocaliza");
    m.linha(id);
    // The record number doubles as the grid row; both count from 1.
    const int linha = m.q().RecNo();
    for (int r = 1; r <= g.RowCount(); ++r) EXPECT_TRUE(g.CellHasButton(r, col)) << r;
    EXPECT_TRUE(g.ReadOnly);
    EXPECT_FALSE(g.CellEditable(linha, col));
    std::string visto;
    bool somenteLeitura = false;
    // The expectation has to be queued before the button is pressed. The handler copies what it
    // needs out of the memo and closes the form, since the checks come after the form has gone.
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
    // The variable still held the long text from the first form, so an empty value proves that the
    // second form was read.
    EXPECT_EQ(visto, "");
    EXPECT_TRUE(m.c.agente.done());
}

TEST(CaixaEntradaMultiCte, PositioningOpensExactlyTheRowsInvoiceAndRestoresTheSearch) {
    Multi m;
    auto* f = m.f;
    const double id = m.idAtual();
    const std::string chave = m.chaveAtual();
    // The row's document is demo invoice 1 (open); demo invoice 2 stands for one of another company.
    m.c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"K", chave}});
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[4]);
    ui::user::type(*f, "ComboOperador", f->ComboOperador->Items[6]);
    // "ABC" is searched, then an empty word, and then "ABC" is typed without a search. The grid
    // thus lists the rows of the empty search while the box holds another word, and positioning
    // must give back the word in the box.
    ui::user::type(*f, "Word_Search", "ABC");
    ui::user::press(*f, "btnLocaliza");
    ui::user::type(*f, "Word_Search", "");
    ui::user::press(*f, "btnLocaliza");
    ui::user::type(*f, "Word_Search", "ABC");
    m.linha(id);
    ASSERT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "A");
    // The header opens on the row's invoice, in edit; the clerk leaves it unchanged.
    int aberto = 0;
    m.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& h) {
        ++aberto;
        auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(h);
        EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
        // Compares addresses: the header has to work on the list's own query and not on a copy.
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
    // Walks to the first row without an invoice. The loop also ends when there is none, so the
    // ASSERT below separates the two outcomes.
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
    // The row still shows "A" although the invoice now belongs to company 4, so the tab finds it
    // by key where the invoice list does not.
    ASSERT_EQ(m.q().FieldByName("SITUACAO_NOTA_ENTRADA").AsString(), "A");
    ui::user::press(*f, "btnPosicinarInconcistencia");
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_TRUE(m.c.agente.done()) << "no header opened: " << testing::PrintToString(m.c.agente.failures());
    // The counter covers the whole test: only the first positioning opened the header.
    EXPECT_EQ(aberto, 1);
    for (auto& e : m.c.erros) ADD_FAILURE() << e;
}
