// The payable titles of the first-generation header: the checks before a title is added, the
// remaining value and withheld taxes, the carrier's instalments written at once, the one proposed
// title handed to the payables forms (the module's), changing and removing titles, the buttons;
// the date locks of occurrence reports and the purchase request's commitment routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

#include "tests/invoices/CenarioFinanceiro.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Custo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Ordem.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Routines.h"
#include "shell/RegistroTelas.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrOk;
using teste_digitacao::clica;
using teste_digitacao::escreve;
using teste_digitacao::passa;

namespace {

// The SQL in this fixture and in the tests also writes invoice 1 as a literal, in the
// constructor's UPDATE, contaTitulos and the seeded rows among others. Changing this constant
// alone would make titulo and cabecalho work on one invoice while the counts read another.
constexpr double kNotaV1 = 1;
// Supplier 102 is likewise repeated as a literal in the seeded purchase orders, contracts and fuel
// orders, so it has to stay the supplier that invoice 1 really carries. Otherwise the look-ups
// that filter by the invoice's supplier would offer none of those rows.
constexpr double kFornecedorV1 = 102;


using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;

// Invoice 1 of the demo (supplier 102, company 1) open in the first-generation header on its
// payables tab; a title species the user may use as the company's default.
struct CenarioTitulosV1 {
    // Holds the database session, the agent that answers dialogs and the list of errors that
    // reached the user. As a member it is destroyed after the destructor's body has run, so the
    // list form is freed while the session still exists.
    Cenario c;
    // Null until abre() creates it. Later openings in the same test reuse it, which lets a test
    // open the header, change settings by SQL and open the header again from the same list.
    TF_Nota_Entrada* lista = nullptr;
    // Seeds everything before a form exists. The total goes into both the products and the invoice
    // total while discounts, freight, expenses, taxes and services are zeroed, so a scenario built
    // with 100.01 has exactly 100.01 to bill and the expected remaining values can be worked out
    // by hand.
    explicit CenarioTitulosV1(double total = 1000) {
        // The first statement selects the first-generation header. The other three make species 1
        // usable by the test's user and the default of company 1. The species refusals later in
        // the file work by deleting the permission row written here.
        for (const char* sql : {
                 "UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                 "INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'DUPLICATA')",
                 "INSERT INTO KORVA_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (1, 'KORVA')",
                 "INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT) VALUES (1, 1)",
             })
            s().execute(sql);
        // One named parameter feeds both columns, so products and invoice total cannot drift
        // apart. Tests that need a customer return, another issue date or related documents update
        // this same row again before they open the header.
        s().execute(
            "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1, TOTAL_PRODUTOS = :T,"
            " DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0, SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0,"
            " VALOR_TOTAL = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
            {{"T", total}});
    }
    // The list goes first, while the session is still alive. The two empty installs then clear
    // hooks that live outside this object, so a later scenario in the same process does not run
    // with what this one left installed.
    ~CenarioTitulosV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
    }
    db::Session& s() { return c.s(); }
    // Creates the list once, publishes it through the global pointer and widens its filters before
    // running the query. Called lazily by cabecalho; a test calls it directly only when the moment
    // of opening matters, as when the current generation's list must be opened first.
    void abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        // A press toggles the box, so one that is already ticked has to be left alone. Pressing it
        // regardless would switch that situation off and could hide the invoice from the list.
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The start date reaches 400 days back from the session's own clock rather than a fixed
        // day, so the range moves along with the test data. If invoice 1 fell outside it, the
        // Locate in cabecalho would fail.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{c.s().now() - 400}));
        ui::user::press(*lista, "b_executa");
    }
    // The header edits the invoice through the list's own query, so a value typed on the header
    // can be read here before it is saved. That is also why cabecalho has to clear this query
    // before leaving the form.
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // The header on invoice 1 with its payables tab shown.
    void financeiro(const Turno& turno) {
        // Going to this tab saves the header as a side effect. A test whose category or data would
        // make that save fail, or which needs the header still unsaved, has to use cabecalho and
        // choose its own moment to show the tab.
        cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::tab(f, "TabSheetCusto");
            turno(f);
        });
    }
    // The header on invoice 1 as it opens, on its data tab.
    void cabecalho(const Turno& turno) {
        // Opens invoice 1 through the list as a clerk would, runs the turn while the form is up
        // and then leaves the form. The list is queried again on each call, so rows that the test
        // changed by SQL since the last opening are read afresh.
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        // An ASSERT inside a helper only returns from that helper. If the invoice is not listed,
        // the turn never runs and the calling test carries on, so the failure reported here is the
        // one to look at first, not the later ones it causes.
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(kNotaV1)));
        // Queued before the button is pressed, because the press opens the form and returns only
        // after it has closed. The expectations that a turn queues for nested dialogs follow the
        // same rule: first queue, then press.
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
            turno(f);
            // A turn may have closed the header itself or already given it a result. In that case
            // there is nothing to cancel and no button to press.
            if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
            // The order matters: Cancel ends an edit in progress, and CancelUpdates then drops
            // changes that were posted but not yet applied. The exit button is pressed with
            // nothing of the invoice's row left to save, so what a turn typed is stored only if
            // the form itself saved it earlier.
            if (r().State() != data::DataSetState::Browse) r().Cancel();
            if (r().UpdatesPending()) r().CancelUpdates();
            ui::user::press(f, "B_Sair");
        });
        ui::user::press(*lista, "B_Altera");
    }
    // Stores a title directly, past the forms: value 100, due in 30 days, origin M, numbered T
    // plus its key. The given columns then replace these defaults, and a null works too: the
    // contract test passes a null invoice key to get a title that belongs to a contract only.
    // Returns the new key.
    double titulo(const db::Params& colunas = {}) {
        const double chave = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
        s().execute(
            "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
            " NUMERO_TITULO, VALOR, DATA_VENCIMENTO, ORIGEM, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE)"
            " VALUES (:K, :N, 1, :F, 'T' || :K, 100, SYSDATE + 30, 'M', 1, 1)",
            {{"K", chave}, {"N", kNotaV1}, {"F", kFornecedorV1}});
        // One UPDATE for each override. The value is bound, but the column name is pasted into the
        // statement, so it must be a literal column name written in the test.
        for (const auto& [coluna, valor] : colunas)
            s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET " + coluna + " = :V WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                        {{"V", valor}, {"K", chave}});
        return chave;
    }
    // Builds a paid advance of `valor` of which `usado` is applied to the invoice. With (300, 200)
    // the advance keeps 100 open, and an invoice of 1000 has 800 left to bill. The title also
    // carries the invoice's key, so contaTitulos counts it.
    double adiantamentoVinculado(double valor, double usado) {
        const double chave = titulo({{"ORIGEM", "A"}, {"VALOR", valor}, {"DATA_BAIXA", db::Value::dateTime(s().now() - 5)}});
        // Clears any link the title may already have, so the row inserted next is its only one.
        // Two links for one advance would take the applied amount off the invoice twice.
        s().execute("DELETE FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}});
        s().execute(
            "INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR, VALOR_PAGO)"
            " VALUES (:N, :K, :F, :V, :U)",
            {{"N", kNotaV1}, {"K", chave}, {"F", kFornecedorV1}, {"V", valor}, {"U", usado}});
        return chave;
    }
    // Registers a withheld tax of exactly `valor`: the base equals the value and the rate is 100
    // percent. `geraTitulo` says whether the tax asks for a title of its own. With `configurado`
    // false the company's setting for that title is left out, which the header refuses when such a
    // title is wanted. The tax type has the fixed code 5, so one call per scenario is enough.
    void retencao(double valor, int geraTitulo, bool configurado = true) {
        s().execute(
            "INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, GERA_TITULO_PAGAR,"
            " CONSIDERA_VALOR_FINANCEIRO) VALUES (5, 'IRRF', 1, :G, 1)",
            {{"G", geraTitulo}});
        if (configurado) s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO_TITULO (CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA) VALUES (5, 1)");
        s().execute(
            "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA,"
            " IMPOSTO_CREDITADO) VALUES (:N, 5, :V, 100, :V)",
            {{"N", kNotaV1}, {"V", valor}});
    }
    // Turns on the freight closing, makes category 1 a freight category with species 1 and creates
    // one carrier with rule 7. From then on the add button writes the instalments itself instead
    // of showing a payables form, and the delete button clears the invoice's titles in one go.
    void regraTransportadora(const std::vector<double>& percentuais, const std::string& criterio) {
        s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_FECHAMENTO_FIN_FRETE = 1");
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1, SEQUENCIAL_ESPECIE_TITULO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        s().execute(
            "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, ID_TRANSP_PARAMETROS_REGRAS,"
            " CRITERIO_APROVACAO_PARCELAS) VALUES (1, 'TRANSPORTADORA', 2, 7, :C)",
            {{"C", criterio}});
        // The running number yields the key, the order and the due days. For {30, 30, 40} the rows
        // are 701, 702 and 703, due after 10, 20 and 30 days. Because the days rise with the
        // number, sorting the stored titles by due date gives the instalments in the order of the
        // vector.
        int numero = 0;
        for (double p : percentuais) {
            ++numero;
            s().execute(
                "INSERT INTO KORVA_VEN.TRANSP_PARAMETROS_PARCELAS (ID_TRANSP_PARAMETROS_PARCELAS, ID_TRANSP_PARAMETROS_REGRAS, NUMERO,"
                " PERCENTUAL, DIAS_VENCIMENTO) VALUES (700 + :N, 7, :N, :P, :D)",
                {{"N", numero}, {"P", p}, {"D", numero * 10}});
        }
    }
    // Reads the first column of the first row as an integer. It serves for counts and also for a
    // single whole-number key, but a value with cents would have to be read through scalar and
    // asDouble.
    long long conta(const std::string& sql) { return s().scalar(sql).asInt(); }
    // Counts by the invoice key stored on the title, whatever its origin. An advance made by
    // adiantamentoVinculado is included until it is unlinked, so tests that set one up take the
    // count after the set-up or expect it in the number.
    long long contaTitulos() { return conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); }
    // Makes the database refuse one kind of write. It goes to the SQLite handle directly because
    // the trigger is written in SQLite's own syntax, and the quoted table name contains a dot.
    // RAISE(ABORT) undoes only the failing statement, not the transaction around it, so rows
    // written earlier disappear only if the code under test rolls back. The trigger stays until it
    // is dropped.
    void falhaEm(const std::string& nome, const std::string& quando) {
        char* erro = nullptr;
        const std::string sql = "CREATE TRIGGER " + nome + " " + quando + " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;";
        ASSERT_EQ(sqlite3_exec(s().handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    // Fails when the agent met something it was not told to expect or when a queued expectation
    // never came, and prints both lists. It does not look at c.erros, so a test that provokes a
    // database error has to check that list itself.
    void limpo() {
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

}  // namespace

// Four invoices with nothing to bill. In each the add button sets its flag, and then either one
// warning ends it or, when withholding eats up the value, it ends silently. No payables form is
// expected in any of them, so one that appeared would show up in the agent's result.
TEST(InvoicesPrimeiraGeracaoTitulos, AddingRefusesAZeroOrExceededTotalAndAddsNothingForFullyWithheldTaxes) {
    struct Caso {
        const char* nome;
        double total;
        double vinculado;  // an advance already linked for this much (0: none)
        double retido;
        const char* mensagem;  // nullptr: no message
    };
    // The third row fixes the precedence: a zero total with 10 already linked gets the message
    // about exceeding the total, not the one about a zero total. In the last row 100 less 100
    // withheld leaves nothing, which is a normal end and not an error.
    const Caso casos[] = {
        {"total zero, nothing linked", 0, 0, 0, kZero},
        {"links above the total", 50, 80, 0, kSuperior},
        {"total zero with links", 0, 10, 0, kSuperior},
        {"withheld taxes equal to the remaining value", 100, 0, 100, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioTitulosV1 k(caso.total);
        FormulariosPagar formularios;
        // The advance is made 100 larger than the part in use, so it still has an open balance. No
        // advance dialog is queued here, which shows that the refusal comes before the open
        // balance is offered.
        if (caso.vinculado > 0) k.adiantamentoVinculado(caso.vinculado + 100, caso.vinculado);
        if (caso.retido > 0) k.retencao(caso.retido, 0);
        // Taken after the set-up, because a linked advance carries the invoice's key and already
        // counts as one title in two of the cases.
        const long long antes = k.contaTitulos();
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            if (caso.mensagem) k.c.agente.expectMessage(ui::mtWarning, caso.mensagem, {mrOk}, mrOk);
            ui::user::press(f, "b_add_vencimento");
            EXPECT_EQ(f.flag, "Adiciona");
        });
        EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
        EXPECT_EQ(k.contaTitulos(), antes);
        k.limpo();
    }
}

// The proposed value is 1000 less the 200 used from the advance and the 50 withheld, so 750. The
// stored title of 400 plays no part. The second round starts from the same figures because the
// first proposal was left unsaved, and so must propose 750 again.
TEST(InvoicesPrimeiraGeracaoTitulos, TheProposedTitleCarriesTheRemainingValueLessWithheldAndASecondAddProposesItAgain) {
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    k.adiantamentoVinculado(300, 200);
    k.retencao(50, 0);
    k.titulo({{"VALOR", 400}});  // a direct title does not reduce the remaining value
    // The update covers a company row that already exists and the insert after it covers a missing
    // one, so the minimum of 10 days applies either way. Even so, the due date stays empty in this
    // test, because the minimum alone does not propose a date.
    k.s().execute("UPDATE KORVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 10 WHERE CODIGO_EMPRESA = 1");
    k.s().execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_MINIMO_VENCIMENTO) SELECT 1, 10 FROM DUAL"
                  " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1)");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            // The advance still has 100 open: the dialog offers it, and the user closes it unused.
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", [&](ui::Form& d) {
                auto& dialogo = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(d);
                // The paid advance with 100 still open is the one row on offer. The direct title
                // of 400 also belongs to the invoice but is no advance.
                EXPECT_EQ(dialogo.Q_Titulo_Adiantamento.RecordCount(), 1);
                d.Close();
            });
            // Then the proposed title on the payables' detail form, which the clerk leaves unsaved.
            int mostrado = 0;
            // Queued after the advance dialog because that is the order in which the two forms
            // appear. The callback reads the payables form's own record while it is on screen,
            // before anything is stored.
            tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& p) {
                ++mostrado;
                EXPECT_DOUBLE_EQ(p.FieldByName("VALOR").AsFloat(), 1000 - 200 - 50);
                EXPECT_EQ(p.FieldByName("ORIGEM").AsString(), "M");
                EXPECT_EQ(p.FieldByName("NUMERO_TITULO_BANCO").AsString(), ".");
                EXPECT_DOUBLE_EQ(p.FieldByName("CODIGO_FORNECEDOR").AsFloat(), kFornecedorV1);
                EXPECT_DOUBLE_EQ(p.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), kNotaV1);
                // No payment condition gave a date: the form clears the due dates for the clerk to type.
                EXPECT_TRUE(p.FieldByName("DATA_VENCIMENTO").IsNull());
                EXPECT_TRUE(p.FieldByName("DATA_VENCIMENTO_ORIGINAL").IsNull());
                EXPECT_FALSE(p.FieldByName("NUMERO_TITULO").AsString().empty());
            });
            ui::user::press(f, "b_add_vencimento");
            // Expectations inside a callback prove nothing if the callback never runs. This count
            // makes sure that the payables form was shown exactly once in this round, so it is the
            // check to keep when the callback changes.
            ASSERT_EQ(mostrado, 1);
            // Stays empty because no payment condition supplied a date. The test with a purchase
            // order's condition expects "S" in the same field.
            EXPECT_EQ(f.InsereDataVencimentoTitulo, "");
        }
    });
    k.limpo();
}

// Both generations' lists open: the current list was opened while the unified invoice was on, and the
// first generation's after the setting was turned off. The current list has created its header, which
// has never been opened on an invoice. A due date added in the first generation's header proposes the
// title of its own invoice; the current header, holding no invoice, gives it nothing.
TEST(InvoicesPrimeiraGeracaoTitulos, WithTheCurrentListAlsoOpenTheProposedTitleIsTheFirstGenerationsInvoices) {
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    invoices::RegistraArea();
    // The scenario's constructor has just turned this setting off, so it is turned on only while
    // the current list is created and turned off again before abre(). Both lists then exist
    // together, each created under the setting that belongs to it.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 1");
    const shell::TelaModulo* atual = shell::TelaRegistrada("TF_Nota_Entrada_Novo");
    ASSERT_NE(atual, nullptr);
    // Declared after the scenario, so it is freed before the scenario takes down its own list and
    // the session.
    ui::Freed<ui::Form> listaAtual(atual->cria(nullptr));
    listaAtual->Show();
    // Showing the list is enough to create the current header. From here on its global pointer is
    // set although it holds no invoice, so code that chose between the headers by a non-null
    // pointer alone would read the wrong one.
    ASSERT_NE(invoices::F_Nota_Entrada_Detalhe_Novo, nullptr);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    k.abre();
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        int mostrado = 0;
        tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& p) {
            ++mostrado;
            EXPECT_DOUBLE_EQ(p.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), kNotaV1);
            EXPECT_DOUBLE_EQ(p.FieldByName("CODIGO_FORNECEDOR").AsFloat(), kFornecedorV1);
            EXPECT_DOUBLE_EQ(p.FieldByName("VALOR").AsFloat(), 1000);
        });
        ui::user::press(f, "b_add_vencimento");
        EXPECT_EQ(mostrado, 1);
    });
    k.limpo();
}

namespace {

// Titles stored at once, with a cost row from the invoice's first purchase order.
void tituloAutomatico(CenarioTitulosV1& k) {
    // Prepares one complete source for each figure of the title's cost row: the company gives cost
    // object 9, order 501 gives commitment 3101 and the value 500. The commitment is left
    // unregistered on purpose; a test that needs it registered adds it. The distribution row of
    // 1000 matches an invoice of 1000, so the caller has to build its scenario with that total.
    for (const char* sql : {
             "UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1, DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')",
             "UPDATE KORVA_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 9 WHERE CODIGO_EMPRESA = 1",
             "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_FORNECEDOR, CODIGO_EMPENHO, VALOR_TOTAL,"
             " CODIGO_INDICE) VALUES (501, 2026, 102, 3101, 500, 1)",
             "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
             " NUMERO_ORDEM_COMPRA) VALUES (9501, 1, 2026, 501)",
             // The whole value distributed, so the distribution does not lock the payables.
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM) VALUES (9502, 1, 1000, 'M')",
         })
        k.s().execute(sql);
}

// Readers index the columns by position: 0 is the cost object, 1 the commitment, 2 the value.
// There is no ORDER BY, so the query suits tests that expect a single row or only count rows.
const char* const kSqlCustoDosTitulos =
    "SELECT C.CODIGO_OBJETO_CUSTO, C.CODIGO_EMPENHO, C.VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T"
    " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 1";

}  // namespace

// On the payables forms: the header stores the title at once, before its detail form shows, with the
// cost row of the invoice's first order (9, 3101, 500 of an invoice of 1000). Here 3101 is no
// registered commitment, so the detail form lists no cost row: the save its opening makes runs the
// payables' own cost generation from the invoice's cost distribution, which puts one row of 1000, on
// no cost object and no commitment, in place of the order's row before the form shows.
TEST(InvoicesPrimeiraGeracaoTitulos, AutomaticInsertStoresTheTitleAtOnceAndItsCostsComeFromTheInvoicesDistribution) {
    // The total has to match the 1000 that tituloAutomatico distributes. With a larger invoice a
    // part would remain undistributed, the payables buttons would be locked and the add could not
    // be pressed.
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    tituloAutomatico(k);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        int mostrado = 0;
        tituloNaTela(
            k,
            [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& p) {
                ++mostrado;
                EXPECT_EQ(k.contaTitulos(), 1) << "stored before the form showed";
                EXPECT_DOUBLE_EQ(p.FieldByName("VALOR").AsFloat(), 1000);
                // Read from the database while the form is still open, so it shows what the
                // opening itself has stored, before the clerk saves. The two null columns tell the
                // distribution's row apart from the order's row, which would carry 9 and 3101.
                const db::ResultSet custo = k.s().query(kSqlCustoDosTitulos);
                ASSERT_EQ(custo.rows.size(), 1u);
                EXPECT_TRUE(custo.rows[0][0].isNull());
                EXPECT_TRUE(custo.rows[0][1].isNull());
                EXPECT_DOUBLE_EQ(custo.rows[0][2].asDouble(), 1000);  // the invoice's distribution of 1000
            },
            FimTitulo::Grava);
        ui::user::press(f, "b_add_vencimento");
        ASSERT_EQ(mostrado, 1);
    });
    ASSERT_EQ(k.contaTitulos(), 1);
    EXPECT_DOUBLE_EQ(k.s().scalar("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(), 1000);
    // Read once more after the save. Still one row of 1000 means that the clerk's save did not
    // generate the costs a second time beside the first.
    const db::ResultSet custo = k.s().query(kSqlCustoDosTitulos);
    ASSERT_EQ(custo.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(custo.rows[0][2].asDouble(), 1000);
    k.limpo();
}

// The order's commitment is a registered one, so the detail form lists the order's row: the title
// keeps it (9, 3101, 500) through the form's show and the clerk's save. The generation the header's
// post asks for runs at that post, before the title is stored, and writes nothing; it is not left for
// the form's first save, which would put the invoice's distribution in place of the order's row.
TEST(InvoicesPrimeiraGeracaoTitulos, AnAutomaticTitleKeepsTheFirstOrdersCostRowWhenTheFormListsIt) {
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    tituloAutomatico(k);
    // Registering commitment 3101 is the one difference in data from the test before it, and it
    // turns the outcome round: the title keeps the order's row instead of taking the invoice's
    // distribution.
    k.s().execute("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (3101, 'COMPRA DE GADO', 1, 1)");
    // Checks object 9, commitment 3101 and value 500 in the stored row. It is called twice, while
    // the form is showing and after the save, since the row could be replaced at either point. Its
    // ASSERT leaves only the lambda, not the test.
    const auto doPedido = [&k] {
        const db::ResultSet custo = k.s().query(kSqlCustoDosTitulos);
        ASSERT_EQ(custo.rows.size(), 1u);
        EXPECT_DOUBLE_EQ(custo.rows[0][0].asDouble(), 9);
        EXPECT_DOUBLE_EQ(custo.rows[0][1].asDouble(), 3101);
        EXPECT_DOUBLE_EQ(custo.rows[0][2].asDouble(), 500);
    };
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        int mostrado = 0;
        tituloNaTela(
            k,
            [&](payables::TF_Titulo_Pagar_Detalhe& d, data::Query&) {
                ++mostrado;
                doPedido();
                EXPECT_EQ(d.Q_Custo_Titulo_Pagar.RecordCount(), 1) << "the form lists the order's row";
            },
            FimTitulo::Grava);
        ui::user::press(f, "b_add_vencimento");
        ASSERT_EQ(mostrado, 1);
    });
    ASSERT_EQ(k.contaTitulos(), 1);
    doPedido();
    k.limpo();
}

// The header has stored the title (with its cost row) when the payables' detail form fails to show
// it: its opening saves the title's portfolio value, and the database refuses. The error reaches the
// clerk and the stored title is in the header's grid, where "Modifica" completes it; no second title.
TEST(InvoicesPrimeiraGeracaoTitulos, AnAutomaticTitleWhoseFormFailsToShowStaysInTheGridAndModificaCompletesIt) {
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    tituloAutomatico(k);
    // The trigger fires on updates only. The header's insert of the title therefore succeeds, and
    // the first thing to fail is the update made while the payables form opens, which is the state
    // this test needs.
    k.falhaEm("FALHA_CARTEIRA", "BEFORE UPDATE ON \"KORVA_FIN.TITULO_PAGAR\"");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::press(f, "b_add_vencimento");
        ASSERT_EQ(k.c.erros.size(), 1u);
        EXPECT_NE(k.c.erros[0].find("falha simulada"), std::string::npos) << k.c.erros[0];
        EXPECT_EQ(k.contaTitulos(), 1);
        ASSERT_TRUE(f.Q_Titulo_Pagar.Active());
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1) << "the stored title is in the grid";
        // Opening the title again makes the same update, so the trigger has to go before the clerk
        // tries to complete it; otherwise the second attempt would fail like the first.
        ASSERT_EQ(sqlite3_exec(k.s().handle(), "DROP TRIGGER FALHA_CARTEIRA", nullptr, nullptr, nullptr), SQLITE_OK);
        int mostrado = 0;
        tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query&) { ++mostrado; }, FimTitulo::Grava);
        // Row 1 is the stored title, as the count above has just shown that the grid holds one
        // row. Completing it leaves one title and one cost row, which the checks after the header
        // closes confirm in the database.
        ui::user::pick(f, "DBGrid2", 1);
        ui::user::press(f, "b_modifica_vencimento");
        EXPECT_EQ(mostrado, 1);
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1);
    });
    EXPECT_EQ(k.contaTitulos(), 1);
    EXPECT_EQ(k.s().query(kSqlCustoDosTitulos).rows.size(), 1u);
    k.limpo();
}

// The cost row is written after the title, so a failure there must take the title back too. The
// clerk gets one message with the database's reason, the header stays open, and the same button
// works once the cause is gone.
TEST(InvoicesPrimeiraGeracaoTitulos, AnAutomaticTitleWhoseCostRowFailsIsNotStoredSaysSoAndTheNextAddStoresOneWhole) {
    CenarioTitulosV1 k(1000);
    FormulariosPagar formularios;
    tituloAutomatico(k);
    k.falhaEm("FALHA_CUSTO", "BEFORE INSERT ON \"KORVA_FIN.CUSTO_TITULO_PAGAR\"");
    std::string razao;
    // Provokes the same failure by hand to learn the text the database gives for it, and the
    // expected message is built from that text. The row is never stored, since the trigger aborts
    // the insert. If the trigger did not fire, `razao` would stay empty and the assertion below
    // would stop the test.
    try {
        k.s().execute("INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (0, 0, 0)");
    } catch (const db::Error& e) {
        razao = e.oracleText();
    }
    ASSERT_FALSE(razao.empty());
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // The message joins a fixed sentence and the database's reason with a carriage return.
        // Both parts are compared, so rewording either the sentence or the separator in the header
        // breaks this test.
        k.c.agente.expectMessage(
            ui::mtError, "Não foi possível gravar o título a pagar! Nada foi gravado; adicione o título novamente.\r" + razao, {mrOk},
            mrOk);
        ui::user::press(f, "b_add_vencimento");
        // The title's own insert was not refused, only that of its cost row. Zero titles therefore
        // shows that the two writes are undone together.
        EXPECT_EQ(k.contaTitulos(), 0);
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        ASSERT_EQ(sqlite3_exec(k.s().handle(), "DROP TRIGGER FALHA_CUSTO", nullptr, nullptr, nullptr), SQLITE_OK);
        tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query&) { EXPECT_EQ(k.contaTitulos(), 1); }, FimTitulo::Grava);
        ui::user::press(f, "b_add_vencimento");
    });
    ASSERT_EQ(k.contaTitulos(), 1);
    const db::ResultSet custo = k.s().query(kSqlCustoDosTitulos);
    ASSERT_EQ(custo.rows.size(), 1u);
    // It is 1000 and not the order's 500 because commitment 3101 is not registered here, so
    // opening the form replaces the order's row with the invoice's distribution, as in the first
    // automatic-insert test.
    EXPECT_DOUBLE_EQ(custo.rows[0][2].asDouble(), 1000);
    k.limpo();
}

// Covers the rounding, the withholding and the undoing of the carrier's instalments. None of the
// three blocks sets up payables forms, because the header writes these titles itself without
// showing one.
TEST(InvoicesPrimeiraGeracaoTitulos, TheCarrierRuleWritesEveryInstalmentInOneTransaction) {
    {
        SCOPED_TRACE("30/30/40 on 100.01, only the first pre-approved");
        // 30 percent of 100.01 is 30.003, stored as 30.00 for each of the first two. The last
        // takes what is left, 100.01 - 60.00 = 40.01, where its own 40 percent would round to
        // 40.00 and lose a cent. The three must add up to the invoice.
        CenarioTitulosV1 k(100.01);
        k.regraTransportadora({30, 30, 40}, "S");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::press(f, "b_add_vencimento");
            EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 3);
        });
        // Sorting by due date gives the order of the rule, since the instalments fall due after
        // 10, 20 and 30 days. NVL turns a missing approval into a blank, so the column can be read
        // as text in every row.
        const db::ResultSet r = k.s().query(
            "SELECT VALOR, NVL(SITUACAO_APROVACAO, ' ') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
            " ORDER BY DATA_VENCIMENTO");
        ASSERT_EQ(r.rows.size(), 3u);
        EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 30.00);
        EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 30.00);
        // A tolerance is needed because the remainder comes from a subtraction, and 40.01 has no
        // exact binary form.
        EXPECT_NEAR(r.rows[2][0].asDouble(), 40.01, 1e-9);
        EXPECT_EQ(r.rows[0][1].asString(), "A");
        EXPECT_NE(r.rows[1][1].asString(), "A");
        EXPECT_NE(r.rows[2][1].asString(), "A");
        k.limpo();
    }
    {
        SCOPED_TRACE("withheld taxes come off the last of several instalments");
        CenarioTitulosV1 k(100);
        k.regraTransportadora({50, 50}, "T");
        // Withholds 10 from two halves of 100. The first generation takes it whole from the last
        // instalment, giving 50 and 40. The test of both generations at the end of the file sets
        // this against the current header, which gives 45 and 45.
        k.retencao(10, 0);
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) { ui::user::press(f, "b_add_vencimento"); });
        const db::ResultSet r =
            k.s().query("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY DATA_VENCIMENTO");
        ASSERT_EQ(r.rows.size(), 2u);
        EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 50);
        EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 40);
        k.limpo();
    }
    {
        SCOPED_TRACE("an error on the third leaves none");
        CenarioTitulosV1 k(100.01);
        k.regraTransportadora({30, 30, 40}, "S");
        // The condition lets the instalments of 30.00 through and stops the third, worth 40.01.
        // The failure thus comes when two titles have already been written, which is what makes
        // the zero count below meaningful.
        k.falhaEm("FALHA_TERCEIRA", "BEFORE INSERT ON \"KORVA_FIN.TITULO_PAGAR\" WHEN NEW.VALOR > 40");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) { ui::user::press(f, "b_add_vencimento"); });
        // The database error reaches the clerk: no silent abort.
        ASSERT_EQ(k.c.erros.size(), 1u);
        EXPECT_NE(k.c.erros[0].find("falha simulada"), std::string::npos) << k.c.erros[0];
        // SQLite undid only the failing insert, so finding no title at all shows that the header
        // rolled back the two that had gone through. The cost table is checked as a whole for the
        // same reason.
        EXPECT_EQ(k.contaTitulos(), 0);
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR"), 0);
        k.limpo();
    }
}

// Each block builds its own scenario, since each breaks a different precondition. Two blocks raise
// nearly the same species message from different routes, and the differences in text and kind are
// intended to be matched as they stand.
TEST(InvoicesPrimeiraGeracaoTitulos, RefusalsOfCreditorSpeciesAndUnconfiguredWithheldTaxes) {
    {
        SCOPED_TRACE("a client without entity type 3");
        CenarioTitulosV1 k(100);
        FormulariosPagar formularios;
        // A customer's return (the demo's client 501 under its return category 3), a paper invoice.
        k.s().execute(
            "UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = NULL, CODIGO_CLIENTE = 501, ORIGEM = 'D',"
            " SEQUENCIAL_CATEGORIA_ENTRADA = 3, CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1, ESPECIE = 'NF'"
            " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            k.c.agente.expectMessage(ui::mtWarning, "Atenção! Este cliente não é um fornecedor!", {mrOk}, mrOk);
            ui::user::press(f, "b_add_vencimento");
        });
        EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
        k.limpo();
    }
    {
        SCOPED_TRACE("species not allowed: carrier path");
        CenarioTitulosV1 k(100);
        // With the carrier rule the species comes from the category, and the refusal is a warning
        // that ends in "Por favor, verifique!". The route with the proposed title, tested next,
        // shows an error with a shorter ending.
        k.regraTransportadora({100}, "T");
        k.s().execute("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            k.c.agente.expectMessage(ui::mtWarning, "Espécie de Título não permitida para o usuário! Por favor, verifique!", {mrOk},
                                     mrOk);
            ui::user::press(f, "b_add_vencimento");
        });
        EXPECT_EQ(k.contaTitulos(), 0);
        k.limpo();
    }
    {
        SCOPED_TRACE("species not allowed: proposed title");
        CenarioTitulosV1 k(100);
        FormulariosPagar formularios;
        k.s().execute("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            // The same missing permission as in the block before, but without the carrier rule:
            // here the box is an error instead of a warning. The stop comes before the payables
            // form, as none is queued.
            k.c.agente.expectMessage(ui::mtError, "Espécie de Título não permitida para o usuário! Verifique!", {mrOk}, mrOk);
            ui::user::press(f, "b_add_vencimento");
        });
        EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
        k.limpo();
    }
    {
        SCOPED_TRACE("withheld taxes without a title setting");
        CenarioTitulosV1 k(100);
        FormulariosPagar formularios;
        // The tax asks for a title of its own (second argument 1) while the company has no setting
        // for it (third argument false). With a tax that asks for no title, the missing setting
        // would not matter.
        k.retencao(10, 1, false);
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            k.c.agente.expectMessage(ui::mtWarning, kConfigureImpostoIrrf, {mrOk}, mrOk, "Atenção");
            ui::user::press(f, "b_add_vencimento");
            // Unlike the refusals of a zero or exceeded total, this check stops the add before the
            // flag is set. The flag therefore tells how far the button got.
            EXPECT_NE(f.flag, "Adiciona");
        });
        EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
        k.limpo();
    }
}

// Three ways of removing: an advance is only detached, a common title is deleted by the payables
// after a question, and under the carrier rule the header clears the invoice itself. What survives
// differs each time, so each block counts in the database and not just in the grid.
TEST(InvoicesPrimeiraGeracaoTitulos, RemovingUnlinksAdvancesKeepsWithheldTitlesAndTheCarrierRuleRemovesAll) {
    {
        SCOPED_TRACE("an advance is unlinked without a question and stays");
        CenarioTitulosV1 k(1000);
        FormulariosPagar formularios;
        // No question is queued in this block, so a confirmation box would be reported by the
        // agent. Removing the advance costs nothing that cannot be linked again, since the title
        // itself remains.
        const double a = k.adiantamentoVinculado(300, 200);
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", data::Variant(a)));
            ui::user::press(f, "b_exclui_vencimento");
            EXPECT_TRUE(f.Q_Titulo_Pagar.IsEmpty());
        });
        EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
        // The advance is still there but no longer names the invoice, and the link row is gone as
        // well. Both have to be cleared; a link left behind would keep reducing the invoice's
        // remaining value.
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA IS NULL AND ORIGEM = 'A'"), 1);
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
        k.limpo();
    }
    {
        SCOPED_TRACE("a withheld-tax title cannot be removed, another one goes through the payables forms");
        CenarioTitulosV1 k(1000);
        FormulariosPagar formularios;
        k.s().execute(
            "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
            " IMPOSTO_CREDITADO) VALUES (77, 1, 5, 10)");
        // Pointing at tax row 77 is what marks this title as one for a withheld tax. The tax row
        // is stored first so that the title refers to something that exists.
        const double imposto = k.titulo({{"SEQUENCIAL_TRIBUTACAO_ENTRADA", 77}, {"DATA_VENCIMENTO", db::Value::dateTime(k.s().now() + 1)}});
        // A title as the payables store it: in the company's branch, created by the user.
        const double comum = k.titulo({{"CODIGO_EMPRESA_LOCAL", 1}, {"USUARIO_CRIACAO", "KORVA"}});
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", data::Variant(imposto)));
            // The buttons follow the row the grid stands on, so moving with Locate is enough to
            // switch them. A withheld-tax title may still be changed, but it may not be deleted by
            // itself.
            EXPECT_FALSE(f.b_exclui_titulo->Enabled());
            EXPECT_TRUE(f.b_modifica_titulo->Enabled());
            ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", data::Variant(comum)));
            EXPECT_TRUE(f.b_exclui_titulo->Enabled());
            // The payables' deletion asks, and removes the title.
            k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
            ui::user::press(f, "b_exclui_vencimento");
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                          std::to_string(static_cast<long long>(comum))),
                  0);
        // The one title left is the withheld-tax title. The count above already showed that the
        // common one is gone.
        EXPECT_EQ(k.contaTitulos(), 1);
        k.limpo();
    }
    {
        SCOPED_TRACE("the carrier rule removes every title at once without a question");
        CenarioTitulosV1 k(1000);
        k.regraTransportadora({50, 50}, "T");
        k.titulo();
        k.titulo();
        // Added beside two common titles to show that clearing the invoice still tells them apart:
        // the common titles are deleted, the advance is only detached.
        k.adiantamentoVinculado(300, 200);
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::press(f, "b_exclui_vencimento");
            EXPECT_TRUE(f.Q_Titulo_Pagar.IsEmpty());
        });
        // Zero by the invoice's key covers both results, the two deleted titles and the advance
        // that lost its key. The next line shows that the advance itself still exists.
        EXPECT_EQ(k.contaTitulos(), 0);
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A'"), 1);
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA"), 0);
        k.limpo();
    }
}

// A post with a company outside the user's rights must stop with a message and leave the row as
// typed. Blanking the company and letting the row through would store a title that belongs to no
// company.
TEST(InvoicesPrimeiraGeracaoTitulos, ATitleOfACompanyTheUserMayNotUseIsRefusedNotStoredWithoutCompany) {
    CenarioTitulosV1 k(1000);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // The titles' rows are written by the payables forms, not typed on this grid: the row's own check is posted here.
        f.Q_Titulo_Pagar.Insert();
        f.Q_Titulo_Pagar.FieldByName("CODIGO_EMPRESA").SetAsFloat(999);
        k.c.agente.expectMessage(ui::mtError, "Usuário não possui permissão para a empresa 999 do título! Verifique!", {mrOk}, mrOk);
        // EAbort is the silent stop that follows the message already shown. The row stays in
        // insert state afterwards, which is what allows the company to be corrected and posted
        // below.
        EXPECT_THROW(f.Q_Titulo_Pagar.Post(), ui::EAbort);
        // Still 999: the refusal must not change the field. After the correction to company 1 the
        // same row posts without a message.
        EXPECT_DOUBLE_EQ(f.Q_Titulo_Pagar.FieldByName("CODIGO_EMPRESA").AsFloat(), 999);
        f.Q_Titulo_Pagar.FieldByName("CODIGO_EMPRESA").SetAsFloat(1);
        f.Q_Titulo_Pagar.Post();
        EXPECT_DOUBLE_EQ(f.Q_Titulo_Pagar.FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
        // Drops the posted row, which has not been applied to the database. Without this the exit
        // from the header would find a title waiting to be stored.
        f.Q_Titulo_Pagar.CancelUpdates();
    });
    k.limpo();
}

// The payables buttons depend on the category as well as on the selected row. A category that bars
// titles turns off all three, while a contract expense leaves only the change button.
TEST(InvoicesPrimeiraGeracaoTitulos, ButtonsFollowTheCategoryAndTheContractExpenseRule) {
    struct Caso {
        const char* nome;
        const char* categoria;
        bool adiciona, modifica, exclui;
    };
    const Caso casos[] = {
        {"titles barred by the category", "OBRIGATORIO_TITULO_PAGAR = 2", false, false, false},
        {"a contract expense", "CONTRATO_DESPESA = 1", false, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        CenarioTitulosV1 k(1000);
        // A title is there in both cases, so a disabled change or delete button cannot be
        // explained by an empty grid.
        k.titulo();
        k.s().execute(std::string("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ") + caso.categoria + " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(f.b_add_titulo->Enabled(), caso.adiciona);
            EXPECT_EQ(f.b_modifica_titulo->Enabled(), caso.modifica);
            EXPECT_EQ(f.b_exclui_titulo->Enabled(), caso.exclui);
        });
        k.limpo();
    }
}

// The invoice has report 41 in both rounds; only the category's printing flag differs. With the
// flag at 1 each date warns when visited and becomes read-only. With 0 neither warns, and both
// stay editable.
TEST(InvoicesPrimeiraGeracaoTitulos, OccurrenceReportsLockTheDatesOfAPrintedInvoice) {
    for (int imprime : {1, 0}) {
        SCOPED_TRACE(imprime);
        CenarioTitulosV1 k(1000);
        k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA) VALUES (41, 1)");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = :I WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
                      {{"I", imprime}});
        // The category asks for occurrence reports.
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        k.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
            if (imprime == 1) {
                k.c.agente.expectMessage(ui::mtWarning,
                                         "Não é possível alterar a \"Data de Entrada\", pois existe Boletim de Ocorrencia vinculado na "
                                         "Nota de Entrada ",
                                         {mrOk}, mrOk);
                k.c.agente.expectMessage(ui::mtWarning,
                                         "Não é possível alterar a \"Data de Emissão\", pois existe Boletim de Ocorrencia vinculado na "
                                         "Nota de Entrada ",
                                         {mrOk}, mrOk);
            }
            // Only visits the field without typing. The lock is decided on that visit, so the
            // read-only state below has to be read after it and not straight after the opening.
            passa(f, "DBDateEdit1");
            passa(f, "DBDateEdit2");
            EXPECT_EQ(f.DBDateEdit1->ReadOnly, imprime == 1);
            EXPECT_EQ(f.DBDateEdit2->ReadOnly, imprime == 1);
        });
        k.limpo();
    }
}

TEST(InvoicesPrimeiraGeracaoTitulos, TheRegraFinanceiraGroupAndTheCardPaidReport) {
    CenarioTitulosV1 k(1000);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // Changed in the database while the header is open. Visiting the entry date is enough to
        // make the header look at the setting again, so the same opening can show the group both
        // hidden and visible.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_NOVA_DEV_FINANCEIRA = NULL");
        EXPECT_TRUE(passa(f, "DBDateEdit1"));
        EXPECT_FALSE(f.GRB_RegraFinanceira->Visible());
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_NOVA_DEV_FINANCEIRA = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
        // A start date of 2000 lies before the invoice's entry date, so the group appears; with no
        // start date at all it stayed hidden. This value remains in the database and keeps the
        // group reachable in the second opening further down.
        EXPECT_TRUE(passa(f, "DBDateEdit1"));
        EXPECT_TRUE(f.GRB_RegraFinanceira->Visible());
        EXPECT_TRUE(f.cxDB_RegraFinanceira->Enabled()) << "no report of a card-paid order";
    });
    // A report of a card-paid order on a category that asks for reports: the next opening locks the rule.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (3, 'CARTAO', 'CT')");
    k.s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (88, 3)");
    k.s().execute(
        "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO)"
        " VALUES (42, 1, 88)");
    // A second opening from the same list. The report now leads to order 88, whose charge kind is
    // of type 'CT', so the group is still shown but its choice is disabled.
    k.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(ui::user::reachable(f.GRB_RegraFinanceira));
        EXPECT_FALSE(f.cxDB_RegraFinanceira->Enabled());
    });
    k.limpo();
}

// Tests the database routine alone; no form is opened. Order 601 belongs to process 15, which has
// two requests, and order 602 belongs to process 16, which has none.
TEST(InvoicesPrimeiraGeracaoTitulos, ThePurchaseRequestsCommitmentComesBeforeTheOrdersOwn) {
    CenarioTitulosV1 k;
    for (const char* sql : {
             "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_EMPENHO)"
             " VALUES (601, 2026, 2026, 15, 3101), (602, 2026, 2026, 16, 3102)",
             "INSERT INTO KORVA_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_EMPENHO)"
             " VALUES (2, 2026, 15, 4202), (1, 2026, 15, NULL)",
         })
        k.s().execute(sql);
    // The year is fixed at 2026 in the call, matching the orders above. The argument is the
    // order's key and not a process number.
    const auto empenho = [&](double ordem) {
        return k.s().scalar("SELECT KORVA_MAT.F_EMPENHO_SOLICITACAO(:O, 2026) FROM DUAL", {{"O", ordem}});
    };
    // Two requests share process 15, and the one with the lower key has no commitment. The answer
    // 4202 shows that an empty request does not hide the filled one, and that either goes before
    // the order's own 3101.
    EXPECT_EQ(empenho(601).asInt(), 4202);
    EXPECT_EQ(empenho(602).asInt(), 3102);
    // No order has the number 699. The routine answers null instead of raising an error, so a
    // caller has to be ready for a missing commitment.
    EXPECT_TRUE(empenho(699).isNull());
}

namespace {

// Orders of supplier 102 (the invoice's): OC-1 of goods, OC-2 of services only, OC-3 issued after the invoice.
void ordensDoFornecedor(CenarioTitulosV1& k) {
    // The look-up offers the items of materials filed under a group.
    k.s().execute("INSERT INTO KORVA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (96, 1, 'FIXACAO')");
    // The material type is what makes an order one of goods ('P') or of services ('S'). Order OC-2
    // contains only the second material, which sends its value into the invoice's services.
    k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, TIPO_MATERIAL, CODIGO_FAMILIA, CODIGO_GRUPO)"
                  " VALUES (9601, 'PARAFUSO', 'P', 96, 1), (9602, 'MANUTENCAO', 'S', 96, 1)");
    // The 97xx numbers are the keys, and OC-1 to OC-3 are what the clerk types. OC-2 alone carries
    // a discount (5) and an expense (7), so those two figures can be traced to it. The issue dates
    // of 2000 and 2100 lie far on either side of the invoice's date.
    k.s().execute(
        "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_FORNECEDOR, CODIGO_EMPRESA,"
        " ENVIADA, APROVADO, VALOR_DESCONTOS, VALOR_ACRESCIMOS, IPI, VALOR_TOTAL, DATA_EMISSAO) VALUES"
        " (9701, 2026, 'OC-1', 102, 1, 1, 'S', 0, 0, 0, 100, TO_DATE('2000-01-01', 'YYYY-MM-DD')),"
        " (9702, 2026, 'OC-2', 102, 1, 1, 'S', 5, 7, 0, 80, TO_DATE('2000-01-01', 'YYYY-MM-DD')),"
        " (9703, 2026, 'OC-3', 102, 1, 1, 'S', 0, 0, 0, 10, TO_DATE('2100-01-01', 'YYYY-MM-DD'))");
    // Nothing has been received yet, so each order counts as open with its full quantity. Item
    // values agree with the order totals, as in 2 x 50 = 100 for OC-1. If they did not, the
    // look-up's pending value and the order's total would differ.
    k.s().execute(
        "INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_MATERIAL, APROVADO, ID_ITEM_COMPRA,"
        " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (9701, 2026, 9601, 1, 1, 2, 0, 50, 100),"
        " (9702, 2026, 9602, 1, 2, 1, 0, 80, 80), (9703, 2026, 9601, 1, 3, 1, 0, 10, 10)");
}

// Counts stored links, not rows in the grid, so a row that was posted but not applied does not
// count. The tests call it both during the turn and after the header has closed.
long long ordensDaNota(CenarioTitulosV1& k) {
    return k.conta("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
}

}  // namespace

// The setting that allows one order per invoice is enforced in two places: when the order is about
// to be added, from the button or the grid's menu, and again when a row is posted. The same
// message is expected for both.
TEST(InvoicesPrimeiraGeracaoTitulos, AnOrderTypedWithBlanksIsLinkedAndASecondOneIsRefusedWhenOnlyOneIsAllowed) {
    CenarioTitulosV1 k;
    ordensDoFornecedor(k);
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA_PARAMETROS SET PERMITE_VARIAS_ORDENS_COMPRA = 0 WHERE CODIGO_EMPRESA = 1");
    // An UPDATE that matches no row raises no error, and the setting would then silently stay as
    // it was. This check makes sure that the line above changed a row.
    ASSERT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = 1"), 1);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_NE(f.F_Nota_Entrada_Detalhe_Ordem, nullptr);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& d) {
            // The blanks around the number are dropped before the search; the key stored at the
            // end, 9701, shows that the padded text found OC-1.
            EXPECT_TRUE(escreve(d, "DBEdit1", "  OC-1 "));
            // Items are not generated here, so the dialog saves the row through its close question.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrYes);
            ui::user::press(d, "B_Grava");
        });
        ui::user::tab(f, "TabSheetDados");
        ui::user::press(f, "b_add_ordem");
        EXPECT_EQ(f.Q_Ordem_Compra_Entregue.RecordCount(), 1);
        // The button refuses a second order, reached the same through the orders grid's menu (Ins).
        k.c.agente.expectMessage(ui::mtError,
                                 "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens "
                                 "de Compra para a mesma nota fiscal. Por favor verifique.",
                                 {mrOk}, mrOk);
        ui::user::popup(f, "DBGrid1");
        // The key goes through the grid's popup menu to the same action as the button. The empty
        // list of pending expectations below proves that the refusal was shown at once and no
        // dialog was opened.
        ui::user::key(f, "Ins");
        EXPECT_TRUE(k.c.agente.pending().empty());
        EXPECT_EQ(f.Q_Ordem_Compra_Entregue.RecordCount(), 1);
        // So does the row's post, behind the button and the menu that refuse first (no clerk gets there).
        f.Q_Ordem_Compra_Entregue.Insert();
        f.Q_Ordem_Compra_Entregue.FieldByName("NUMERO_ORDEM").SetAsString("OC-2");
        k.c.agente.expectMessage(ui::mtError,
                                 "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens "
                                 "de Compra para a mesma nota fiscal. Por favor verifique.",
                                 {mrOk}, mrOk);
        EXPECT_THROW(f.Q_Ordem_Compra_Entregue.Post(), ui::EAbort);
        // The aborted post leaves the row in insert state. Cancelling it removes OC-2 before the
        // header closes, so that exactly one link remains.
        f.Q_Ordem_Compra_Entregue.Cancel();
    });
    EXPECT_EQ(ordensDaNota(k), 1);
    // The link stores the order's key and not the number the clerk typed, so OC-1 is found here as
    // 9701.
    EXPECT_EQ(k.conta("SELECT NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 9701);
    k.limpo();
}

// Two checks of the order row: that the order exists for the invoice's supplier, and that it was
// issued no later than the invoice when the category asks for that. The first part goes through
// the dialog as a clerk would, the second posts rows directly.
TEST(InvoicesPrimeiraGeracaoTitulos, TheOrderRowChecksItsSupplierAndItsIssueDate) {
    CenarioTitulosV1 k;
    ordensDoFornecedor(k);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDAR_EMISSAO_ORDEM_COMPRA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // A paper invoice, so that the issue date set here contradicts no access key.
    k.s().execute(
        "UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_EMISSAO = TO_DATE('2026-01-10', 'YYYY-MM-DD'), CHAVE_ACESSO_NFE = NULL,"
        " ID_MODELO_DOCUMENTO_EFD = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& q = f.Q_Ordem_Compra_Entregue;
        // The clerk picks an order of the supplier issued after the invoice: its save refuses it.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& d) {
            // OC-3 is issued on 01/01/2100 and the invoice on 10/01/2026. The number itself is
            // accepted, since the order belongs to the supplier; the dates are compared only when
            // the row is saved.
            ui::user::type(d, "DBEdit1", "OC-3");
            ui::user::key(d, "Enter");
            // From here the expectations follow the screens in order: the question answered with
            // Yes, the date error, the dialog shown again with the refused row and, inside it, the
            // question answered with No. They must all be queued before the save button below
            // starts the chain.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrYes);
            k.c.agente.expectMessage(ui::mtError, "A emissão da ordem compra (01/01/2100) não pode ser maior que a emissão da nota (10/01/2026) !",
                                     {mrOk}, mrOk);
            // The refused row comes back in the dialog; the clerk leaves it unsaved.
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& de) {
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(de, "B_Sair");
            });
            ui::user::press(d, "B_Grava");
        });
        ui::user::tab(f, "TabSheetDados");
        ui::user::press(f, "b_add_ordem");
        EXPECT_EQ(ordensDaNota(k), 0);
        // The row's own checks behind the dialog, whose look-up finds only open orders of the supplier's
        // group: no clerk gets another supplier's order or an empty number to the save, so rows are posted here.
        const auto posta = [&](const std::string& numero) {
            // Posts one row for a number and tells whether it was taken. A refused row is
            // cancelled at once, so each call starts from a clean list and a refusal leaves
            // nothing for the next one to trip over.
            q.Insert();
            q.FieldByName("NUMERO_ORDEM").SetAsString(numero);
            try {
                q.Post();
            } catch (const ui::EAbort&) {
                q.Cancel();
                return false;
            }
            return true;
        };
        k.c.agente.expectMessage(ui::mtError, "Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !", {mrOk}, mrOk);
        EXPECT_FALSE(posta("OC-99"));
        // One message is queued for OC-99 and none for the blanks. If the blank number brought a
        // message too, the agent would report it.
        EXPECT_FALSE(posta("   "));  // an empty number aborts without a message
        // Issued in 2000, before the invoice, and from the same supplier, so it passes both
        // checks. It accounts for the single link counted after the header closes.
        EXPECT_TRUE(posta("OC-1"));
    });
    EXPECT_EQ(ordensDaNota(k), 1);
    k.limpo();
}

// Runs the same dialog with item generation on and off. The checks on the number are the same in
// both rounds. The differences are who saves the row, whether items are made and whether the
// order's totals reach the invoice.
TEST(InvoicesPrimeiraGeracaoTitulos, ThePickingDialogChecksTheNumberAndGeneratesItemsOnlyWhenAskedTo) {
    for (int gerar : {1, 0}) {
        SCOPED_TRACE(gerar);
        CenarioTitulosV1 k;
        ordensDoFornecedor(k);
        int chamadas = 0;
        const db::Routine* antiga = db::Routines::global().find("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA");
        ASSERT_NE(antiga, nullptr);
        // A copy is needed because registering a procedure under the same name replaces the entry
        // that `antiga` points to. The wrapper calls the copy's body, so the real generation still
        // happens while it is counted.
        const db::Routine copia = *antiga;
        // Puts a counting wrapper in the global table of routines. The lambda refers to local
        // variables of this round, so the original has to be put back before the round ends, as is
        // done after the header closes.
        db::Routines::global().addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA", copia.params,
                                            [&](db::Session& s, std::vector<db::Value>& a) {
                                                ++chamadas;
                                                return copia.body(s, a);
                                            });
        // With generation, the invoice already holds an item of its own, whose taxes were saved: the
        // order's expenses are shared onto the items.
        if (gerar == 1)
            k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                          " QUANTIDADE_UND, QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, TRIBUTACAO_ALTERADA_MANUAL)"
                          " VALUES (9801, 1, 9601, 1, 1, 100, 100, 0)");
        // Set before the header opens. In the round with 1 the dialog's save also generates the
        // items; in the round with 0 the row is saved only through the question asked on closing.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = :G", {{"G", gerar}});
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            ASSERT_TRUE(f.TabSheetItens->TabVisible);
            if (gerar == 1)
                k.c.agente.expectMessage(ui::mtConfirmation, "Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?",
                                         {ui::mrYes, ui::mrNo}, ui::mrYes);
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& d) {
                auto& dialogo = static_cast<invoices::TF_Nota_Entrada_Detalhe_Ordem&>(d);
                k.c.agente.expectMessage(ui::mtInformation, "Ordem de Compra inválida!", {mrOk}, mrOk);
                ui::user::press(d, "B_Grava");
                EXPECT_TRUE(d.Visible());
                // The number is the dialog's one edit: Enter takes it.
                ui::user::type(d, "DBEdit1", "OC-77");
                k.c.agente.expectMessage(ui::mtWarning, "Ordem de Compra não cadastrada ou já baixada!", {mrOk}, mrOk);
                ui::user::key(d, "Enter");
                // An unknown number is cleared from the row after the warning, so it cannot be
                // saved by pressing on. The dialog stays open for the next attempt.
                EXPECT_TRUE(f.Q_Ordem_Compra_Entregue.FieldByName("NUMERO_ORDEM").IsNull());
                ui::user::type(d, "DBEdit1", "OC-2");
                ui::user::key(d, "Enter");
                // The order's total, formatted with a decimal comma. The order was found by its
                // typed number alone, without the look-up.
                EXPECT_EQ(dialogo.Edit4->Caption(), "80,00");
                EXPECT_EQ(dialogo.Edit2->Caption(), "") << "an order of no purchase process shows none";
                // Without generation the dialog saves nothing itself: its close asks.
                if (gerar == 0)
                    k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrYes);
                ui::user::press(d, "B_Grava");
            });
            ui::user::tab(f, "TabSheetDados");
            ui::user::press(f, "b_add_ordem");
            if (gerar == 1) {
                // A service-only order: the discount and expenses come even beside no goods, and the
                // invoice's total follows its services.
                EXPECT_DOUBLE_EQ(f.RegistroNota().FieldByName("VALOR_SERVICO").AsFloat(), 80);
                // The 7 is the order's added amount, which arrives as the invoice's expenses. It
                // comes across although the order contains no goods to carry it.
                EXPECT_DOUBLE_EQ(f.RegistroNota().FieldByName("DESPESAS_ACESSORIAS").AsFloat(), 7);
                const auto valor = [&](const char* c) { return f.RegistroNota().FieldByName(c).AsFloat(); };
                // Recomputes the total from its parts as they now stand. The comparison does not
                // depend on what the products come to, only on the total having been updated after
                // the last of its parts changed.
                EXPECT_DOUBLE_EQ(valor("VALOR_TOTAL"), valor("TOTAL_PRODUTOS") - valor("DESCONTOS") + valor("FRETE") +
                                                           valor("DESPESAS_ACESSORIAS") + valor("VALOR_IPI") +
                                                           valor("SUBSTITUICAO_ICMS") + valor("VALOR_SERVICO"));
                // 87 is the service of 80 plus the expense of 7. It guards against the sum above
                // holding merely because the order's parts never arrived.
                EXPECT_GE(valor("VALOR_TOTAL"), 87);
                // The expense is spread over the invoice's items, and the shares must add up to
                // exactly 7 again. A rounding difference left on one item would show here.
                EXPECT_DOUBLE_EQ(k.s().scalar("SELECT SUM(DESPESAS_ACESSORIAS) FROM KORVA_MAT.ITEM_ENTRADA"
                                              " WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(),
                                 7);
            }
        });
        // Restores the routine for the following round and for later tests. The wrapper left in
        // place would refer to variables that no longer exist.
        db::Routines::global().addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA", copia.params, copia.body);
        // One call with generation on and none with it off: the generation is neither skipped nor
        // run twice, for instance once by the dialog and once more by the header.
        EXPECT_EQ(chamadas, gerar);
        EXPECT_EQ(ordensDaNota(k), 1);
        k.limpo();
    }
}

// "Novo" stores the order on screen and, in this generation, generates its items whatever the
// configuration says, brings the order totals into the header and starts the next order.
TEST(InvoicesPrimeiraGeracaoTitulos, NovoInThePickingDialogGeneratesTheSavedOrdersItemsEvenWithGenerationOff) {
    CenarioTitulosV1 k;
    ordensDoFornecedor(k);
    k.s().execute("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (91, 'REAL')");
    // Only OC-1 gets a price index. The look-up row for it must then show the name 'REAL', which
    // is checked before the order is chosen.
    k.s().execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET CODIGO_INDICE = 91 WHERE NUMERO_ORDEM_COMPRA = 9701");
    auto* busca = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
    // The order dialog reaches the look-up through this global pointer, so the form has to be
    // installed before the search button is pressed. The test owns the form and removes it again
    // at the end.
    shell::forms::F_PesquisaGlobal = busca;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 0");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& d) {
            // The order is picked in the look-up, which names its price index.
            k.c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& p) {
                auto& pesquisa = static_cast<shell::forms::TF_PesquisaGlobal&>(p);
                // One row per open order of the supplier, its pending value over its items left to deliver.
                std::vector<std::string> documentos;
                for (pesquisa.Query.First(); !pesquisa.Query.Eof(); pesquisa.Query.Next())
                    documentos.push_back(pesquisa.Query.FieldByName("Documento").AsString());
                // Sorted because the test is about which orders are offered and not about their
                // order on the screen.
                std::sort(documentos.begin(), documentos.end());
                EXPECT_EQ(documentos, (std::vector<std::string>{"OC-1", "OC-2", "OC-3"}));
                ASSERT_TRUE(pesquisa.Query.Locate("Documento", data::Variant("OC-1")));
                EXPECT_EQ(pesquisa.Query.FieldByName("Índice").AsString(), "REAL");
                ui::user::press(p, "B_OK");
            });
            ui::user::press(d, "b_pesquisa");
            EXPECT_EQ(static_cast<invoices::TF_Nota_Entrada_Detalhe_Ordem&>(d).Edit4->Caption(), "100,00");
            // Stores OC-1 and generates its items although the setting is 0, then opens an empty
            // row for the next order while the dialog stays up.
            ui::user::press(d, "B_Novo");
            EXPECT_EQ(f.Q_Ordem_Compra_Entregue.State(), data::DataSetState::Insert) << "the next order is started";
            EXPECT_TRUE(f.Q_Ordem_Compra_Entregue.FieldByName("NUMERO_ORDEM").IsNull());
            // The empty row started by the new-order button still counts as a change, so leaving
            // asks. Answering No discards that row and keeps OC-1, which is already stored.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetDados");
        ui::user::press(f, "b_add_ordem");
        // The scenario started with products of 1000. The 100 is the order's 2 x 50, so the
        // header's figure was replaced by the order's goods and not added to.
        EXPECT_DOUBLE_EQ(f.RegistroNota().FieldByName("TOTAL_PRODUTOS").AsFloat(), 100);
    });
    EXPECT_EQ(ordensDaNota(k), 1);
    EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND CODIGO_MATERIAL = 9601"), 1);
    // The global pointer is cleared before the form is freed, so nothing can reach a form that no
    // longer exists.
    shell::forms::F_PesquisaGlobal = nullptr;
    busca->Free();
    k.limpo();
}

// One category turns on both the contract and the commission parts of the data tab, so a single
// opening covers the instalment look-up, the due date rule, the clearing of a foreign commission
// closing and the clearing of the contract.
TEST(InvoicesPrimeiraGeracaoTitulos, TheContractInstalmentAndTheCommissionClosingOfTheInvoice) {
    CenarioTitulosV1 k;
    k.s().execute("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_FORNECEDOR) VALUES (31, 'Aluguel', 102)");
    // Both instalments belong to contract 31 and to no invoice. Their values differ, 70 and 80, so
    // the value shown on the header tells which of the two was picked.
    const double p1 = k.titulo({{"SEQUENCIAL_NOTA_ENTRADA", db::Value()}, {"ID_CONTRATO", 31}, {"NUMERO_TITULO", "C-1"},
                                {"VALOR", 70}, {"ORIGEM", "T"}});
    const double p2 = k.titulo({{"SEQUENCIAL_NOTA_ENTRADA", db::Value()}, {"ID_CONTRATO", 31}, {"NUMERO_TITULO", "C-2"},
                                {"VALOR", 80}, {"ORIGEM", "T"}});
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_FECHAMENTO_COMISSAO = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    k.s().execute("INSERT INTO KORVA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME_FANTASIA, ID_ENTIDADE) VALUES (61, 'OUTRO', 3)");  // supplier 103's entity
    // Closing 71 belongs to representative 61, whose entity is that of another supplier. It is a
    // valid closing in itself, so only the comparison with the invoice's supplier can reject it.
    k.s().execute(
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, CODIGO_REPRESENTANTE, VALOR, DATA_CRIACAO,"
        " ID_HISTORICO_CALCULO_COMISSAO) VALUES (71, 61, 10, TO_DATE('2020-01-01', 'YYYY-MM-DD'), 1)");
    // A contract-expense category that also closes sales commissions: both panels are on the data tab.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CONTRATO_DESPESA = 1, VALIDA_COMISSAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& r = k.r();
        // A typed instalment number stores that instalment's key.
        EXPECT_TRUE(escreve(f, "edtContrato", "31"));
        EXPECT_TRUE(escreve(f, "edtParcela", "C-1"));
        EXPECT_DOUBLE_EQ(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), p1);
        // Typing another number replaces the whole choice: both the stored key and the value move
        // from the first instalment to the second. A header that kept the old key beside the new
        // value would fail here.
        EXPECT_TRUE(escreve(f, "edtParcela", "C-2"));
        EXPECT_DOUBLE_EQ(r.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), p2);
        EXPECT_DOUBLE_EQ(r.FieldByName("VALOR_TITULO").AsFloat(), 80);
        // The due date against the entry date, on a contract-expense invoice.
        const double entrada = std::floor(r.FieldByName("DATA_ENTRADA").AsDateTime().serial);
        const auto dia = [](double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{serial}); };
        // The same day is allowed; only a due date before the entry date is refused. The pair of
        // this line and the refused day before it marks the exact limit.
        EXPECT_TRUE(escreve(f, "edtDataVencimento", dia(entrada)));
        EXPECT_DOUBLE_EQ(r.FieldByName("VENCIMENTO_PARCELA").AsDateTime().serial, entrada);
        k.c.agente.expectMessage(ui::mtError,
                                 "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do "
                                 "contrato!",
                                 {mrOk}, mrOk);
        EXPECT_FALSE(escreve(f, "edtDataVencimento", dia(entrada - 1))) << "the refused date keeps the focus";
        EXPECT_TRUE(escreve(f, "edtDataVencimento", dia(entrada)));
        // A closing of another representative is cleared.
        k.c.agente.expectMessage(ui::mtWarning, "Fornecedor informado na nota diferente do representante informado no fechamento da comissão!",
                                 {mrOk}, mrOk);
        // The result of the typing is not checked, because what matters is that the field ends up
        // empty after the warning. The closing must not stay on the invoice.
        escreve(f, "DBContaCorrente", "71");
        EXPECT_TRUE(r.FieldByName("ID_CONTA_CORRENTE_AGENTE").IsNull());
        // The contract look-up without a supplier clears the contract's fields.
        escreve(f, "DBEdit1", "");
        ASSERT_TRUE(r.FieldByName("CODIGO_FORNECEDOR").IsNull());
        k.c.agente.expectMessage(ui::mtWarning, "É necessário informar o fornecedor!", {mrOk}, mrOk);
        clica(f, "btnContrato");
        // The five fields describe one contract choice and are cleared together. Any one of them
        // left filled would show part of a contract the invoice no longer has.
        for (const char* c : {"ID_CONTRATO", "NUMERO_TITULO", "VENCIMENTO_PARCELA", "VALOR_TITULO", "DESCRICAO_CONTRATO"})
            EXPECT_TRUE(r.FieldByName(c).IsNull()) << c;
    });
    k.limpo();
}

// Once the distribution has started, titles may not be touched until it covers the invoice: 400 of
// 1000 locks the three buttons, 1000 of 1000 frees them. The same opening goes on to the two
// refusals of a further row.
TEST(InvoicesPrimeiraGeracaoTitulos, TheDistributionLocksThePayablesUntilTheWholeValueIsDistributed) {
    CenarioTitulosV1 k(1000);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    k.s().execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM) VALUES (901, 1, 400, 'M')");
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO) VALUES ('KORVA', 1, 1)");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // All three are locked, not only the add button. Here the invoice has no title yet, so the
        // add button is the one whose unlocking is checked later.
        for (ui::Control* b : {f.b_add_titulo, f.b_modifica_titulo, f.b_exclui_titulo}) EXPECT_FALSE(b->Enabled()) << b->Name();
        // The clerk changes the row to the whole value.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit4", "1000");
            ui::user::press(d, "B_Grava");
        });
        ui::user::pick(f, "DBGrid8", 1);
        ui::user::press(f, "b_ModificaCusto");
        // The lock is lifted as soon as the dialog has saved the row, without reopening the
        // header.
        EXPECT_TRUE(f.b_add_titulo->Enabled());
        // Fully distributed: nothing more to add.
        k.c.agente.expectMessage(ui::mtWarning, "Não há mais Saldo a ser Distribuído!!!", {mrOk}, mrOk);
        clica(f, "b_AdicionaCusto");
        // An entry before the cost system's start date.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2100-01-01', 'YYYY-MM-DD')");
        // There is still nothing left to distribute, yet the message is about the date. The start
        // date is therefore checked before the remaining balance.
        k.c.agente.expectMessage(ui::mtWarning, "Data de Entrada menor que a Data do Sistema de Custo!!!", {mrOk}, mrOk);
        clica(f, "b_AdicionaCusto");
    });
    EXPECT_DOUBLE_EQ(k.s().scalar("SELECT VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = 901").asDouble(), 1000);
    k.limpo();
}

namespace {

// The 1-based row of the grid over `q` that shows the row whose `campo` holds `valor`.
int linhaDe(data::Query& q, const char* campo, double valor) {
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        ++linha;
        // Stops at the first match and leaves the query standing on it. The comparison is exact,
        // which suits whole-number keys but not computed amounts.
        if (q.FieldByName(campo).AsFloat() == valor) return linha;
    }
    // Records the failure but goes on with row 1 so that the caller can finish. Whatever fails
    // after this message is a consequence of it.
    ADD_FAILURE() << campo << " " << valor << " is not listed";
    return 1;
}

// The clerk goes to the grid's tab and clicks the row whose `campo` holds `valor`.
void escolheLinha(TF_Nota_Entrada_Detalhe& f, const char* grade, data::Query& q, const char* campo, double valor) {
    teste_digitacao::vaiPara(f, grade);
    // The row number is worked out at the moment of the click, so the caller does not have to know
    // how the grid is sorted.
    ui::user::pick(f, grade, linhaDe(q, campo, valor));
    EXPECT_DOUBLE_EQ(q.FieldByName(campo).AsFloat(), valor);
}

}  // namespace

// Shows the order of the checks on a distribution row. Origin comes first, then the user's right,
// and for deleting also the approval of the title on which the payables grid stands.
TEST(InvoicesPrimeiraGeracaoTitulos, DistributionRowsFromTheItemsAndWithoutRightsStayAsTheyAre) {
    CenarioTitulosV1 k(1000);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    k.s().execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM) VALUES"
        " (901, 1, 400, 'A'), (902, 1, 100, 'M')");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        escolheLinha(f, "DBGrid8", f.Q_DistribuicaoCusto, "ID_NOTA_ENTRADA_CUSTO", 901);
        // The user has no right to change the distribution here, yet the message speaks of the
        // row's origin ('A'). Row 902, entered by hand, is the one that gets as far as the check
        // of the user's right.
        k.c.agente.expectMessage(ui::mtInformation,
                                 "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
                                 "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!",
                                 {mrOk}, mrOk);
        clica(f, "b_ModificaCusto");
        EXPECT_FALSE(f.b_exclui_custo->Enabled()) << "a row of the items is not deleted by hand";
        escolheLinha(f, "DBGrid8", f.Q_DistribuicaoCusto, "ID_NOTA_ENTRADA_CUSTO", 902);
        k.c.agente.expectMessage(ui::mtInformation, "Usuário não possui permissão para alterar a Distribuição Financeira !", {mrOk}, mrOk);
        clica(f, "b_ModificaCusto");
    });
    // With the right to delete, titles approved before payment and one of them approved: the header opened again.
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO) VALUES ('KORVA', 1, 0)");
    // The approval of titles matters only with this setting on. Together with the new right to
    // delete, it makes the approval the one remaining obstacle.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
    const double aprovado = k.titulo({{"SITUACAO_APROVACAO", "A"}});
    const double livre = k.titulo();
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        escolheLinha(f, "DBGrid8", f.Q_DistribuicaoCusto, "ID_NOTA_ENTRADA_CUSTO", 902);
        // With the right to delete, the approved title the payables list stands on still blocks the delete.
        escolheLinha(f, "DBGrid2", f.Q_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", aprovado);
        // The refusal depends on the selected title and not on the distribution row: with the same
        // row 902 and the other title selected, the header merely asks.
        k.c.agente.expectMessage(ui::mtInformation,
                                 "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !",
                                 {mrOk}, mrOk);
        clica(f, "b_ExcluiCusto");
        // On a title that is not approved the delete only asks, whatever the other titles of the invoice.
        escolheLinha(f, "DBGrid2", f.Q_Titulo_Pagar, "SEQUENCIAL_TITULO_PAGAR", livre);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        clica(f, "b_ExcluiCusto");
    });
    // Both rows survive the whole test, the last time because the question is answered with No.
    EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 2);
    k.limpo();
}

// The line dialog's own edits refuse a revenue commitment and an account with children as they are
// typed; a stored row the clerk changes is checked again when it is saved: row 901 names a commitment
// of a revenue group, row 902 an account that has a child account.
TEST(InvoicesPrimeiraGeracaoTitulos, ADistributionRowNeedsAnExpenseGroupAndALastLevelAccount) {
    CenarioTitulosV1 k(1000);
    // Each stored row breaks one rule only. Row 901 has a commitment of a revenue group with the
    // last-level account 4100. Row 902 has an expense commitment with account 4000, the parent of
    // 4100. Each message can thus be traced to its own check.
    for (const char* sql : {
             "INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'DESPESAS', 'D'), (2, 'RECEITAS', 'R')",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO) VALUES"
             " (3101, 'MANUTENCAO', 1, 1, 1), (3102, 'VENDAS', 1, 1, 2)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CONTA_PAI, DESCRICAO, ATIVA) VALUES"
             " (1, 1, 4000, NULL, 'DESPESAS', 1), (2, 1, 4100, 4000, 'MANUTENCAO', 1)",
             "INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO) VALUES ('KORVA', 1, 1)",
             "UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')",
             "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,"
             " CODIGO_CONTA_CONTABIL, VALOR, ORIGEM) VALUES (901, 1, 3102, 2, 100, 'M'), (902, 1, 3101, 1, 100, 'M')",
         })
        k.s().execute(sql);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // Row 901: the commitment's group is refused at the save, and nothing is stored.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo", [&](ui::Form& d) {
            // The new value is legitimate; the save is refused because of the commitment stored
            // earlier. The old value of 100 must remain, as the final query confirms.
            ui::user::type(d, "DBEdit4", "150");
            k.c.agente.expectMessage(ui::mtError,
                                     "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(d.Visible()) << "the row stays in the dialog";
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::pick(f, "DBGrid8", 1);
        ui::user::press(f, "b_ModificaCusto");
        // Row 902: the account with a child is refused and the focus goes to it; the clerk types the
        // last-level one there and saves.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo", [&](ui::Form& d) {
            // The dialog is reached through the type that offers its account edit, so that the
            // focus can be compared with that very control.
            auto& linha = dynamic_cast<invoices::LinhaCustoNota&>(d);
            k.c.agente.expectMessage(ui::mtError, "Conta Contábil não é do último nível !", {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            ASSERT_TRUE(d.Visible()) << "the row stays in the dialog";
            EXPECT_EQ(d.ActiveControl(), linha.DBEdit3);
            // The clerk types the account number 4100, but the row stores the account's key, which
            // is 2. The final check reads the key.
            ui::user::type(d, "DBEdit3", "4100");
            ui::user::press(d, "B_Grava");
        });
        ui::user::pick(f, "DBGrid8", 2);
        ui::user::press(f, "b_ModificaCusto");
    });
    const db::ResultSet linhas = k.s().query(
        "SELECT ID_NOTA_ENTRADA_CUSTO, CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL, VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY ID_NOTA_ENTRADA_CUSTO");
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][1].asInt(), 3102);
    EXPECT_EQ(linhas.rows[0][3].asDouble(), 100) << "the refused row is stored as it was";
    EXPECT_EQ(linhas.rows[1][2].asInt(), 2) << "the corrected row stores the last-level account";
    k.limpo();
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// The share already given is 600 of 1000. A new row proposes the remaining 400, and 400.5 makes
// 1000.5, half a unit too much, so the save is refused and only the earlier row stays.
TEST(InvoicesPrimeiraGeracaoTitulos, RelatedDocumentSharesNeverExceedTheInvoiceTotal) {
    CenarioTitulosV1 k(1000);
    // Related incoming invoices shared by hand, 600 of the 1000 already.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NE', RATEIO_MANUAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA, TIPO,"
        " VALOR_RATEIO) VALUES (8601, 1, 3, 'E', 600)");
    // Reads the number and supplier document of invoice 2 from the test data instead of writing
    // them here. The existing share points at invoice 3, so the new row cannot be mistaken for a
    // repetition. at(0) throws if the invoice is missing.
    const auto outra = k.s().query("SELECT TO_CHAR(N.NOTA_ENTRADA), F.CGC FROM KORVA_MAT.NOTA_ENTRADA N"
                                   " JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 2")
                           .rows.at(0);
    k.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        k.c.agente.expectForm("TF_Nota_entrada_Detalhe_Documento_Referenciados", [&](ui::Form& d) {
            // A new row proposes what is left.
            EXPECT_DOUBLE_EQ(f.q_DocumentosRelacionados.FieldByName("VALOR_RATEIO").AsFloat(), 400);
            escreve(d, "edt_fornecedor_cliente_ne", outra[1].asString());
            escreve(d, "edt_numero_nota_ne", outra[0].asString());
            escreve(d, "DBEditValorRateio", "400,5");
            // The two amounts are formatted differently: the sum appears with a decimal point and
            // no grouping, the invoice's total as its field displays it. The expected text follows
            // both forms.
            k.c.agente.expectMessage(ui::mtError,
                                     "Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 1000.5 ultrapassou o valor da nota "
                                     "Fiscal R$ " + k.r().FieldByName("VALOR_TOTAL").DisplayText() + "! Por Favor Verifique!",
                                     {mrOk}, mrOk);
            ui::user::press(d, "B_Grava");
            // Ends the callback if the save closed the dialog, because the exit button could then
            // no longer be pressed. The final count would still show the extra row.
            if (!d.Visible()) return;
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        clica(f, "b_addDocumentosRelacionados");
    });
    EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1);
    k.limpo();
}

namespace {

// The global look-up dialogs for one test: installed as the global instances and freed afterwards.
struct Pesquisas {
    // Creates both look-ups and publishes them in the globals through which the screens open them.
    // Declare it after the scenario, so that it is taken down first, while the session is still
    // there.
    Pesquisas()
        : p1(ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr)), p5(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) {
        shell::forms::F_PesquisaGlobal = p1;
        shell::forms::F_PesquisaGlobal5 = p5;
    }
    // Clears both globals before freeing the forms, so no pointer to a freed form remains for a
    // later test.
    ~Pesquisas() {
        shell::forms::F_PesquisaGlobal = nullptr;
        shell::forms::F_PesquisaGlobal5 = nullptr;
        p1->Free();
        p5->Free();
    }
    shell::forms::TF_PesquisaGlobal* p1;
    shell::forms::TF_PesquisaGlobal5* p5;
};

// The first value of each row the look-up offers.
std::vector<double> oferecidos(data::Query& q) {
    // Keeps the order in which the rows are offered, so callers can check sorting as well as
    // content. It leaves the query at its end; whoever wants to pick a row has to locate it again.
    std::vector<double> v;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.Fields(0).AsFloat());
    return v;
}

// The user picks, in the word-search look-up, the row whose first column holds `valor` (or cancels
// when it is 0), after the offered rows were noted.
void escolhe5(CenarioTitulosV1& k, double valor, std::vector<double>* lista = nullptr) {
    // Only queues the choice. The rows are noted when the look-up really opens, during the click
    // that follows, so the vector behind `lista` has to live until then and must not be read
    // before that click.
    k.c.agente.expectForm("TF_PesquisaGlobal5", [valor, lista](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
        if (lista) *lista = oferecidos(p.Query);
        // Zero is reserved for cancelling, so a row whose first column is 0 could not be picked
        // with this helper.
        if (valor == 0) {
            ui::user::press(d, "B_Cancela");
            return;
        }
        // Looks the value up by the name of the first column, whatever that column is. For cattle
        // orders it is the order's key, for fuel orders the order's code.
        ASSERT_TRUE(p.Query.Locate(p.Query.Fields(0).FieldName(), data::Variant(valor)));
        ui::user::press(d, "B_OK");
    });
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoTitulos, CattleOrdersAreLinkedAtOnceEvenWhenTheCategoryRequiresOneAndUnlinkedOnYes) {
    // The category demands a cattle order, yet the first one can only be linked to an invoice that
    // has none. The test goes through that start, then through a cancelled choice and a removal
    // answered first with No and then with Yes.
    CenarioTitulosV1 k;
    Pesquisas pesquisas;
    for (const char* sql : {
             "INSERT INTO KORVA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE) VALUES (81, 'FAZENDA BOA VISTA', 2)",
             "INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
             " VALUES (8801, 81, SYSDATE - 2, 15000)",
             "INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
             " VALUES (8802, 81, SYSDATE - 1, 9000)",
             "INSERT INTO KORVA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
             " VALUES (8803, 81, SYSDATE, NULL)",  // no value: never offered
         })
        k.s().execute(sql);
    // Reads the link table directly. Checking it while the header is still open shows that a link
    // is stored by the click itself and does not wait for the header to be saved.
    const auto links = [&] {
        return k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    };
    // The category asks for a cattle order: the save before the first one is linked does not.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_COMPRA_ANIMAIS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The payables tab is left alone: showing it saves the header, which the category refuses without an order.
    k.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
        std::vector<double> lista;
        escolhe5(k, 8801, &lista);
        clica(f, "btnAdicionaOc");
        EXPECT_EQ(lista, (std::vector<double>{8802, 8801})) << "newest first, only orders with a value";
        EXPECT_EQ(links(), 1) << "stored at once, outside the header's save";
        ASSERT_EQ(f.qryOrdCompAnimais.RecordCount(), 1);
        EXPECT_EQ(f.qryOrdCompAnimais.FieldByName("PROPRIEDADE").AsString(), "FAZENDA BOA VISTA");
        EXPECT_EQ(f.qryOrdCompAnimais.FieldByName("VALOR_TOTAL").DisplayText(), "15.000,00");
        // With one order linked the save asks for none: the payables tab, which saves the header, opens.
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetCusto);
        // The one linked to this invoice is not offered again; cancelling links nothing.
        escolhe5(k, 0, &lista);
        clica(f, "btnAdicionaOc");
        // Order 8801 has left the list because this invoice already has it, and 8803 is still
        // missing for want of a value. Only 8802 can be offered.
        EXPECT_EQ(lista, (std::vector<double>{8802}));
        EXPECT_EQ(links(), 1);
        // Removing asks first; No keeps it.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrNo);
        clica(f, "btnExcluiOc");
        EXPECT_EQ(links(), 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        clica(f, "btnExcluiOc");
        EXPECT_EQ(links(), 0);
    });
    k.limpo();
}

// A fuel order has no link table: the invoice's key is written on the order's own row and erased
// when it is released. Of the three orders two must not be offered, the cancelled one and the one
// of supplier 103.
TEST(InvoicesPrimeiraGeracaoTitulos, FuelOrdersOfTheSupplierTakeTheInvoiceAndAreReleasedOnYes) {
    CenarioTitulosV1 k;
    Pesquisas pesquisas;
    for (const char* sql : {
             "INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO,"
             " CODIGO_FORNECEDOR) VALUES (8901, 77, 42, 102)",
             "INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO,"
             " CODIGO_FORNECEDOR, DATA_CANCELAMENTO) VALUES (8902, 77, 43, 102, SYSDATE)",  // cancelled
             "INSERT INTO KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO,"
             " CODIGO_FORNECEDOR) VALUES (8903, 78, 44, 103)",  // another supplier's
         })
        k.s().execute(sql);
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_ORDEM_ABASTECIMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // Reads the invoice key from the order's row. It returns the raw value and not a number,
    // because after the release the expected answer is null.
    const auto nota = [&] {
        return k.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO WHERE ID_CTE_VIAGEM_ABASTECIMENTO = 8901");
    };
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        std::vector<double> lista;
        escolhe5(k, 42, &lista);
        clica(f, "btnAdicionaOrdemAbastecimento");
        // The look-up offers the order code 42, not the row's key 8901. The order of supplier 103
        // and the cancelled one are filtered out.
        EXPECT_EQ(lista, (std::vector<double>{42}));
        EXPECT_EQ(nota().asInt(), 1);
        ASSERT_EQ(f.Q_OrdemAbastecimento.RecordCount(), 1);
        // The stored 42 is shown padded to five digits. DisplayText has to be used here, since the
        // plain value would not show the padding.
        EXPECT_EQ(f.Q_OrdemAbastecimento.FieldByName("CODIGO_ORDEM_ABASTECIMENTO").DisplayText(), "00042");
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja remover a Ordem de Abastecimento selecionada?", {ui::mrYes, ui::mrNo},
                                 ui::mrYes);
        clica(f, "btnExcluiOrdemAbastecimento");
        // The release empties the invoice key but leaves the order itself in place, so it can be
        // taken by another invoice.
        EXPECT_TRUE(nota().isNull());
        EXPECT_TRUE(f.Q_OrdemAbastecimento.IsEmpty());
    });
    k.limpo();
}

// With the unified chart of accounts the account decides the cost object: one with a cost centre
// and a single object fills it, one without a cost centre empties it, and in both cases the field
// is locked. The second scenario shows the same edit without that chart.
TEST(InvoicesPrimeiraGeracaoTitulos, TheInvoicesAccountRulesItsCostObjectAndRefusesInactiveCodes) {
    CenarioTitulosV1 k;
    for (const char* sql : {
             "UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1, UTILIZA_OBJETO_CUSTO_ENTRADA = 1",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (71, 'MANUTENCAO FABRIL', 1)",
             "INSERT INTO KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (72, 'ANTIGO', 0)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (4100, 'MANUTENCAO', 1, 1)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (4200, 'FRETES', 1, 1)",
             "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (4300, 'DESATIVADA', 0, 1)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO)"
             " VALUES (11, 1, 4100, 'MANUTENCAO', 1, 1)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO)"
             " VALUES (12, 1, 4200, 'FRETES', 1, 0)",
             "INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (11, 71)",
         })
        k.s().execute(sql);
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        data::Query& r = k.r();
        EXPECT_EQ(f.LabelEmpenho->Caption(), "Conta Contábil");
        // The cost object edit, before any account locks it: an inactive or unknown object is refused.
        for (const char* objeto : {"72", "79"}) {
            // Code 72 exists but is inactive, and 79 does not exist at all. Both get the same
            // message and keep the focus in the edit.
            k.c.agente.expectMessage(ui::mtWarning, "Objeto de Custo não esta Ativo!!", {mrOk}, mrOk);
            EXPECT_FALSE(escreve(f, "DBEdit24", objeto)) << objeto;
        }
        EXPECT_TRUE(escreve(f, "DBEdit24", "71"));
        EXPECT_EQ(r.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "MANUTENCAO FABRIL");
        // An account with a cost centre and one cost object fills it and locks it.
        EXPECT_TRUE(escreve(f, "DBEdit23", "4100"));
        EXPECT_EQ(r.FieldByName("DESCRICAO_EMPENHO").AsString(), "MANUTENCAO");
        EXPECT_DOUBLE_EQ(r.FieldByName("CODIGO_OBJETO_CUSTO").AsFloat(), 71);
        EXPECT_EQ(r.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "MANUTENCAO FABRIL");
        EXPECT_FALSE(f.b_objeto_custo->Enabled());
        EXPECT_TRUE(f.DBEdit24->ReadOnly);
        // An account without a cost centre clears it, still locked.
        EXPECT_TRUE(escreve(f, "DBEdit23", "4200"));
        // Account 4200 has no cost centre, so object 71 from the previous account has to go,
        // description included. Otherwise the invoice would keep an object that its account does
        // not use.
        EXPECT_TRUE(r.FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
        EXPECT_TRUE(r.FieldByName("DESCRICAO_OBJETO_CUSTO").IsNull());
        EXPECT_FALSE(f.b_objeto_custo->Enabled());
        // An inactive account is refused.
        k.c.agente.expectMessage(ui::mtWarning, "Conta Contábil Desativada!!", {mrOk}, mrOk);
        EXPECT_FALSE(escreve(f, "DBEdit23", "4300"));
    });
    k.limpo();
    // Without the unified chart the same code is a commitment.
    CenarioTitulosV1 e;
    e.s().execute("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_OBJETO_CUSTO_ENTRADA = 1");
    // This commitment is active but not enabled for finance. The refusal is therefore a different
    // one from that of a deactivated account.
    e.s().execute("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (4400, 'X', 1, 0)");
    e.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(f.LabelEmpenho->Caption(), "Empenho");
        e.c.agente.expectMessage(ui::mtWarning, "Empenho não ativado para Financeiro!!", {mrOk}, mrOk);
        EXPECT_FALSE(escreve(f, "DBEdit23", "4400"));
    });
    e.limpo();
}

// The table has two items, 60 and 40 percent, and gives one distribution row for each, so two
// rows. Nothing is written until the question, which names the table, is answered with Yes.
TEST(InvoicesPrimeiraGeracaoTitulos, AnApportionmentTableDistributesTheInvoiceOnlyAfterYes) {
    CenarioTitulosV1 k(1000);
    Pesquisas pesquisas;
    for (const char* sql : {
             "INSERT INTO KORVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (5, 'RATEIO FABRICA')",
             "INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
             " VALUES (5, 3101, 71, 60)",
             "INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
             " VALUES (5, 3102, 72, 40)",
         })
        k.s().execute(sql);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    // Counts the stored rows. After the answer No it must still be 0, and after Yes it must be 2
    // while the header is still open.
    const auto linhas = [&] { return k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); };
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        escolhe5(k, 5);
        clica(f, "SpeedButton2");
        EXPECT_EQ(f.Edit2->Text(), "5");
        EXPECT_EQ(f.Label39->Caption(), "RATEIO FABRICA");
        // Text that is no number clears the description, so the name of the earlier table does not
        // stand beside a wrong code. Typing 5 again brings it back without the look-up.
        escreve(f, "Edit2", "cinco");
        EXPECT_EQ(f.Label39->Caption(), "");
        escreve(f, "Edit2", "5");
        EXPECT_EQ(f.Label39->Caption(), "RATEIO FABRICA");
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO FABRICA?",
                                 {ui::mrYes, ui::mrNo}, ui::mrNo);
        clica(f, "SpeedButton3");
        EXPECT_EQ(linhas(), 0);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO FABRICA?",
                                 {ui::mrYes, ui::mrNo}, ui::mrYes);
        clica(f, "SpeedButton3");
        EXPECT_EQ(linhas(), 2);
        EXPECT_EQ(f.Q_DistribuicaoCusto.RecordCount(), 2);
        // An entry before the cost system's start date is refused first.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2100-01-01', 'YYYY-MM-DD')");
        // No confirmation is queued with it: the date is checked before the question, so the clerk
        // is not asked about something that will be refused.
        k.c.agente.expectMessage(ui::mtWarning, "Data de Entrada menor que a Data do Sistema de Custo!!!", {mrOk}, mrOk);
        clica(f, "SpeedButton3");
    });
    k.limpo();
}

// The manual share belongs to related incoming invoices only. The box, the stored flag and the
// visible share column have to move together, both when the clerk ticks the box and when a change
// of kind takes the choice away.
TEST(InvoicesPrimeiraGeracaoTitulos, OnlyRelatedInvoicesKeepManualSharesAndTheShareColumnFollowsTheBox) {
    CenarioTitulosV1 k;
    // A category that relates documents, typed by hand, shows their page and lets it be worked on.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1 WHERE"
                  " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        ui::CheckBox* caixa = f.checkRateioManual;
        // Looks a column up by its field name and throws if there is none. A misspelt or removed
        // column thus fails the test instead of passing for a hidden one.
        const auto coluna = [&](const char* campo) {
            for (const ui::GridColumn& c : f.cxGridDocRelacionados->Columns)
                if (c.FieldName == campo) return c.Visible;
            throw std::runtime_error(campo);
        };
        data::Query& r = k.r();
        ui::user::tab(f, "tsDocumentosRelacionados");
        // The clerk chooses the kind and ticks the manual share: both reach the invoice.
        ui::user::type(f, "dbcomboTipo", "Nota Entrada");
        // The list shows the words, but the invoice stores the short code. The code is what the
        // later rules compare.
        EXPECT_EQ(r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString(), "NE");
        EXPECT_TRUE(caixa->Visible());
        EXPECT_TRUE(caixa->Enabled());
        ui::user::press(f, "checkRateioManual");
        EXPECT_TRUE(caixa->Checked());
        EXPECT_DOUBLE_EQ(r.FieldByName("RATEIO_MANUAL").AsFloat(), 1);
        EXPECT_TRUE(coluna("VALOR_RATEIO"));
        // The share column follows the box.
        ui::user::press(f, "checkRateioManual");
        EXPECT_FALSE(caixa->Checked());
        EXPECT_DOUBLE_EQ(r.FieldByName("RATEIO_MANUAL").AsFloat(), 0);
        EXPECT_FALSE(coluna("VALOR_RATEIO"));
        // Ticked once more on purpose: the change of kind that follows must have a set flag to
        // clear, or the checks after it would pass without proving anything.
        ui::user::press(f, "checkRateioManual");
        // Any other kind drops the manual shares.
        ui::user::type(f, "dbcomboTipo", "Nota Saída");
        EXPECT_EQ(r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString(), "NS");
        EXPECT_FALSE(caixa->Visible());
        EXPECT_FALSE(caixa->Enabled());
        EXPECT_FALSE(caixa->Checked());
        // Hiding the box is not enough; the stored flag must go back to 0 as well. Otherwise the
        // invoice would keep a manual share that the clerk can no longer see.
        EXPECT_DOUBLE_EQ(r.FieldByName("RATEIO_MANUAL").AsFloat(), 0);
        EXPECT_FALSE(coluna("VALOR_FRETE")) << "freight only on a freight invoice billed with freight";
    });
    k.limpo();
}

// At most one closing panel is shown, although a category can have several flags set. The sales
// flag goes before the purchase flag, and the purchase flag goes before the freight flag.
TEST(InvoicesPrimeiraGeracaoTitulos, TheCategoryShowsOneCommissionClosingPanelWithItsCaption) {
    struct Caso {
        bool venda, compra, frete;
        bool representante, entidade;
        const char* rotulo;
    };
    // The values are the three flags, then the two panels, then the caption. In the first case
    // sales and purchase are both set and only the representative's panel shows. In the second
    // purchase and freight are both set and the caption is the purchase one. A null caption means
    // there is none to check.
    for (const Caso& c : {Caso{true, true, false, true, false, nullptr}, Caso{false, true, true, false, true, "Fechamento Comissão Compra"},
                          Caso{false, false, true, false, true, "Fechamento Frete Compra"},
                          Caso{false, false, false, false, false, nullptr}}) {
        CenarioTitulosV1 k;
        k.s().execute(
            "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET VALIDA_COMISSAO = :V, VALIDA_COMISSAO_COMPRA = :C,"
            " VALIDA_FECHAMENTO_FRETE_COMPRA = :F WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
            {{"V", int(c.venda)}, {"C", int(c.compra)}, {"F", int(c.frete)}});
        k.cabecalho([&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(ui::user::reachable(f.PnlContaCorrente), c.representante);
            EXPECT_EQ(ui::user::reachable(f.Pnl_FechamentoComissaEntidade), c.entidade);
            if (c.rotulo) {
                EXPECT_EQ(f.Lb_ComissaoEntidade->Caption(), c.rotulo);
            }
        });
        k.limpo();
    }
}

// The proposed due date is the later of two: the entry date plus the company's minimum of 10 days,
// and the issue date plus the days of the order's payment condition. 60 days and 0 days try it
// from both sides.
TEST(InvoicesPrimeiraGeracaoTitulos, ThePurchaseOrdersConditionDateReplacesTheMinimumDueDateOnlyWhenLater) {
    for (int dias : {60, 0}) {
        SCOPED_TRACE(dias);
        CenarioTitulosV1 k(1000);
        FormulariosPagar formularios;
        for (const char* sql : {
                 "UPDATE KORVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 10 WHERE CODIGO_EMPRESA = 1",
                 "INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_MINIMO_VENCIMENTO) SELECT 1, 10 FROM DUAL"
                 " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1)",
                 "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_FORNECEDOR, ANO_PROCESSO,"
                 " NUMERO_PROCESSO) VALUES (501, 2026, 102, 2026, 15)",
                 "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
                 " NUMERO_ORDEM_COMPRA) VALUES (9501, 1, 2026, 501)",
                 "INSERT INTO KORVA_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO,"
                 " DATA_VENCIMENTO) VALUES (2026, 15, 102, 7, SYSDATE)",
             })
            k.s().execute(sql);
        // The condition is found through a chain: the invoice's order 501 names process 2026/15,
        // that process has a payment row for supplier 102 with form 7, and form 7 gives the days.
        // One missing link would leave the due date empty.
        k.s().execute("INSERT INTO KORVA_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO, DIAS) VALUES (7, 'PRAZO', :D)",
                      {{"D", dias}});
        const db::ResultSet datas =
            k.s().query("SELECT DATA_ENTRADA, DATA_EMISSAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // The two limits start from different dates, the minimum from the entry and the condition
        // from the issue. The time of day is dropped before the days are added, since the form
        // proposes a whole date.
        const double minimo = std::floor(datas.rows[0][0].asDateTime()) + 10;
        const double condicao = std::floor(datas.rows[0][1].asDateTime()) + dias;
        k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
            int mostrado = 0;
            tituloNaTela(k, [&](payables::TF_Titulo_Pagar_Detalhe&, data::Query& p) {
                ++mostrado;
                // Computed from the invoice's own dates instead of fixed ones, so the test still
                // holds if the test data's dates move.
                EXPECT_DOUBLE_EQ(p.FieldByName("DATA_VENCIMENTO").AsFloat(), std::max(minimo, condicao));
            });
            ui::user::press(f, "b_add_vencimento");
            ASSERT_EQ(mostrado, 1);
            // It is "S" in both rounds, also when the minimum turns out to be the later date. The
            // mark says that a condition was found, not that its date won.
            EXPECT_EQ(f.InsereDataVencimentoTitulo, "S") << "the date came from a payment condition";
        });
        k.limpo();
    }
}

// The invoice already holds an item, so adding an order asks first. After No the order dialog must
// not open; none is queued, so it would be reported.
TEST(InvoicesPrimeiraGeracaoTitulos, AnOrderForAnInvoiceWithItemsIsAddedOnlyAfterYes) {
    CenarioTitulosV1 k;
    ordensDoFornecedor(k);
    k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (9801, 1, 9601)");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        k.c.agente.expectMessage(ui::mtConfirmation, "Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?",
                                 {ui::mrYes, ui::mrNo}, ui::mrNo);
        clica(f, "b_add_ordem");
    });
    EXPECT_EQ(ordensDaNota(k), 0);
    k.limpo();
}

// Both headers write the carrier's instalments through one step; how the withheld taxes come off
// them is each generation's own: spread by share in the current header, off the last instalment in
// the first generation.
TEST(TitulosCompartilhados, CarrierInstalmentsOfEachGeneration) {
    struct Caso {
        const char* nome;
        bool primeiraGeracao;
        double total;
        std::vector<double> percentuais;
        double retido;
        std::vector<double> valores;
    };
    // The pairs share their input and differ only in the generation. Without withholding both give
    // 30, 30 and 40.01, the last taking the odd cent. With 10 withheld from two halves of 100 the
    // current header takes 5 from each, while the first generation takes all 10 from the second.
    const Caso casos[] = {
        {"atual, sem retenção", false, 100.01, {30, 30, 40}, 0, {30, 30, 40.01}},
        {"primeira geração, sem retenção", true, 100.01, {30, 30, 40}, 0, {30, 30, 40.01}},
        {"atual, retenção repartida", false, 100, {50, 50}, 10, {45, 45}},
        {"primeira geração, retenção na última", true, 100, {50, 50}, 10, {50, 40}},
    };
    // Rounds each value to cents before the vectors are compared for exact equality. Without it a
    // remainder such as 100.01 - 60 could differ from 40.01 in the last binary digit.
    const auto valores = [](db::Session& s) {
        std::vector<double> v;
        for (const auto& l :
             s.query("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY DATA_VENCIMENTO").rows)
            v.push_back(std::round(l[0].asDouble() * 100) / 100);
        return v;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each generation needs its own scenario type, because each one sets up and opens a
        // different header. The rule, the withholding and the button pressed are the same, so a
        // difference in the values comes from the header.
        if (c.primeiraGeracao) {
            CenarioTitulosV1 k(c.total);
            k.regraTransportadora(c.percentuais, "T");
            if (c.retido > 0) k.retencao(c.retido, 0);
            k.financeiro([](TF_Nota_Entrada_Detalhe& f) { ui::user::press(f, "b_add_vencimento"); });
            EXPECT_EQ(valores(k.s()), c.valores);
            k.limpo();
        } else {
            CenarioFinanceiro k(c.total);
            FormulariosPagar formularios;
            k.regraTransportadora(c.percentuais, "T");
            if (c.retido > 0) k.retencao(c.retido, 0);
            // The payables forms are prepared for this branch only as a guard: the instalments are
            // written without showing one, which the agent's check below confirms.
            k.financeiro([](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { ui::user::press(f, "b_add_vencimento"); });
            EXPECT_EQ(valores(k.s()), c.valores);
            EXPECT_TRUE(k.c.agente.done()) << "no payables form came up: " << testing::PrintToString(k.c.agente.failures());
            EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
        }
    }
}

// The distribution row dialog of this generation names its commitment caption and its three
// descriptions as its own screen does.
TEST(InvoicesPrimeiraGeracaoTitulos, TheDistributionRowDialogCarriesItsCaptionAndDescriptionsUnderItsNames) {
    CenarioTitulosV1 k(1000);
    // Without a start date in the past the add button would answer with the message about the cost
    // system's date and the dialog would not open.
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo", [&](ui::Form& d) {
            auto* rotulo = dynamic_cast<ui::Label*>(d.FindComponent("Label2"));
            ASSERT_NE(rotulo, nullptr);
            EXPECT_EQ(rotulo->Caption(), "Empenho");
            // Pairs each control's name with the field it must show. The names are looked up at
            // run time, so renaming a control or binding it to another field fails here although
            // everything still compiles.
            const std::pair<const char*, const char*> descricoes[] = {
                {"DBText1", "DESCRICAO_OBJETO_CUSTO"}, {"DBText2", "DESCRICAO_EMPENHO"}, {"DBText3", "DESCRICAO_CONTA_CONTABIL"}};
            for (const auto& [nome, campo] : descricoes) {
                auto* c = dynamic_cast<ui::DBEdit*>(d.FindComponent(nome));
                ASSERT_NE(c, nullptr) << nome;
                EXPECT_EQ(c->DataField(), campo) << nome;
            }
            // The dialog is opened on a new row and only looked at. The new row counts as a
            // change, so leaving it asks, and No keeps the invoice without a distribution.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_AdicionaCusto");
    });
    k.limpo();
}

// What the clerk reads beside the two grids of the financial page: the titles' total, and the
// invoice's value with what its rows distribute and what is left, as rows are added and deleted.
TEST(InvoicesPrimeiraGeracaoTitulos, TheFinancialPageShowsTheTitlesTotalAndTheDistributionTotals) {
    CenarioTitulosV1 k(1000);
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')");
    k.s().execute("INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO) VALUES ('KORVA', 1, 1)");
    // Titles of 100 (the default of titulo) and 150 give the 250,00 expected beside the titles
    // grid.
    k.titulo();
    k.titulo({{"VALOR", 150}});
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        // "caption: text" of each total the group shows, by the label that names it.
        const auto totais = [&f](const char* grupo) {
            // Collects only labels whose focus control is a database text, with both of them
            // visible; headings and other labels are skipped. The order is that of the group's
            // controls, and the comparisons rely on it. A group that does not exist gives an empty
            // list, which then fails the comparison.
            std::vector<std::string> out;
            auto* g = dynamic_cast<ui::Control*>(f.FindComponent(grupo));
            if (!g) return out;
            for (ui::Control* c : g->Controls())
                if (auto* l = dynamic_cast<ui::Label*>(c); l && l->FocusControl && l->Visible())
                    if (auto* t = dynamic_cast<ui::DBText*>(l->FocusControl); t && t->Visible())
                        out.push_back(l->Caption() + ": " + t->Text());
            return out;
        };
        EXPECT_EQ(totais("GrTitulosPagar"), (std::vector<std::string>{"Valor Total: 250,00"}));
        EXPECT_EQ(totais("GrCusto"), (std::vector<std::string>{"Valor Nota: 1.000,00", "Distribuído: 0,00", "A Distribuir: 1.000,00"}));
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Custo", [&](ui::Form& d) {
            ui::user::type(d, "DBEdit4", "400");
            ui::user::press(d, "B_Grava");
        });
        ui::user::press(f, "b_AdicionaCusto");
        // 1000 less the 400 just stored leaves 600. The texts are read again from the screen, so
        // they show that the totals are refreshed when the dialog closes.
        EXPECT_EQ(totais("GrCusto"), (std::vector<std::string>{"Valor Nota: 1.000,00", "Distribuído: 400,00", "A Distribuir: 600,00"}));
        // The partly distributed invoice locks the payables here too, this time with titles
        // already present, and the lock comes from a row added during the same opening.
        for (ui::Control* b : {f.b_add_titulo, f.b_modifica_titulo, f.b_exclui_titulo}) EXPECT_FALSE(b->Enabled()) << b->Name();
        ui::user::pick(f, "DBGrid8", 1);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {ui::mrYes, ui::mrNo}, ui::mrYes);
        ui::user::press(f, "b_ExcluiCusto");
        // Back to the starting figures after the delete: the row's 400 returns to the amount still
        // to be distributed.
        EXPECT_EQ(totais("GrCusto"), (std::vector<std::string>{"Valor Nota: 1.000,00", "Distribuído: 0,00", "A Distribuir: 1.000,00"}));
    });
    EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 0);
    k.limpo();
}

// The order look-up's delay is a number of days, as the clerk reads it beside the delivery forecast.
TEST(InvoicesPrimeiraGeracaoTitulos, TheOrderLookUpShowsTheDelayInDays) {
    CenarioTitulosV1 k;
    ordensDoFornecedor(k);
    // TRUNC takes the time of day away, so the difference to today is a whole number of days. OC-1
    // is 8 days late, OC-2 is due in 5 days, and OC-3 gets no forecast at all.
    k.s().execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = TRUNC(SYSDATE) - 8 WHERE NUMERO_ORDEM_COMPRA = 9701");
    k.s().execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET PREVISAO_ENTREGA = TRUNC(SYSDATE) + 5 WHERE NUMERO_ORDEM_COMPRA = 9702");
    auto* busca = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
    shell::forms::F_PesquisaGlobal = busca;
    std::map<std::string, std::string> atrasos;
    k.s().execute("UPDATE KORVA.CONFIG_KORVA SET GERAR_ITEM_ENTRADA = 0");
    k.financeiro([&](TF_Nota_Entrada_Detalhe& f) {
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Ordem", [&](ui::Form& d) {
            k.c.agente.expectForm("TF_PesquisaGlobal", [&](ui::Form& p) {
                auto* grade = dynamic_cast<ui::RowView*>(ui::user::find(p, "DBGrid1"));
                ASSERT_NE(grade, nullptr);
                const std::vector<std::string> colunas = grade->Headers();
                // Gives the position of a heading, or the number of headings if it is missing. The
                // assertion below rules that out for the delay; for the document column, at()
                // would throw instead.
                const auto coluna = [&](const char* c) {
                    return static_cast<size_t>(std::find(colunas.begin(), colunas.end(), c) - colunas.begin());
                };
                ASSERT_LT(coluna("Atraso"), colunas.size());
                // Reads the cells as the grid shows them, not the query's values, since the test
                // is about what the clerk sees. Keying by document number makes the result
                // independent of the sort order.
                for (const auto& linha : grade->VisibleRows()) atrasos[linha.at(coluna("Documento"))] = linha.at(coluna("Atraso"));
                ui::user::press(p, "B_Cancela");
            });
            ui::user::press(d, "b_pesquisa");
            // Cancelling the look-up leaves the dialog with the new, empty order row, so leaving
            // it still asks. No is answered, since this test only reads the look-up.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::tab(f, "TabSheetDados");
        ui::user::press(f, "b_add_ordem");
    });
    // A late order shows its days. One that is not yet due shows 0 and not a negative number, and
    // one without a forecast shows 0 as well.
    EXPECT_EQ(atrasos, (std::map<std::string, std::string>{{"OC-1", "8"}, {"OC-2", "0"}, {"OC-3", "0"}}));
    shell::forms::F_PesquisaGlobal = nullptr;
    busca->Free();
    k.limpo();
}
