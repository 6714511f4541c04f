// The list form: the switch, show and destroy marks, status captions, filters, searches and colours.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "database/routines/PkgNotaEntrada.h"
#include "tests/invoices/CenarioCabecalho.h"
#include "platform/db/Rewrite.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"

using namespace invoices_teste;
using ui::mrOk;

namespace {
// Whole-text comparison: "7" is not found in a list holding just "17" or "27".
bool contem(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }
// Ticks or unticks a filter box as a person does: a click where it is not as wanted.
void caixaLista(ui::Form& f, ui::CheckBox* b, bool marcada) {
    if (b->Checked() != marcada) ui::user::press(f, b->Name());
}
}  // namespace

TEST(InvoicesLista, SwitchedOffShowsTheErrorAndCloses) {
    Cenario c{ModoCabecalho::DoModulo};
    // Changed before the form opens, because the switch is read during opening; the message below
    // is likewise scripted first, as c.abre() itself brings it up.
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    c.agente.expectMessage(ui::mtError,
                           "É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro \"Ativa Nota "
                           "de Entrada Unificada\" nas Configurações do Sistema!\" ",
                           {mrOk}, mrOk);
    auto* f = c.abre();
    EXPECT_FALSE(f->vAtivaCadNotaEntrada);
    // A refused form must leave the connection unmarked; the next test shows the mark at 1 while
    // the list is open.
    EXPECT_EQ(database::notaSuprimento(c.s()), 0);
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesLista, ShowMarksTheConnectionAndReadsCaptionsAndPeriod) {
    // An unset switch counts as on: NULL and 1 both open the list, and 0 refuses, as tested above.
    // The value is joined into the text so that NULL reaches SQL as a keyword and not as a string.
    for (const char* valor : {"NULL", "1"}) {
        Cenario c{ModoCabecalho::DoModulo};
        c.s().execute(std::string("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = ") + valor);
        auto* f = c.abre();
        ASSERT_TRUE(f->vAtivaCadNotaEntrada) << valor;
        EXPECT_EQ(database::notaSuprimento(c.s()), 1);
        // A date is a number of days with the time as its fraction, so floor leaves midnight:
        // 45000.75 becomes 45000, and the period then runs from 44940 to 45000.
        const double hoje = std::floor(c.s().now());
        EXPECT_EQ(*f->DataInicialEd->Date(), hoje - 60);
        EXPECT_EQ(*f->DataFinalEd->Date(), hoje);
        EXPECT_EQ(f->CkbDivergentes->Caption(), "Divergentes");
        EXPECT_EQ(f->CkbDivergentes->Font_.color, ui::clRed);
        EXPECT_EQ(f->ChkAnalisado->Caption(), "* Analisado");
        EXPECT_EQ(f->CkbFechadas->Font_.color, ui::clBlue);
        EXPECT_GT(f->Q_Nota_Entrada.RecordCount(), 0);
        c.fecha();
        // Closing takes the mark off again, so later work on the same connection does not run as
        // if the list were open.
        EXPECT_EQ(database::notaSuprimento(c.s()), 0);
    }
}

TEST(InvoicesLista, StatusFilterWriteOffExcludedOriginsAndManifest) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // The other boxes are cleared before Fechadas is ticked, so that note 7 cannot come in through
    // its own code D as a divergent one.
    for (auto* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->ChkAgAnalise, f->ChkAnalisado}) caixaLista(*f, b, false);
    caixaLista(*f, f->CkbFechadas, true);
    ui::user::press(*f, "btnLocaliza");
    const auto seqs = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    EXPECT_TRUE(contem(seqs, "7"));  // code D with its divergences written off
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(7)));
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("DESCRICAO_SITUACAO").AsString(), "FECHADA");
    // Fechadas is still ticked from the first part, so with these every status box is on and a
    // note can no longer be missing because of its status.
    for (auto* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas, f->ChkAgAnalise,
                    f->ChkAnalisado})
        caixaLista(*f, b, true);
    // The start goes back 400 days to take the period out of play too. What is still left out is
    // then left out for its origin or for being a customer return.
    ui::user::type(*f, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
    ui::user::press(*f, "btnLocaliza");
    const auto todas = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    EXPECT_FALSE(contem(todas, "29"));  // ORIGEM 'X'
    EXPECT_FALSE(contem(todas, "26"));  // a customer return
    // The exact total catches a filter that drops further notes besides the two looked for above.
    EXPECT_EQ(todas.size(), 28u);
    // The latest manifest event of the key.
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(8)));
    const std::string chave = f->Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").AsString();
    // Written straight to the history, behind the form's back: the open query does not see it,
    // hence the new search. The search also reloads the rows, so note 8 has to be located again
    // before its fields are read.
    c.s().execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO) VALUES (900, :K, '4')",
                  {{"K", chave}});
    ui::user::press(*f, "btnLocaliza");
    ASSERT_TRUE(f->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(8)));
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("ULTIMO_EVENTO").AsString(), "Operação não Realizada");
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("MDE").AsString(), "Sim");
    EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("VALOR_TOTAL").DisplayFormat, "###,###,##0.00");
}

// One search value serves every field: a name searched right after a supplier's code is still a text.
TEST(InvoicesLista, ANameSearchedAfterACodeFindsItsSuppliers) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // The tests pick the search field by position: 0 is the document number, 1 the access key, 2
    // the supplier's code and 4 the supplier's name. Reordering the combo's items would break them
    // all.
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(2)]);
    ui::user::type(*f, "Word_Search", "102");
    ui::user::press(*f, "btnLocaliza");
    const auto codigos = valores(*f->grd_NotasEntrada, "CODIGO_CLIENTE_FORNECEDOR");
    ASSERT_FALSE(codigos.empty());
    for (const auto& x : codigos) EXPECT_EQ(x, "102");
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(4)]);
    // Nobody chose this operator: picking the name field brought it in, and the partial match
    // below depends on it.
    ASSERT_EQ(f->ComboOperador->Text(), "Contendo");
    ui::user::type(*f, "Word_Search", "BOA");
    ui::user::press(*f, "btnLocaliza");
    const auto nomes = valores(*f->grd_NotasEntrada, "NOME_CLIENTE_FORNECEDOR");
    ASSERT_FALSE(nomes.empty());
    for (const auto& n : nomes) EXPECT_NE(n.find("BOA"), std::string::npos) << n;
    // And back to a code.
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(2)]);
    ui::user::type(*f, "Word_Search", "102");
    ui::user::press(*f, "btnLocaliza");
    // The full list is compared, order included, so the value has to work as a number again after
    // having held a text.
    EXPECT_EQ(valores(*f->grd_NotasEntrada, "CODIGO_CLIENTE_FORNECEDOR"), codigos);
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesLista, Searches) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // What the opening search showed is kept as the yardstick: a refused search must leave exactly
    // these rows.
    const auto mostradas = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_FALSE(mostradas.empty());
    // Not a number for "Documento" or "Código Emitente": the box, and the list keeps what it showed.
    for (int campo : {0, 2}) {
        ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(campo)]);
        ui::user::type(*f, "Word_Search", "12A");
        // The expected text is built from the combo after the field was chosen, so each pass of
        // the loop names its own field.
        c.agente.expectMessage(ui::mtInformation,
                               "Conteúdo digitado é inválido para pesquisar o campo \"" + f->ComboCampo->Text() + "\".", {mrOk},
                               mrOk, "Informação");
        ui::user::press(*f, "btnLocaliza");
        // Still open: the text is checked before the running query is touched, so a refusal does
        // not leave an empty grid.
        ASSERT_TRUE(f->Q_Nota_Entrada.Active());
        EXPECT_EQ(valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA"), mostradas) << campo;
        EXPECT_FALSE(f->lbFiltroPesquisa->Visible());
    }
    // A key typed with punctuation, found whatever its status and date.
    const std::string chave = c.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 14").asString();
    // 500 days back lies well outside the 60 days of the default period, so the note can be found
    // only if the key search sets the period aside.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = DATA_ENTRADA - 500 WHERE SEQUENCIAL_NOTA_ENTRADA = 14");
    // Cuts the key after 2, 4 and 2 characters: 123456789... becomes 12-3456-78.9..., which
    // matches the stored key only once the punctuation is dropped.
    std::string pontuada = chave.substr(0, 2) + "-" + chave.substr(2, 4) + "-" + chave.substr(6, 2) + "." + chave.substr(8);
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(1)]);
    ui::user::type(*f, "Word_Search", pontuada);
    // The box is disabled as soon as the key is typed, before any search runs, while ChkAgAnalise
    // stays available.
    EXPECT_FALSE(f->CkbAbertas->Enabled());
    EXPECT_TRUE(f->ChkAgAnalise->Enabled());
    ui::user::press(*f, "btnLocaliza");
    EXPECT_EQ(valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA"), std::vector<std::string>{"14"});
    // "Contendo" with a quote in the text: bound, and it finds the supplier.
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(4)]);
    EXPECT_EQ(f->ComboOperador->Text(), "Contendo");
    // Joined into the SQL text, this quote would end the literal early and the query would fail.
    // As a bound value it is just another character.
    ui::user::type(*f, "Word_Search", "O'BRIEN");
    ui::user::press(*f, "btnLocaliza");
    const auto nomes = valores(*f->grd_NotasEntrada, "NOME_CLIENTE_FORNECEDOR");
    ASSERT_FALSE(nomes.empty());
    for (const auto& n : nomes) EXPECT_EQ(n, "EMBALAGENS O'BRIEN LTDA");
    // A text far longer than any column: a message saying so, no query and no database error.
    ui::user::type(*f, "Word_Search", std::string(200000, 'A'));
    c.agente.expectMessage(ui::mtInformation, "O texto de pesquisa tem 200000 caracteres; o máximo é 4000.", {mrOk}, mrOk,
                           "Informação");
    // Taken here and not from the top of the test, since the grid now holds the supplier's rows
    // from the previous search.
    const auto antes = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    ui::user::press(*f, "btnLocaliza");
    EXPECT_EQ(valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA"), antes);
    // The limit itself is allowed: 4000 characters run as a search that finds nothing, with no
    // message scripted, while the 200000 above were refused.
    ui::user::type(*f, "Word_Search", std::string(4000, 'A'));
    ui::user::press(*f, "btnLocaliza");
    ASSERT_TRUE(f->Q_Nota_Entrada.Active());
    EXPECT_TRUE(valores(*f->grd_NotasEntrada, "NOME_CLIENTE_FORNECEDOR").empty());
    // An ordinary text goes back into the box before the tabs change, because the choice of
    // company below starts searches of its own.
    ui::user::type(*f, "Word_Search", "O'BRIEN");
    // Inbox and Multi CTe refuse "<Todas>": choosing it searches at once.
    for (auto* aba : {f->tsImportacaoXML, f->tsMultiCte}) {
        ui::user::tab(*f, aba->Name());
        // Scripted before the combo is changed, as the change alone sets off the search and its
        // refusal. The combo must then have gone back to the company by itself, which also readies
        // it for the next tab.
        c.agente.expectMessage(ui::mtInformation, "Empresa não foi selecionada.", {mrOk}, mrOk);
        ui::user::type(*f, "Combo_Empresa", "<Todas>");
        EXPECT_TRUE(c.agente.done()) << aba->Name();
        EXPECT_EQ(f->Combo_Empresa->Text(), "(01) ZARVENTO ALIMENTOS S/A");
    }
    // Back on the company, the Multi CTe totals read as money.
    ui::user::press(*f, "btnLocaliza");
    ASSERT_TRUE(f->Q_MultiCTE.Active());
    EXPECT_EQ(f->Q_MultiCTE.FieldByName("VALORTOTAL").DisplayFormat, "###,###,##0.00");
    EXPECT_TRUE(c.agente.done());
}

// The key search reads its note through the key's index and each note's transfers through theirs:
// what it costs must not grow with the tables.
TEST(InvoicesLista, TheKeySearchReadsByIndexNotByScan) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(1)]);
    ui::user::type(*f, "Word_Search", c.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 14").asString());
    ui::user::press(*f, "btnLocaliza");
    ASSERT_EQ(f->Q_Nota_Entrada.RecordCount(), 1);
    // The search has to run first, for it leaves its text in the query. That text is put through
    // the rewriter, so the plan is asked for the statement SQLite is given and not for the one
    // written in the form.
    const auto r = db::sql::rewrite(f->Q_Nota_Entrada.SQL().Text());
    sqlite3_stmt* plano = nullptr;
    // Explaining a statement does not run it, so its parameters can stay unbound.
    ASSERT_EQ(sqlite3_prepare_v2(c.s().handle(), ("EXPLAIN QUERY PLAN " + r->text).c_str(), -1, &plano, nullptr), SQLITE_OK);
    // Column 3 of EXPLAIN QUERY PLAN holds the readable step, such as "SEARCH N USING INDEX ...".
    std::vector<std::string> passos;
    while (sqlite3_step(plano) == SQLITE_ROW) passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(plano, 3)));
    // Released before the checks, so that the statement does not stay open on the scenario's
    // connection.
    sqlite3_finalize(plano);
    // The step is compared whole: renaming the alias N or the index, or adding a column to the
    // condition, changes this text and fails the test.
    EXPECT_TRUE(contem(passos, "SEARCH N USING INDEX KORVA_MAT.IX_NOTA_ENTRADA_CHAVE (CHAVE_ACESSO_NFE=?)"));
    // A step counts as a scan if it equals the text or goes on with a space: "SCAN N USING INDEX
    // ..." is caught, since that too walks every entry, but "SCAN NF" is another table's.
    for (const std::string varre : {"SCAN N", "SCAN TR"})
        for (const auto& p : passos) EXPECT_FALSE(p == varre || p.rfind(varre + " ", 0) == 0) << p;
}

// The search text is kept between searches of one kind; a search of another kind, or a list whose
// query was handed another text meanwhile, runs its own.
TEST(InvoicesLista, EachSearchRunsItsOwnTextWhateverRanBefore) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    const std::string chave = c.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 14").asString();
    ui::user::press(*f, "btnLocaliza");
    const auto listadas = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_FALSE(listadas.empty());
    // The document search keeps the status and period filters, so its note is taken from those the
    // list shows now. A note picked from the table could be filtered out.
    const std::string listada = listadas.front();
    const std::string documento =
        c.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + listada).asString();
    // The order makes the choice repeatable: scalar reads one value, the key of the
    // lowest-numbered note other than 14 that has one.
    const std::string outra = c.s().scalar("SELECT CHAVE_ACESSO_NFE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA <> 14"
                                           " AND CHAVE_ACESSO_NFE IS NOT NULL ORDER BY SEQUENCIAL_NOTA_ENTRADA").asString();
    ASSERT_NE(chave, outra);
    const std::string sequencialOutra =
        c.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :c", {{"c", outra}}).asString();
    struct Passo {
        const char* rotulo;
        int campo;
        std::string texto;
        bool outroTexto;  // the query is handed a text of its own before the search
        std::string esperado;
    };
    // The order is the test: the same kind of search with another value, then with the query's
    // text replaced, then a change of kind and back. Each step starts from what the one before
    // left in the query, so reordering them would test something else.
    const Passo passos[] = {
        {"the key", 1, chave, false, "14"},
        {"another key, the same kind of search", 1, outra, false, sequencialOutra},
        {"the key after the query took another text", 1, chave, true, "14"},
        {"a listed note's document number", 0, documento, false, listada},
        {"the key again", 1, chave, false, "14"},
    };
    for (const Passo& p : passos) {
        // The steps share the same checks, so a failure needs the label to tell which one it was.
        SCOPED_TRACE(p.rotulo);
        ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(p.campo)]);
        ui::user::type(*f, "Word_Search", p.texto);
        if (p.outroTexto) {
            // The text put in can return no rows, so a search that trusted its remembered text and
            // merely reopened the query would find nothing and fail.
            f->Q_Nota_Entrada.Close();
            f->Q_Nota_Entrada.SQL().SetText("SELECT * FROM KORVA_MAT.NOTA_ENTRADA N WHERE 1 = 0");
        }
        ui::user::press(*f, "btnLocaliza");
        const auto achadas = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
        // A key belongs to one note, so the result must be exactly that one. A document number may
        // be shared by several suppliers, so there the note just has to be among those found.
        if (p.campo == 1)
            EXPECT_EQ(achadas, std::vector<std::string>{p.esperado});
        else
            EXPECT_TRUE(contem(achadas, p.esperado));
        // For a key search the loop runs over an empty list and checks nothing. For a document
        // search each note found must carry the number asked for.
        for (const auto& n : p.campo == 0 ? achadas : std::vector<std::string>{})
            EXPECT_EQ(c.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + n).asString(),
                      documento);
    }
    // front() is safe to write here although the list is normally empty: gtest evaluates what is
    // streamed only when the check fails, that is, when there is an error to show.
    EXPECT_TRUE(c.erros.empty()) << c.erros.front();
}

TEST(InvoicesLista, NovoRefusesAllCompanies) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // No message is scripted here: the list tab accepts all companies, unlike the inbox and Multi
    // CTe, and it is Novo that needs a single one.
    ui::user::type(*f, "Combo_Empresa", "<Todas>");
    ASSERT_EQ(f->Combo_Empresa->Text(), "<Todas>");
    c.agente.expectMessage(ui::mtInformation, "Empresa não foi selecionada.", {mrOk}, mrOk);
    ui::user::press(*f, "B_Novo");
    EXPECT_TRUE(c.agente.done());
    // The refusal comes before the insert, so no half-made record is left in the list's query.
    EXPECT_NE(f->Q_Nota_Entrada.State(), data::DataSetState::Insert);
    EXPECT_EQ(f->Combo_Empresa->Text(), "(01) ZARVENTO ALIMENTOS S/A");
    // With the company back, Novo hands a new record to the header.
    int aberto = 0;
    // The callback works on the header while it is open, inside the press on B_Novo. The counter
    // is checked afterwards, because checks in a callback that never ran would pass unnoticed.
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& h) {
        ++aberto;
        auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(h);
        // Addresses are compared: the header edits the list's own query and not a copy, so its
        // state and fields can be read from either side.
        EXPECT_EQ(&cab.Registro(), &f->Q_Nota_Entrada);
        EXPECT_EQ(f->Q_Nota_Entrada.State(), data::DataSetState::Insert);
        EXPECT_EQ(f->Q_Nota_Entrada.FieldByName("SITUACAO").AsString(), "A");
        fechaSemGravar(c, cab);
    });
    ui::user::press(*f, "B_Novo");
    EXPECT_EQ(aberto, 1);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // Leaving the header without saving must also undo the insert, or the list would stay on an
    // empty new record.
    EXPECT_EQ(f->Q_Nota_Entrada.State(), data::DataSetState::Browse);
}

// The grid's double click is Altera: the header opens on the row's invoice, in edit.
TEST(InvoicesLista, TheGridsDoubleClickOpensTheHeaderOnItsRow) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    auto& q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    int aberto = 0;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& h) {
        ++aberto;
        auto& cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo&>(h);
        EXPECT_EQ(&cab.Registro(), &q);
        EXPECT_EQ(q.State(), data::DataSetState::Edit);
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
        fechaSemGravar(c, cab);
    });
    // RecNo gives the grid row of the record located above, as both count from 1. The row is not
    // written as a fixed number because the list's order may put note 1 anywhere.
    ui::user::doubleClick(*f, "grd_NotasEntrada", q.RecNo());
    EXPECT_EQ(aberto, 1);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(c.erros.empty()) << c.erros.front();
}

TEST(InvoicesLista, RowColoursAndEDoc) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    auto& g = *f->grd_NotasEntrada;
    g.Paint();
    const auto situacoes = valores(g, "SITUACAO");
    // Index to row, plus 1. If there is no D, find stops at the end: with 5 rows that gives 5 + 1
    // = 6, and the check below fails before a row that does not exist is read.
    const int d = int(std::find(situacoes.begin(), situacoes.end(), "D") - situacoes.begin()) + 1;
    ASSERT_LE(d, g.RowCount());
    const int focada = g.FocusedRow();
    // The current row is drawn white on navy whatever its status, so the status colour can be
    // checked only when the divergent row is not the current one.
    if (d != focada) {
        EXPECT_EQ(g.CellStyle(d, 0).Font.color, f->CkbDivergentes->Font_.color);
    }
    EXPECT_EQ(g.CellStyle(focada, 0).Font.color, ui::clWhite);
    EXPECT_EQ(g.CellStyle(focada, 0).Background, ui::clNavy);
    c.agente.expectMessage(ui::mtInformation, "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!",
                           {mrOk}, mrOk);
    ui::user::press(*f, "BtneDoc");
    EXPECT_TRUE(c.agente.done());
    // The pop-up offers the same, with the search and F9; the base's print and permissions items are hidden.
    EXPECT_FALSE(f->Imprime1->Visible);
    EXPECT_FALSE(f->Permisses1->Visible);
    EXPECT_EQ(f->PopupMenu1->FindShortCut(ui::TextToShortCut("F9")), f->ExecutaConsulta1);
    // Scripted a second time since the first message was used up by the button; the menu item has
    // to bring up its own.
    c.agente.expectMessage(ui::mtInformation, "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!",
                           {mrOk}, mrOk);
    ui::user::popup(*f, "grd_NotasEntrada");
    ui::user::press(*f, "eDoc1");
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesLista, SupplierLookUpFillsTheSearch) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // The look-up button reaches this form through the global pointer, so it is created and
    // assigned before the press. It has no owner, and the test must free it itself.
    auto* pesquisa = ui::createForm<shell::forms::TF_PesquisaGlobal5Report>(nullptr);
    shell::forms::F_PesquisaGlobal5Report = pesquisa;
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(2)]);
    ASSERT_TRUE(f->btnPesquisaEmitente->Visible());
    c.agente.expectForm("TF_PesquisaGlobal5Report", [](ui::Form& d) {
        // Typed in lower case while the name is stored in capitals, so the look-up must ignore
        // case as well as cope with the quote.
        ui::user::type(d, "Word_Search", "o'brien");
        ui::user::press(d, "B_Localiza");
        EXPECT_EQ(static_cast<shell::forms::TF_PesquisaGlobal5Report&>(d).Query.RecordCount(), 1);
        ui::user::press(d, "B_OK");
    });
    ui::user::press(*f, "btnPesquisaEmitente");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // The search box takes the code, which is what the chosen field compares, and the label beside
    // it shows whose code it is.
    EXPECT_EQ(f->Word_Search->Text(), "102");
    EXPECT_EQ(f->lbEmitente->Caption(), "EMBALAGENS O'BRIEN LTDA");
    // Cancel leaves the search as it was.
    c.agente.expectForm("TF_PesquisaGlobal5Report", [](ui::Form& d) { ui::user::press(d, "B_Cancela"); });
    ui::user::press(*f, "btnPesquisaEmitente");
    EXPECT_EQ(f->Word_Search->Text(), "102");
    // The pointer is cleared before the form is freed, so that it is never left aimed at a
    // destroyed form for a later test.
    shell::forms::F_PesquisaGlobal5Report = nullptr;
    pesquisa->Free();
}

TEST(InvoicesLista, RowCarriesTheNamesAndFlagsTheHeaderReads) {
    Cenario c{ModoCabecalho::DoModulo};
    // All of this is written before the form opens, so the list's first query already reads it and
    // no new search is needed.
    for (const char* sql : {
             // The bulletin names the invoice, as the header links it.
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, SITUACAO,"
             " SEQUENCIAL_NOTA_ENTRADA) VALUES (7, 4521, 'I', 'A', 1)",
             "INSERT INTO KORVA_MAT.MODALIDADE_TRANSPORTE VALUES (3, '1', 'RODOVIARIO', NULL)",
             "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (3550308, 'SÃO PAULO', 'SP', 3550308), (4106902, 'CURITIBA', 'PR', 4106902)",
             "INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_FORNECEDOR) VALUES (9, 'ENERGIA ELETRICA', NULL)",
             "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, VALOR) VALUES (88, 'CT-9/3', 1500.5)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODALIDADE_TRANSPORTE = 3, ORIGEM_FRETE = 3550308,"
             " DESTINO_FRETE = 4106902, ID_CONTRATO = 9, SEQUENCIAL_TITULO_PAGAR = 88, CODIGO_GRUPO_TENSAO = 12,"
             " CODIGO_TIPO_LIGACAO = 3 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
             // The supplier of note 1 opts for the simplified regime; the demo customer is a final consumer.
             "UPDATE KORVA_VEN.ENTIDADE SET SIMPLES_NACIONAL = 1 WHERE ID_ENTIDADE ="
             " (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_MAT.NOTA_ENTRADA N"
             " ON N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1)",
             "UPDATE KORVA_FIN.CLIENTE SET CONSUMIDOR_FINAL = 1"})
        c.s().execute(sql);
    auto* f = c.abre();
    auto& q = f->Q_Nota_Entrada;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1)));
    // Values are kept as text because they are compared through AsString, numbers and flags
    // included. Several come from tables joined to the note, so a lost join shows up under its
    // column's name.
    const std::pair<const char*, const char*> esperado[] = {
        {"DESCRICAO_INDICE", "REAL"},
        {"DESC_BOLETIM", "Pedido: 4521 - Integral"},
        {"CODIGO_MODALIDADE_TRANSPORTE", "1"},
        {"DESCRICAO_MODALIDADE_TRANSP", "RODOVIARIO"},
        {"UTILIZA_PLACA", "1"},  // the modality does not say: a plate is asked
        {"CID_ORIG_DESC", "SÃO PAULO"},
        {"CID_DEST_DESC", "CURITIBA"},
        {"DESCRICAO_CONTRATO", "ENERGIA ELETRICA"},
        {"NUMERO_TITULO", "CT-9/3"},
        {"DESC_GRUPO_TENSAO", "B3 - DEMAIS CLASSES"},
        {"DESC_TIPO_LIGACAO", "TRIFÁSICO"},
        {"CODIGO_MODELO_DOCUMENTO", "55"},
        {"DESCRICAO_MODELO_DOCUMENTO", "NOTA FISCAL ELETRONICA"},
        {"NOME_CATEGORIA", "COMPRA DE MATERIA-PRIMA"},
        {"ENQUADRAMENTO", "2"},
    };
    for (auto [campo, valor] : esperado) EXPECT_EQ(q.FieldByName(campo).AsString(), valor) << campo;
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TITULO").AsFloat(), 1500.5);
    // DisplayText goes through the field's format, so 1500.5 gains the thousands point, the
    // decimal comma and a second decimal.
    EXPECT_EQ(q.FieldByName("VALOR_TITULO").DisplayText(), "1.500,50");
    // A customer return reads the customer's side: a final consumer outside the simplified regime is 1.
    ASSERT_TRUE(q.Locate("DEVOLUCAO", data::Variant(1)));
    EXPECT_EQ(q.FieldByName("ENQUADRAMENTO").AsInteger(), 1);
}

// "Documento" on the Multi CTe tab reads the freight document's number; a key search of blanks is no
// key search: the status boxes and the period still hold.
TEST(InvoicesLista, MultiCteDocumentSearchAndABlankKeySearch) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    // Note 1 is moved out of the period before the first search. A key search ignores dates, so if
    // blanks were taken for a key the note would reappear.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = DATA_ENTRADA - 500 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ui::user::press(*f, "btnLocaliza");
    const auto semPesquisa = valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_FALSE(semPesquisa.empty());
    EXPECT_FALSE(contem(semPesquisa, "1")) << "out of the period";
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(1)]);
    ui::user::type(*f, "Word_Search", "   ");
    // The contrast to a real key, which disables this box while it is being typed: three spaces
    // leave the filters in the user's hands.
    EXPECT_TRUE(f->CkbAbertas->Enabled());
    EXPECT_TRUE(f->DataInicialEd->Enabled());
    ui::user::press(*f, "btnLocaliza");
    EXPECT_EQ(valores(*f->grd_NotasEntrada, "SEQUENCIAL_NOTA_ENTRADA"), semPesquisa);
    // The parameters show why the two lists agree: the period was not lifted, and closed notes
    // were still left out as the boxes say.
    EXPECT_EQ(f->Q_Nota_Entrada.ParamByName("ELIMINAR_FILTRO_DATA").AsInteger(), 0);
    EXPECT_EQ(f->Q_Nota_Entrada.ParamByName("FECHADA").AsString(), "N");

    // The second document is the one searched for below, so a search that simply stopped at the
    // first row would not pass.
    const auto doc = c.s().query("SELECT CTE_NUMERO, ID_ITEM_MULTICTE FROM KORVA_VEN.ITEM_MULTICTE ORDER BY ID_ITEM_MULTICTE");
    ASSERT_GE(doc.rows.size(), 2u);
    ui::user::tab(*f, "tsMultiCte");
    // The tab has a period of its own, widened here to 30 days so that the date does not hide the
    // document.
    ui::user::type(*f, "cxDataInicialMultiCTE", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 30)}));
    ui::user::type(*f, "ComboCampo", f->ComboCampo->Items[std::size_t(0)]);
    ASSERT_EQ(f->ComboOperador->Text(), "=");
    ui::user::type(*f, "Word_Search", doc.rows[1][0].asString());
    ui::user::press(*f, "btnLocaliza");
    EXPECT_TRUE(c.erros.empty()) << c.erros.front();
    ASSERT_TRUE(f->Q_MultiCTE.Active());
    ASSERT_EQ(f->Q_MultiCTE.RecordCount(), 1);
    EXPECT_EQ(f->Q_MultiCTE.FieldByName("ID_ITEM_MULTICTE").AsFloat(), doc.rows[1][1].asDouble());
    EXPECT_TRUE(c.agente.done());
}

// Moving over the list shows the header's mark of a key validated with the tax authority on the
// imported invoices only.
TEST(InvoicesLista, TheValidatedKeyMarkFollowsTheImportedInvoices) {
    CenarioCabecalho k;
    // Invoice 2 comes twice so that the mark has to appear, go away and appear again. With two
    // moves, a mark that once hidden stayed hidden would pass.
    for (double seq : {2.0, 1.0, 2.0}) {
        k.posiciona(seq);
        EXPECT_EQ(k.cab().imgChaveValidaSefaz->Visible(), seq == 2.0) << "invoice 2 was imported, 1 typed";
    }
}
