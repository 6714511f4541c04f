// The four look-up dialogs over a real query of the company database.
#include <gtest/gtest.h>

#include "BancoForms.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/forms/C_PesquisaGlobal5Report.h"

using namespace shell::forms;
using namespace forms_teste;

namespace {

// The dialogs count these columns from 1: code, name, active flag. The quoted aliases also serve
// as the captions shown in the grid and in the column list.
const char* const kSql =
    "SELECT ID_ENTIDADE \"Código\", RAZAO_SOCIAL \"Razão Social\", ATIVA ATIVO FROM KORVA_VEN.ENTIDADE";

// Opens the database and the scripted agent, then seeds four entities picked so that the searches
// give different counts: two names start with BRA, two end in LTDA, one holds a quote (doubled for
// SQL) and only number 3 is inactive.
struct Cenario {
    BancoForms banco;
    ui::ScriptedAgent agente;
    Cenario() {
        for (const char* i : {"INSERT INTO KORVA_VEN.ENTIDADE VALUES (1, 10, 'O''BRIEN LTDA', 1)",
                              "INSERT INTO KORVA_VEN.ENTIDADE VALUES (2, 20, 'BRASIL FOODS', 1)",
                              "INSERT INTO KORVA_VEN.ENTIDADE VALUES (3, 30, 'BRAVO CARNES', 0)",
                              "INSERT INTO KORVA_VEN.ENTIDADE VALUES (4, 40, 'ALFA LTDA', 1)"})
            banco->execute(i);
    }
};

// Frees the dialog when the scope ends, also when an ASSERT leaves the test early. Declare it
// after Cenario: destruction runs in reverse, so the form goes while the database and the agent
// still exist.
template <class F>
struct Dialogo {
    F* f = ui::createForm<F>(nullptr);
    ~Dialogo() { f->Free(); }
};

}  // namespace

TEST(FormsPesquisaGlobal, UpperCaseSearchWithQuoteFindsTheRowAndOkAnswers) {
    Cenario c;
    Dialogo<TF_PesquisaGlobal2> d;
    // The handler is only registered here; it runs inside Open, while the dialog is showing.
    c.agente.expectForm("TF_PesquisaGlobal2", [](ui::Form& f) {
        EXPECT_EQ(f.ActiveControl()->Name(), "Word_Search");
        // The word is typed in lower case and the stored name is in upper case, so finding it
        // needs the default case mode to convert it. The quote has to reach the database as data
        // without ending the SQL string.
        ui::user::type(f, "Word_Search", "o'brien");
        ui::user::press(f, "B_Pesquisa");
        auto& g = static_cast<TF_PesquisaGlobal2&>(f);
        EXPECT_EQ(g.Query.RecordCount(), 1);
        EXPECT_EQ(g.DBGrid1->Columns[1].Caption, "Razão Social");
        ui::user::press(f, "B_OK");
    });
    // DefaultOperator 1 is "Contendo" here.
    const data::Variant r = d.f->Open(kSql, 2, 2, 1, pgWordSearch);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(r.AsString(), "O'BRIEN LTDA");
    // The query is closed once Open returns, so the answer has to be taken from the return value
    // and not from the dataset.
    EXPECT_FALSE(d.f->Query.Active());
}

TEST(FormsPesquisaGlobal, CancelAndEscReturnNull) {
    // The scenario is built inside the loop, so each way of leaving the dialog gets its own rows
    // and its own script.
    for (const char* acao : {"B_Cancela", "Esc"}) {
        Cenario c;
        Dialogo<TF_PesquisaGlobal5> d;
        c.agente.expectForm("TF_PesquisaGlobal5", [acao](ui::Form& f) {
            // Wrapping the text in std::string compares its characters; comparing two char
            // pointers would compare addresses.
            if (std::string(acao) == "Esc")
                ui::user::key(f, "Esc");
            else
                ui::user::press(f, acao);
        });
        EXPECT_TRUE(d.f->Open(kSql, 1, 2, 3, pgWordSearch).IsNull()) << acao;
        EXPECT_TRUE(c.agente.done()) << acao << testing::PrintToString(c.agente.failures());
    }
}

TEST(FormsPesquisaGlobal, OperatorsAndCaseModes) {
    struct Caso {
        int operador;  // in TF_PesquisaGlobal5's list
        const char* radio;
        const char* valor;
        int linhas;
    };
    // The upper-case mode turns "bra" into BRA and finds BRASIL and BRAVO. The identical mode
    // leaves "ltda" as typed and finds nothing, whereas "LTDA" finds two. Operators 4 and 9
    // complement each other on the same value: one row matches, the other three do not.
    const Caso casos[] = {
        {1, "RadioMaiuscula", "bra", 2},   // Iniciado
        {2, "RadioMaiuscula", "ltda", 2},  // Finalizado
        {3, "RadioIdentico", "LTDA", 2},   // Contendo
        {3, "RadioIdentico", "ltda", 0},
        {3, "RadioMinuscula", "LTDA", 2},
        {4, "RadioIdentico", "ALFA LTDA", 1},
        {9, "RadioIdentico", "ALFA LTDA", 3},
    };
    for (const Caso& caso : casos) {
        Cenario c;
        Dialogo<TF_PesquisaGlobal5> d;
        c.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& f) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(f);
            // Operators are numbered from 1 and the list's items from 0, hence the subtraction:
            // operator 3 is item 2.
            ui::user::type(f, "ComboBox2", g.ComboBox2->Items.at(size_t(caso.operador - 1)));
            ui::user::press(f, caso.radio);
            ui::user::type(f, "Word_Search", caso.valor);
            // Two or more rows keep the dialog; exactly one answers at once.
            ui::user::press(f, "B_Localiza");
            EXPECT_EQ(g.Query.RecordCount(), caso.linhas) << caso.valor;
            // An empty result also leaves the dialog open. It is cancelled only while it has no
            // result yet, so the answer of a single-row search is not overwritten.
            if (g.ModalResult() == ui::mrNone) ui::user::press(f, "B_Cancela");
        });
        const data::Variant r = d.f->Open(kSql, 1, 2, 3, pgWordSearch, "Razão Social");
        // Only the case with exactly one row returns a value; the cases with none or several were
        // cancelled and give null.
        EXPECT_EQ(r.IsNull(), caso.linhas != 1) << caso.valor;
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

TEST(FormsPesquisaGlobal, RowidColumnsHiddenAndDefaultsCountThem) {
    Cenario c;
    Dialogo<TF_PesquisaGlobal5> d;
    c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& f) {
        auto& g = static_cast<TF_PesquisaGlobal5&>(f);
        EXPECT_FALSE(g.DBGrid1->Columns[0].Visible);
        // The ROWID column is left out of this list, yet the positions passed to Open still count
        // it: NOME is column 3 there although it is the second item here.
        EXPECT_EQ(g.ComboBox1->Items, (std::vector<std::string>{"Código", "NOME"}));
        EXPECT_EQ(g.ComboBox1->Text(), "NOME");
        EXPECT_EQ(g.ComboBox2->Text(), "Contendo");
        EXPECT_FALSE(g.B_Localiza->Enabled());
        ui::user::press(f, "B_OK");
    });
    const data::Variant r = d.f->Open(
        "SELECT ID_ENTIDADE ROWID, ID_ENTIDADE \"Código\", RAZAO_SOCIAL NOME FROM KORVA_VEN.ENTIDADE", 3, 3, 3,
        pgWordSearch, "NOME");
    EXPECT_EQ(r.AsString(), "ALFA LTDA");  // ordered by NOME
}

TEST(FormsPesquisaGlobal, FirstDialogWordSearchAndResults) {
    Cenario c;
    Dialogo<TF_PesquisaGlobal> d;
    // This dialog takes its SQL straight in the query, with the word as a parameter. Before a word
    // is typed all four rows are expected, so the parameter has to start with a pattern that
    // matches every name.
    d.f->Query.SQL().Add("SELECT ID_ENTIDADE, RAZAO_SOCIAL FROM KORVA_VEN.ENTIDADE WHERE RAZAO_SOCIAL LIKE :wordsearch");
    d.f->ResultField = 1;
    d.f->WordSearch = true;
    c.agente.expectForm("TF_PesquisaGlobal", [](ui::Form& f) {
        auto& g = static_cast<TF_PesquisaGlobal&>(f);
        EXPECT_EQ(g.Query.RecordCount(), 4);
        ui::user::press(f, "RadioButton2");
        ui::user::type(f, "Word_Search", "bra");
        ui::user::press(f, "B_Pesquisa");
        EXPECT_EQ(g.Query.RecordCount(), 2);
        // Title clicks keep the parameter and toggle the direction.
        OrdenaColunaGrid(*g.DBGrid1, {"", "RAZAO_SOCIAL"});
        // The first click sorts ascending, BRASIL before BRAVO, and the second descending. The
        // count of two afterwards shows that the typed word survived the reordering.
        EXPECT_EQ(g.Query.FieldByName("RAZAO_SOCIAL").AsString(), "BRASIL FOODS");
        OrdenaColunaGrid(*g.DBGrid1, {"", "RAZAO_SOCIAL"});
        EXPECT_EQ(g.Query.FieldByName("RAZAO_SOCIAL").AsString(), "BRAVO CARNES");
        EXPECT_EQ(g.Query.RecordCount(), 2);
        ui::user::press(f, "B_OK");
    });
    // BRAVO CARNES is the current row after the descending sort, so OK answers with its number, 3,
    // from result column 1.
    EXPECT_EQ(d.f->Open().AsInteger(), 3);
    // The other columns of the chosen row can still be read after the dialog has closed, also
    // counted from 1.
    EXPECT_EQ(d.f->GetResults(2).AsString(), "BRAVO CARNES");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(FormsPesquisaGlobal5Report, ActivePanelFiltersAndAsksForASituation) {
    Cenario c;
    Dialogo<TF_PesquisaGlobal5Report> d;
    c.agente.expectForm("TF_PesquisaGlobal5Report", [](ui::Form& f) {
        auto& g = static_cast<TF_PesquisaGlobal5Report&>(f);
        EXPECT_TRUE(g.pnlAtivo->Visible());
        EXPECT_EQ(g.Query.RecordCount(), 3);  // opens filtered on the active rows
        ui::user::press(f, "chkInativos");
        EXPECT_EQ(g.Query.RecordCount(), 4);
        // With both boxes on there were four rows; taking the active ones away leaves only number
        // 3, which closes the dialog without OK being pressed.
        ui::user::press(f, "chkAtivos");
        // The single inactive row answers at once.
    });
    d.f->parametrosPesquisa.Sql = kSql;
    const auto r = d.f->Open();
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, std::vector<std::string>{"3"});
    // Open resets its parameters, so a caller who reuses the dialog must fill them in again, as is
    // done before the second Open below.
    EXPECT_TRUE(d.f->parametrosPesquisa.Sql.empty());

    c.agente.expectForm("TF_PesquisaGlobal5Report", [](ui::Form& f) {
        // The active box is on again at this second opening although it was left off before, so
        // this press clears the last situation and brings up the message.
        ui::user::press(f, "chkAtivos");
        ui::user::press(f, "B_Cancela");
    });
    c.agente.expectMessage(ui::mtInformation, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !", {ui::mrOk},
                           ui::mrOk);
    d.f->parametrosPesquisa.Sql = kSql;
    EXPECT_FALSE(d.f->Open());
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(FormsPesquisaGlobal5Report, MultipleSelectionReturnsTheMarkedKeys) {
    Cenario c;
    Dialogo<TF_PesquisaGlobal5Report> d;
    c.agente.expectForm("TF_PesquisaGlobal5Report", [](ui::Form& f) {
        auto& g = static_cast<TF_PesquisaGlobal5Report&>(f);
        EXPECT_TRUE(g.pnlMultiplasSelecao->Visible());
        EXPECT_FALSE(g.pnlAtivo->Visible());
        EXPECT_TRUE(g.cxGrid1->Columns[0].CheckBox);
        g.SelecionarTodos();
        g.Query.First();
        g.cxGrid1->ToggleCheck(1, 0);  // the first row off again
        // Inverting twice must restore the marks: 2, 3, 4 becomes 1 and then 2, 3, 4 again.
        g.InverterSelecao();
        g.InverterSelecao();
        g.cxGrid1->Paint();
        EXPECT_EQ(g.cxGrid1->CellStyle(1, 1).Background, ui::RGB(10, 36, 106));
        ui::user::press(f, "B_OK");
    });
    // The constant 0 makes every row start unmarked, and the ordering by number fixes the order of
    // the returned keys.
    d.f->parametrosPesquisa.Sql = "SELECT 0 SEL, ID_ENTIDADE, RAZAO_SOCIAL FROM KORVA_VEN.ENTIDADE ORDER BY 2";
    d.f->parametrosPesquisa.utilizaMultiplasSelecao = true;
    d.f->parametrosPesquisa.DefaultField = 2;
    const auto r = d.f->Open();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    // A query that cannot open is swallowed: nothing comes back and the defaults are restored.
    d.f->parametrosPesquisa.Sql = "SELECT NADA FROM NENHUMA";
    // The previous Open restored this to false, so it is set again; otherwise the last check would
    // pass without showing that a failed opening resets it too.
    d.f->parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(d.f->Open());
    EXPECT_FALSE(d.f->parametrosPesquisa.utilizaMultiplasSelecao);
}
