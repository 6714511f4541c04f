// The two filter builders and the browse bases that hand their queries to them.
#include <gtest/gtest.h>

#include "BancoForms.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Abort.h"
#include "shell/EstadoModulo.h"
#include "shell/forms/C_EntryGrid2.h"
#include "shell/forms/C_EntryGrid5.h"
#include "shell/forms/ComaTexto.h"
#include "shell/forms/CriterioFiltro.h"

using namespace shell::forms;
using namespace forms_teste;

namespace {

// The statement brings its own comment and a parameter, so a builder that rewrites the text has to
// carry both along. With MINIMO bound to 15, the condition leaves out ALFA, whose SALDO is 10.
const char* const kBase = "SELECT CODIGO, NOME, DATA_CADASTRO, SALDO FROM KORVA.BANCO /*PRG #2*/ WHERE SALDO >= :MINIMO";

// Fixture for the base that is handed a query from outside. Members are destroyed in reverse
// order, so q goes before banco; f is a plain pointer and has to be freed by hand while q still
// exists.
struct Lista {
    BancoForms banco;
    ui::ScriptedAgent agente;
    data::Query q{"Q_Lista"};
    TF_EntryGrid2* f;
    Lista() {
        for (const char* ins : {"INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10)",
                                "INSERT INTO KORVA.BANCO VALUES (2, 'AMERICA', 45100, 20)",
                                "INSERT INTO KORVA.BANCO VALUES (3, 'O''BRIEN', 45200, 30)",
                                "INSERT INTO KORVA.BANCO VALUES (4, 'BETA', 45300, 40)"})
            banco->execute(ins);
        q.SQL().Add(kBase);
        // Bound once, here, and expected to survive each later rewrite of the SQL text. The rows
        // with SALDO 20, 30 and 40 remain, which is why no expectation on this fixture lists ALFA.
        q.ParamByName("MINIMO").SetAsFloat(15);
        f = ui::createForm<TF_EntryGrid2>(nullptr);
        // What a descendant's constructor sets: the base has no query of its own.
        f->MainTable = &q;
        // Showing the form opens MainTable, so the query needs its text, its parameter value and
        // its place in the form before this call.
        f->Show();
    }
    // Freeing the form closes the query it was given. A destructor body runs before the members
    // are destroyed, so q is still there to be closed.
    ~Lista() { f->Free(); }
    // Returns the names in the order the query delivers them, so one comparison can check both
    // filter and sort. The walk leaves the cursor at the end; a caller that needs a current row
    // must position it again.
    std::vector<std::string> nomes() {
        std::vector<std::string> r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("NOME").AsString());
        return r;
    }
};

}  // namespace

// The first case withholds nothing, and each later one sets a single 1 that takes one right away.
// Losing the right to alter leaves the button enabled but captioned &Visualiza, while losing
// either of the other two disables the button concerned.
TEST(FormsEntryGrid, ButtonsFollowTheRights) {
    struct Caso {
        DireitosTeste d;
        bool novo;
        const char* altera;
        bool exclui;
    };
    for (const Caso& c : {Caso{{0, 0, 0}, true, "&Altera", true}, Caso{{1, 0, 0}, false, "&Altera", true},
                          Caso{{0, 1, 0}, true, "&Visualiza", true}, Caso{{0, 0, 1}, true, "&Altera", false}}) {
        BancoForms banco;
        // The rights go in before the form exists, so the base finds this case's values whether it
        // reads them on creation or on showing.
        direitos() = c.d;
        data::Query q("Q");
        q.SQL().Add("SELECT * FROM KORVA.BANCO");
        auto* f = ui::createForm<TF_EntryGrid2>(nullptr);
        f->MainTable = &q;
        f->Show();
        EXPECT_EQ(f->B_Novo->Enabled(), c.novo);
        // Novo1 keeps an Enabled flag of its own, apart from the button's, so both are checked: a
        // change that updates one and forgets the other fails here.
        EXPECT_EQ(f->Novo1->Enabled, c.novo);
        EXPECT_EQ(f->B_Altera->Caption(), c.altera);
        EXPECT_TRUE(f->B_Altera->Enabled());
        EXPECT_EQ(f->B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(f->Exclui1->Enabled, c.exclui);
        EXPECT_TRUE(q.Active());
        EXPECT_TRUE(shell::ListaNavegacaoCriada());
        f->Free();
        // The test never closes q itself, so the closed state must come from freeing the form.
        // That is also why q is declared ahead of the form and outlives it.
        EXPECT_FALSE(q.Active());
    }
}

TEST(FormsEntryGrid, TitleClickTwiceSortsAscendingThenDescending) {
    Lista l;
    ui::DBGrid grade(nullptr);
    data::DataSource ds("DS", &l.q);
    grade.SetDataSource(&ds);
    const ui::GridColumn nome{"Nome", "NOME"};
    // The base has no grid of its own: a descendant attaches this to its grid's title click.
    l.f->OnCliqueTitulo(grade, nome);
    // The direction is written twice, in the clause and in the comment that trails it. The next
    // click on the same column has to change both.
    EXPECT_NE(l.q.SQL().Text().find("ORDER BY \"NOME\" ASC /* ORDER ASC */"), std::string::npos) << l.q.SQL().Text();
    EXPECT_EQ(l.nomes(), (std::vector<std::string>{"AMERICA", "BETA", "O'BRIEN"}));
    l.f->OnCliqueTitulo(grade, nome);
    EXPECT_NE(l.q.SQL().Text().find("ORDER BY \"NOME\" DESC /* ORDER DESC */"), std::string::npos);
    // With a space on each side, ASC would match a leftover of the clause as well as of its
    // trailing comment. Finding none shows that the second click replaced the first ordering
    // instead of adding another.
    EXPECT_EQ(l.q.SQL().Text().find(" ASC "), std::string::npos);
    EXPECT_EQ(l.nomes(), (std::vector<std::string>{"O'BRIEN", "BETA", "AMERICA"}));
    // Only the quoted column is remembered: the direction is absent although the last click sorted
    // descending.
    EXPECT_EQ(l.f->ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
    // The plain sort never toggles.
    OrdenaGrid(grade, {"Código", "CODIGO"});
    // OrdenaGrid takes over the last line too, with neither a direction nor a trailing comment.
    // Codes 2, 3 and 4 then come out as AMERICA, O'BRIEN, BETA.
    EXPECT_EQ(l.q.SQL()[l.q.SQL().Count() - 1], "ORDER BY \"CODIGO\"");
    EXPECT_EQ(l.nomes(), (std::vector<std::string>{"AMERICA", "O'BRIEN", "BETA"}));
}

TEST(FormsFiltroGlobal, OkWrapsTheBaseWithCriterionAndExtraConditionAndKeepsParameters) {
    Lista l;
    // The screen's own hidden filter, as a descendant applies it.
    l.f->AplicaFiltro("X.SALDO < 35");
    // The answer is queued before the button is pressed because the dialog opens and closes inside
    // that press; by the next statement after it the filter has already been applied or dropped.
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& f) {
        ui::user::type(f, "MemoWhere", "\"NOME\" like 'A%'");
        ui::user::press(f, "B_OK");
    });
    ui::user::press(*l.f, "B_Filtro");
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    ASSERT_EQ(l.q.SQL().Count(), 1);
    // The hidden filter had been applied before the dialog opened, yet the base appears wrapped
    // once. Each filter therefore starts from the original statement, and both conditions are
    // joined in parentheses so that an OR inside one cannot loosen the other.
    EXPECT_EQ(l.q.SQL()[0], std::string("SELECT * FROM ( ") + kBase + "\n) X where (\"NOME\" like 'A%') AND (X.SALDO < 35)");
    // ALFA starts with A and its 10 is below 35, so it passes both conditions; only MINIMO = 15
    // removes it. A rewrite that lost the parameter value would show up here.
    EXPECT_EQ(l.nomes(), std::vector<std::string>{"AMERICA"});  // the parameter kept ALFA out
    // The criterion kept for the user is just what was typed. The hidden condition stays out of
    // it.
    EXPECT_EQ(l.f->GetCriterioFiltro(), "\"NOME\" like 'A%'");
}

TEST(FormsFiltroGlobal, RefusedCriterionKeepsTheDialogAndTheQuery) {
    Lista l;
    l.q.Open();
    const std::string antes = l.q.SQL().Text();
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& f) {
        ui::user::type(f, "MemoWhere", "NAO_EXISTE = 1");
        ui::user::press(f, "B_OK");
    });
    // The database's own error text is appended to the fixed advice, so the expected message names
    // the unknown column.
    l.agente.expectMessage(ui::mtError,
                           "Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"
                           "ORA-00904: \"NAO_EXISTE\": invalid identifier",
                           {ui::mrOk}, ui::mrOk);
    // After the message the dialog has to be answered a second time. Cancel is the way out here,
    // and the former statement must be back by then.
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
    ui::user::press(*l.f, "B_Filtro");
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    EXPECT_EQ(l.q.SQL().Text(), antes);
    // A criterion is remembered once it has been accepted; a refused one leaves this empty.
    EXPECT_TRUE(l.f->GetCriterioFiltro().empty());
}

TEST(FormsFiltroGlobal, OperatorButtonsQuoteValuesAndOrderingComesBack) {
    Lista l;
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& fm) {
        auto& f = static_cast<TF_FiltroGlobal&>(fm);
        ui::user::type(f, "ListFieldWhere", "NOME");
        // Each press appends a piece to the criterion. Contendo and = ask for a value, OU adds the
        // connector without asking, so two inputs are queued for three buttons, in the order of
        // the presses.
        for (const char* operador : {"Contendo", "OU", "="}) ui::user::press(f, operador);
        ui::user::tab(f, "TabSheet2");
        ui::user::type(f, "ListFieldOrder", "CODIGO");
        // The box is ticked before the column is added, because the direction goes into the list
        // together with the column.
        ui::user::press(f, "ckDesc");
        ui::user::press(f, "B_adiciona");
        ui::user::press(f, "B_OK");
    });
    l.agente.expectInput("Contendo", "'B");
    l.agente.expectInput("Valor igual a", "ALFA");
    ui::user::press(*l.f, "B_Filtro");
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    // The typed 'B becomes '%''B%': its quote is doubled and the wildcards are put around it. The
    // two spaces after OR are the connector's trailing one and the leading one that each
    // comparison carries.
    EXPECT_EQ(l.f->GetCriterioFiltro(), " \"NOME\" like '%''B%' OR  \"NOME\" = 'ALFA'");
    // Here the quotes enclose the whole list entry, column and direction together, since an entry
    // with a space is quoted in comma text. In the SQL checked next they enclose the column name
    // alone.
    EXPECT_EQ(l.f->ULTIMO_ORDER_BY_Filtro, "\"CODIGO desc\"");
    EXPECT_NE(l.q.SQL()[0].find("/* Clausula ORDER BY */ order by \"CODIGO\" desc"), std::string::npos);
    // ALFA satisfies the second comparison, but the parameter in the base still excludes it, so
    // one row is left.
    EXPECT_EQ(l.nomes(), std::vector<std::string>{"O'BRIEN"});
}

TEST(FormsFiltroGlobal, CancelLeavesQueryAndCriterion) {
    Lista l;
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& f) {
        ui::user::type(f, "MemoWhere", "\"CODIGO\" = 2");
        ui::user::press(f, "B_OK");
    });
    ui::user::press(*l.f, "B_Filtro");
    // Taken after a first filter was accepted. Cancel must then bring back that filter, which a
    // test starting from an unfiltered query could not tell from clearing everything.
    const std::string antes = l.q.SQL().Text();
    l.agente.expectForm("TF_FiltroGlobal", [](ui::Form& f) {
        ui::user::type(f, "MemoWhere", "\"CODIGO\" = 3");
        ui::user::press(f, "B_Cancela");
    });
    ui::user::press(*l.f, "B_Filtro");
    EXPECT_EQ(l.q.SQL().Text(), antes);
    EXPECT_EQ(l.f->GetCriterioFiltro(), "\"CODIGO\" = 2");
}

TEST(FormsFiltroGlobal, AplicaFiltroNarrowsHiddenAndRefusalEndsSilently) {
    Lista l;
    l.f->AplicaFiltro("X.CODIGO = 4");
    EXPECT_EQ(l.nomes(), std::vector<std::string>{"BETA"});
    // The hidden condition is remembered apart from the user's criterion, so that a later dialog
    // filter can be combined with it.
    EXPECT_EQ(l.f->ULTIMA_CONDICAO_EXTRA, "X.CODIGO = 4");
    l.agente.expectMessage(ui::mtError,
                           "Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"
                           "ORA-00904: \"X.NADA\": invalid identifier",
                           {ui::mrOk}, ui::mrOk);
    // A refused hidden filter shows its message and aborts the caller.
    try {
        // The call must not return normally: the message is shown first, then EAbort leaves
        // AplicaFiltro, and the line after it is reached only if the abort is missing.
        l.f->AplicaFiltro("X.NADA = 4");
        ADD_FAILURE() << "não abortou";
    } catch (const ui::EAbort&) {
    }
    // The query still delivers the rows of the last accepted condition, so the refusal did not
    // leave the rejected text behind.
    EXPECT_EQ(l.nomes(), std::vector<std::string>{"BETA"});
}

// An entry with a space or a quote is enclosed in quotes and its inner quotes are doubled, so A"B
// is written "A""B"; a plain word stays bare. Reading also accepts quotes that were not needed,
// and empty text gives no entries rather than one empty entry.
TEST(FormsComaTexto, RoundTripsQuotedEntries) {
    const std::vector<std::string> itens{"CODIGO", "NOME desc", "A\"B"};
    EXPECT_EQ(ParaComaTexto(itens), "CODIGO,\"NOME desc\",\"A\"\"B\"");
    EXPECT_EQ(DeComaTexto(ParaComaTexto(itens)), itens);
    EXPECT_EQ(DeComaTexto("\"NOME\""), std::vector<std::string>{"NOME"});
    EXPECT_TRUE(DeComaTexto("").empty());
}

TEST(FormsAtualizaValueFields, RefreshesTheRowWithoutWriting) {
    QueryBanco qb;  // outlives the form that closes it
    Lista l;
    l.f->MainTable = &qb.q;
    l.f->MainTableFiltro = nullptr;
    // The fixture has already shown the form with its own query, so it is hidden and shown again
    // to make the form open the table just assigned.
    l.f->Hide();
    l.f->Show();
    qb.q.Locate("CODIGO", 3);
    // The row changes in the database while the open dataset still holds the old name.
    // AtualizaValueFields finds the current row by the key field it is given and fetches the new
    // values.
    l.banco->execute("UPDATE KORVA.BANCO SET NOME = 'NOVO' WHERE CODIGO = 3");
    l.f->AtualizaValueFields("CODIGO");
    EXPECT_EQ(qb.q.FieldByName("NOME").AsString(), "NOVO");
    // The refreshed values must not count as edits, or a later apply would write them back to the
    // table.
    EXPECT_FALSE(qb.q.UpdatesPending());
    EXPECT_EQ(qb.upd.ModifySQL[0].rfind("UPDATE KORVA.BANCO", 0), 0u);
    l.banco->execute("DELETE FROM KORVA.BANCO WHERE CODIGO = 3");
    l.f->AtualizaValueFields("CODIGO");
    // With the row gone from the database there is nothing to fetch; the call neither fails nor
    // blanks the fields, and the last known name stays.
    EXPECT_EQ(qb.q.FieldByName("NOME").AsString(), "NOVO");
}

namespace {

// Fixture for the base that owns its query: MainTable is a member of the form, so the SQL is
// filled in after creation and no separate query has to outlive it.
struct Lista5 {
    BancoForms banco;
    ui::ScriptedAgent agente;
    TF_EntryGrid5* f;
    Lista5() {
        for (const char* ins : {"INSERT INTO KORVA.BANCO VALUES (1, 'ALFA', 45000, 10)",
                                "INSERT INTO KORVA.BANCO VALUES (2, 'O''BRIEN', 45351, 20)",
                                "INSERT INTO KORVA.BANCO VALUES (3, 'BETA', 45352, 30)"})
            banco->execute(ins);
        f = ui::createForm<TF_EntryGrid5>(nullptr);
        // Each part stands on a line of its own because the filter and the sort work by lines:
        // conditions go in after the WHERE marker, and the ordering is the line after the ORDER BY
        // marker.
        for (const char* l : {"SELECT * FROM (", "SELECT CODIGO, NOME, DATA_CADASTRO, SALDO FROM KORVA.BANCO", ") X",
                              "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY CODIGO"})
            f->MainTable.SQL().Add(l);
        f->Show();
    }
    ~Lista5() { f->Free(); }
    std::vector<int> codigos() {
        std::vector<int> r;
        for (f->MainTable.First(); !f->MainTable.Eof(); f->MainTable.Next())
            r.push_back(int(f->MainTable.FieldByName("CODIGO").AsInteger()));
        return r;
    }
    // One scripted run of the criteria builder: rows typed into its criteria table, then OK.
    void filtra(std::vector<std::vector<const char*>> linhas, const std::function<void()>& depois = {}) {
        // The rows are captured by copy, since the agent holds on to the handler until the dialog
        // opens.
        agente.expectForm("TF_FiltroGlobal2", [linhas](ui::Form& fm) {
            auto& f = static_cast<TF_FiltroGlobal2&>(fm);
            while (!f.Q_Criterio.IsEmpty()) f.ExcluiCriterio();
            for (const auto& l : linhas) {
                f.Q_Criterio.Append();
                const char* nomes[] = {"CONECTOR", "CAMPO", "OPERADOR", "VALOR1", "VALOR2"};
                // A row may be shorter than the list of names: NULO needs three entries and leaves
                // both values unset. More than five would read past the end of the array.
                for (size_t i = 0; i < l.size(); ++i) f.Q_Criterio.FieldByName(nomes[i]).SetAsString(l[i]);
                f.Q_Criterio.Post();
            }
            ui::user::press(f, "B_OK");
        });
        // Runs after the dialog has been queued and before the press, so whatever it queues is
        // expected after the first dialog.
        if (depois) depois();
        ui::user::press(*f, "B_Filtro");
    }
};

}  // namespace

TEST(FormsEntryGrid5, ButtonsFollowRightsAndRows) {
    Lista5 l;
    EXPECT_TRUE(l.f->B_Altera->Enabled());
    EXPECT_TRUE(l.f->B_Exclui->Enabled());
    EXPECT_TRUE(l.f->Imprime1->Enabled);
    l.f->Hide();
    direitos() = {1, 1, 1};
    l.f->Show();
    EXPECT_FALSE(l.f->B_Novo->Enabled());
    EXPECT_FALSE(l.f->B_Exclui->Enabled());
    // All three rights are withheld, yet the caption stays &Altera; unlike the other base, this
    // one does not switch to &Visualiza.
    EXPECT_EQ(l.f->B_Altera->Caption(), "&Altera");
    l.banco->execute("DELETE FROM KORVA.BANCO");
    // The rights are given back so that the empty table alone can explain the disabled buttons
    // that follow.
    direitos() = {};
    l.f->Hide();
    // An open result would still hold the deleted rows; closing it makes the next Show read the
    // table again.
    l.f->MainTable.Close();
    l.f->Show();
    EXPECT_FALSE(l.f->B_Altera->Enabled());
    EXPECT_FALSE(l.f->B_Exclui->Enabled());
    EXPECT_FALSE(l.f->B_Print->Enabled());
    EXPECT_FALSE(l.f->Altera1->Enabled);
}

TEST(FormsFiltroGlobal2, CriteriaBecomeBoundWhereLinesAndStayForTheNextUse) {
    Lista5 l;
    l.filtra({{"E", "NOME", "CONTENDO", "O'B"}, {"OU", "CODIGO", "IGUAL", "3"}});
    EXPECT_TRUE(l.agente.done()) << testing::PrintToString(l.agente.failures());
    EXPECT_EQ(l.codigos(), (std::vector<int>{2, 3}));
    const std::string sql = l.f->MainTable.SQL().Text();
    // The first row's connector is dropped, since nothing precedes it, while the second row's OU
    // becomes OR. Parameters are numbered by row, and the ordering line stays behind its marker.
    EXPECT_NE(sql.find("/* Clausula WHERE */\nWHERE \n  \"NOME\" LIKE :CRITERIO_1\nOR  \"CODIGO\" = :CRITERIO_2\n"
                       "/* Clausula ORDER BY */\nORDER BY CODIGO\n"),
              std::string::npos)
        << sql;
    EXPECT_EQ(sql.find("O'B"), std::string::npos);
    // The accepted rows are copied to the form, from where the next dialog starts. That is why the
    // helper deletes what it finds before typing its own.
    EXPECT_EQ(l.f->Q_Criterio_Filtro2.RecordCount(), 2);
    // Again with every row deleted: the former criteria go.
    l.filtra({});
    EXPECT_EQ(l.codigos(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.f->MainTable.SQL().Text().find("CRITERIO"), std::string::npos);
}

TEST(FormsFiltroGlobal2, OperatorsListsAndDates) {
    struct Caso {
        std::vector<const char*> linha;
        std::vector<int> codigos;
    };
    // A value list may hold numbers or quoted literals, where O''BRIEN stands for O'BRIEN. ENTRE
    // includes its limits: 15 to 30 takes both 20 and 30. The date is read day first, so
    // 01/03/2024 matches 45352 but not 45351, the day before. In 15,5 the comma is the decimal
    // sign, leaving just the 10.
    const Caso casos[] = {
        {{"E", "CODIGO", "DENTRO", "1, 3"}, {1, 3}},
        {{"E", "NOME", "DENTRO", "'ALFA','O''BRIEN'"}, {1, 2}},
        {{"E", "SALDO", "ENTRE", "15", "30"}, {2, 3}},
        {{"E", "DATA_CADASTRO", "MAIOR IGUAL", "01/03/2024"}, {3}},
        {{"E", "NOME", "INICIADO", "B"}, {3}},
        {{"E", "NOME", "FINALIZADO", "FA"}, {1}},
        {{"E", "SALDO", "MENOR", "15,5"}, {1}},
        {{"E", "NOME", "NULO"}, {}},
    };
    for (const Caso& c : casos) {
        // Each case gets a fresh form, so the criteria kept from one cannot narrow the next.
        Lista5 l;
        l.filtra({c.linha});
        EXPECT_TRUE(l.agente.done()) << c.linha[2] << testing::PrintToString(l.agente.failures());
        EXPECT_EQ(l.codigos(), c.codigos) << c.linha[2] << " " << l.f->MainTable.SQL().Text();
    }
}

TEST(FormsFiltroGlobal2, ValuesThatWouldChangeTheStatementAreRefused) {
    struct Caso {
        std::vector<const char*> linha;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{"E", "CODIGO", "DENTRO", "1) OR (1=1"}, "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "'A') OR ('1'='1"}, "Erro no Critério de Seleção!"},
        // A text column takes any value bound, so only the refusal of quotes and parentheses outside
        // a literal tells these from values.
        {{"E", "NOME", "DENTRO", "A) OR (1=1"}, "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "'ALFA', A' OR 'B"}, "Erro no Critério de Seleção!"},
        {{"E", "NOME", "DENTRO", "ALFA, (BETA"}, "Erro no Critério de Seleção!"},
        {{"E", "CODIGO", "IGUAL", "1 OR 1=1"}, "Erro no Critério de Seleção!"},
        {{"E", "NADA", "IGUAL", "1"}, "Erro no Critério de Seleção!"},
        {{"E", "DATA_CADASTRO", "IGUAL", "31/02/2024"}, "Data Inválida!\nFormato válido : DD/MM/AAAA"},
    };
    for (const Caso& c : casos) {
        Lista5 l;
        const std::string antes = l.f->MainTable.SQL().Text();
        // The refusal is answered and the dialog then cancelled, both queued behind the first
        // showing. Capturing by reference is enough, as filtra runs this before it returns.
        l.filtra({c.linha}, [&] {
            l.agente.expectMessage(ui::mtError, c.mensagem, {ui::mrOk}, ui::mrOk);
            l.agente.expectForm("TF_FiltroGlobal2", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
        });
        EXPECT_TRUE(l.agente.done()) << c.linha[3] << testing::PrintToString(l.agente.pending());
        EXPECT_EQ(l.f->MainTable.SQL().Text(), antes);
        EXPECT_EQ(l.codigos(), (std::vector<int>{1, 2, 3}));
        // Rows that were typed but refused are not kept for the next use either.
        EXPECT_EQ(l.f->Q_Criterio_Filtro2.RecordCount(), 0);
    }
}

// The grid view found by its name: each click on the same column reverses its order.
TEST(FormsEntryGrid5, GridViewTitleClickTogglesTheColumnsOrder) {
    Lista5 l;
    auto* grade = ui::make<ui::DBGrid>(l.f, "view_Bancos", l.f);
    grade->SetDataSource(&l.f->DS_MainTable);
    grade->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}};
    const auto& sql = l.f->MainTable.SQL();
    // The steps point into the grid's Columns, so the vector must not grow or be reassigned once
    // they are built.
    struct Passo {
        const ui::GridColumn* coluna;
        const char* ordem;
        std::vector<int> codigos;
    };
    // Sorted by name the codes run 1, 3, 2, for ALFA, BETA, O'BRIEN. Three clicks on that column
    // give ascending, descending, ascending; moving to the other column starts at ascending again.
    for (const Passo& p : {Passo{&grade->Columns[1], "ORDER BY \"NOME\" ASC", {1, 3, 2}},
                           Passo{&grade->Columns[1], "ORDER BY \"NOME\" DESC", {2, 3, 1}},
                           Passo{&grade->Columns[1], "ORDER BY \"NOME\" ASC", {1, 3, 2}},
                           Passo{&grade->Columns[0], "ORDER BY \"CODIGO\" ASC", {1, 2, 3}},
                           Passo{&grade->Columns[0], "ORDER BY \"CODIGO\" DESC", {3, 2, 1}}}) {
        l.f->CliqueTituloCxGrid("view_Bancos", *p.coluna);
        EXPECT_EQ(sql[sql.Count() - 1], p.ordem);
        // The marker must still be directly above the ordering, which shows that each click
        // replaced one line and left no older ordering between them.
        EXPECT_EQ(sql[sql.Count() - 2], "/* Clausula ORDER BY */");
        EXPECT_EQ(l.codigos(), p.codigos) << p.ordem;
    }
    EXPECT_EQ(l.f->OrdemColuna("view_Bancos", "CODIGO"), "DESC");
    // The direction is remembered for the column clicked last; NOME was left ascending but now
    // reports none.
    EXPECT_EQ(l.f->OrdemColuna("view_Bancos", "NOME"), "");
}

TEST(FormsEntryGrid5, TitleClickReplacesOrderingByLines) {
    Lista5 l;
    ui::DBGrid grade(nullptr);
    grade.SetDataSource(&l.f->DS_MainTable);
    l.f->CliqueTitulo(grade, {"Nome", "NOME"});
    const auto& sql = l.f->MainTable.SQL();
    // The plain click replaces the ORDER BY CODIGO of the fixture and writes no direction.
    EXPECT_EQ(sql[sql.Count() - 1], "ORDER BY \"NOME\"");
    EXPECT_EQ(sql[sql.Count() - 2], "/* Clausula ORDER BY */");
    EXPECT_EQ(l.codigos(), (std::vector<int>{1, 3, 2}));
}
