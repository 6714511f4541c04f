// The record-form bases on a real cached-updates query over the bank table.
#include <gtest/gtest.h>

#include "BancoForms.h"
#include "platform/data/DataSource.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "shell/forms/C_DetailGrid2.h"
#include "shell/forms/C_DetailGrid5.h"
#include "shell/forms/GradeColuna.h"

using namespace shell::forms;
using namespace forms_teste;
using ui::mrCancel;
using ui::mrNo;
using ui::mrYes;

namespace {

const ui::DialogButtons kSimNaoCancela{mrYes, mrNo, mrCancel};
const char* const kGravar = "Dados alterados. Deseja gravar o registro?";

// A screen descending from a record base, as the bank screen does.
template <class Base>
struct TF_Banco : Base {
    data::DataSource DS_Banco{"DS_Banco"};
    ui::DBEdit* E_Codigo;
    ui::DBEdit* E_Nome;
    ui::Memo* M_Obs;
    ui::DBGrid* DBGrid1;
    ui::SpeedButton* B_Extra;
    // Counts the runs of OnShow, which the tests use to tell whether the screen was prepared
    // again.
    int mostrado = 0;
    explicit TF_Banco(ui::Component* owner) : Base(owner, "TF_Banco") {
        E_Codigo = ui::make<ui::DBEdit>(this, "E_Codigo", this);
        E_Nome = ui::make<ui::DBEdit>(this, "E_Nome", this);
        M_Obs = ui::make<ui::Memo>(this, "M_Obs", this);
        DBGrid1 = ui::make<ui::DBGrid>(this, "DBGrid1", this);
        DBGrid1->Columns = {{"Código", "CODIGO"}, {"Nome", "NOME"}};
        DBGrid1->TabStop = true;
        // Base depends on the template parameter, so inherited members such as ToolBar1 need
        // this-> to be found.
        B_Extra = ui::make<ui::SpeedButton>(this, "B_Extra", this->ToolBar1);
        // Off from the start, so that a restore after a read-only run can be told apart from
        // simply enabling everything.
        B_Extra->SetEnabled(false);
        for (auto* e : {E_Codigo, E_Nome}) e->TabStop = true;
        M_Obs->TabStop = true;
        E_Codigo->SetDataSource(&DS_Banco);
        E_Codigo->SetDataField("CODIGO");
        E_Nome->SetDataSource(&DS_Banco);
        E_Nome->SetDataField("NOME");
        DBGrid1->SetDataSource(&DS_Banco);
        // The query reaches the form with the call that opens it, so the data source is linked
        // here and not in the constructor. FirstTabField is set ahead of FormShow, and the focus
        // test expects E_Codigo to be active once the form is up.
        this->OnShow = [this](ui::Component* s) {
            ++mostrado;
            DS_Banco.SetDataSet(this->MainTable);
            this->FirstTabField = E_Codigo;
            this->FormShow(s);
        };
    }
};

// Created without an owner, so each test frees the form itself.
template <class F>
F* cria() {
    return ui::createForm<F>(nullptr);
}

// Counts rows in the table through the session, where RecordCount counts those the query holds.
// Tests compare both to catch a cache that disagrees with the database.
int linhas(BancoForms& b) { return int(b->scalar("SELECT COUNT(*) FROM KORVA.BANCO").asInt()); }
std::string nome(BancoForms& b, int codigo) {
    return b->scalar("SELECT NOME FROM KORVA.BANCO WHERE CODIGO = :C", {{"C", codigo}}).asString();
}

// banco comes first so that the database is registered before the query opens and is still there
// when the query is destroyed. Every scenario starts with the single row 1, ITAU, so a count of 1
// later means nothing was added.
struct Cenario {
    BancoForms banco;
    QueryBanco qb;
    ui::ScriptedAgent agente;
    Cenario() {
        banco->execute("INSERT INTO KORVA.BANCO (CODIGO, NOME) VALUES (1, 'ITAU')");
        qb.q.Open();
    }
};

}  // namespace

// No message is queued, so a question about saving would be an unexpected dialog.
TEST(FormsDetailGrid, UnchangedRecordClosesWithoutQuestion) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    c.agente.expectForm("TF_Banco", [](ui::Form& f) { ui::user::press(f, "B_Sair"); });
    // Modal: it returns only after the queued script has closed the form, so the checks below see
    // the final state.
    f->AlteraRegistro(c.qb.q);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.qb.q.State(), data::DataSetState::Browse);
    EXPECT_EQ(f->mostrado, 1);
    f->Free();
}

// Runs the same edit, ITAU to BRADESCO, against the three answers. No drops the change and Yes
// writes it. Cancel returns to the form with the change intact, so that case needs a second round,
// answered No, and ends with ITAU again.
TEST(FormsDetailGrid, CloseQuestionCancelKeepsNoCancelsYesSaves) {
    struct Caso {
        int resposta;
        const char* esperado;
    };
    for (const Caso& caso : {Caso{mrNo, "ITAU"}, Caso{mrYes, "BRADESCO"}, Caso{mrCancel, "ITAU"}}) {
        Cenario c;
        auto* f = cria<TF_Banco<TF_DetailGrid5>>();
        c.agente.expectForm("TF_Banco", [](ui::Form& f) {
            ui::user::type(f, "E_Nome", "BRADESCO");
            ui::user::press(f, "B_Sair");
        });
        c.agente.expectMessage(ui::mtConfirmation, kGravar, kSimNaoCancela, caso.resposta);
        // The queue must mirror the order on screen: form, question, form again, question again.
        // The extra pair is added only for Cancel.
        if (caso.resposta == mrCancel) {
            // The form stayed open with the change: a second close is answered No.
            c.agente.expectForm("TF_Banco", [&](ui::Form& f) {
                EXPECT_EQ(c.qb.q.FieldByName("NOME").AsString(), "BRADESCO");
                ui::user::press(f, "B_Sair");
            });
            c.agente.expectMessage(ui::mtConfirmation, kGravar, kSimNaoCancela, mrNo);
        }
        f->AlteraRegistro(c.qb.q);
        EXPECT_TRUE(c.agente.done()) << caso.resposta << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(nome(c.banco, 1), caso.esperado);
        // Checking the table is not enough: after No the discarded change must also have left the
        // query's cache, or a later save could write it.
        EXPECT_FALSE(c.qb.q.UpdatesPending());
        EXPECT_EQ(c.qb.q.FieldByName("NOME").AsString(), caso.esperado);
        f->Free();
    }
}

// The new record has code 7 and no name. Answering Yes makes the database refuse the insert, the
// error goes to the application's handler, and the form gets a second turn with the typed values
// still there. Answering No then discards the record.
TEST(FormsDetailGrid, FailingSaveOnCloseKeepsFormInEditWithValuesAndWritesNothing) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    c.agente.expectForm("TF_Banco", [](ui::Form& f) {
        ui::user::type(f, "E_Codigo", "7");  // NOME is required by the table
        ui::user::key(f, "Enter");           // leaving the edit writes the field
        ui::user::press(f, "B_Sair");
    });
    c.agente.expectMessage(ui::mtConfirmation, kGravar, kSimNaoCancela, mrYes);
    c.agente.expectForm("TF_Banco", [&](ui::Form& f) {
        // The record was started as an insert but comes back in Edit after the failed save.
        EXPECT_EQ(c.qb.q.State(), data::DataSetState::Edit);
        EXPECT_EQ(c.qb.q.FieldByName("CODIGO").AsInteger(), 7);
        // The failed save must have ended its transaction, or the next attempt would start inside
        // the old one.
        EXPECT_FALSE(c.banco->inTransaction());
        ui::user::press(f, "B_Sair");
    });
    c.agente.expectMessage(ui::mtConfirmation, kGravar, kSimNaoCancela, mrNo);
    f->NovoRegistro(c.qb.q);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.banco.erros);
    ASSERT_EQ(c.banco.erros.size(), 1u);
    EXPECT_NE(c.banco.erros[0].find("ORA-01400"), std::string::npos) << c.banco.erros[0];
    EXPECT_EQ(linhas(c.banco), 1);
    // The discarded record is gone from the query as well as absent from the table.
    EXPECT_EQ(c.qb.q.RecordCount(), 1);
    f->Free();
}

TEST(FormsDetailGrid, WithoutUpdateRightEverythingButSairIsOffUntilNextNewRecord) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    // Set after the scenario is built, because building it resets the rights to zero.
    direitos().noUpdate = 1;
    c.agente.expectForm("TF_Banco", [&](ui::Form&) {
        EXPECT_FALSE(f->B_Novo->Enabled());
        EXPECT_FALSE(f->B_Grava->Enabled());
        EXPECT_TRUE(f->B_Sair->Enabled());
        EXPECT_FALSE(f->Novo1->Enabled);
        EXPECT_FALSE(f->Grava1->Enabled);
        EXPECT_FALSE(f->Adiciona1->Enabled);
        EXPECT_TRUE(f->Sair1->Enabled);
        EXPECT_TRUE(f->DBGrid1->ReadOnly);
        // The read-only run takes the OnShow handler off the form, and it must be back once a new
        // record is opened.
        EXPECT_FALSE(f->OnShow);
        // With the right missing, the typed text must go nowhere: leaving raises no question and
        // the table still says ITAU.
        ui::user::type(*f, "E_Nome", "OUTRO");
        ui::user::press(*f, "B_Sair");  // never asks
    });
    f->AlteraRegistro(c.qb.q);
    EXPECT_EQ(nome(c.banco, 1), "ITAU");
    // A second read-only run keeps what the first recorded.
    c.agente.expectForm("TF_Banco", [](ui::Form& f) { ui::user::press(f, "B_Sair"); });
    f->AlteraRegistro(c.qb.q);

    direitos().noUpdate = 0;
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        // Enabled again only if the state noted in the first read-only run survived the second.
        // Had the second run noted the state afresh, it would have recorded this button as off.
        EXPECT_TRUE(f->B_Novo->Enabled());
        EXPECT_TRUE(f->B_Grava->Enabled());
        EXPECT_FALSE(f->B_Extra->Enabled());  // disabled before the read-only run
        EXPECT_TRUE(f->Novo1->Enabled);
        EXPECT_TRUE(f->Grava1->Enabled);
        EXPECT_FALSE(f->DBGrid1->ReadOnly);
        EXPECT_TRUE(f->OnShow);
        ui::user::press(fm, "B_Sair");
    });
    f->NovoRegistro(c.qb.q);
    EXPECT_EQ(f->mostrado, 3);  // the first read-only run showed it once, the second got it back
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    f->Free();
}

// Pins the order of a save: the record is posted, the changes are applied, the hook runs inside
// the open transaction, then comes the commit, and the cache is emptied last. One form turn is
// queued, so B_Grava must also end the modal run.
TEST(FormsDetailGrid, SaveRunsPostApplyCommitHookCommitThenEmptiesCache) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    std::vector<std::string> passos;
    c.qb.q.AfterPost = [&](data::DataSet&) { passos.push_back("Post"); };
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        f->OnCommit = [&](bool excluindo) {
            // The flag prints as 0 or 1, so a save gives "OnCommit0" and a delete would give
            // "OnCommit1".
            passos.push_back("OnCommit" + std::to_string(excluindo));
            EXPECT_TRUE(c.banco->inTransaction());
            EXPECT_TRUE(c.qb.q.UpdatesPending());  // applied, not yet committed to the cache
            // Visible before the commit because the query goes through the same session that made
            // the change.
            EXPECT_EQ(c.banco->scalar("SELECT NOME FROM KORVA.BANCO WHERE CODIGO = 2").asString(), "SANTANDER");
        };
        ui::user::type(fm, "E_Codigo", "2");
        ui::user::type(fm, "E_Nome", "SANTANDER");
        ui::user::press(fm, "B_Grava");
    });
    f->NovoRegistro(c.qb.q);
    EXPECT_EQ(passos, (std::vector<std::string>{"Post", "OnCommit0"}));
    EXPECT_FALSE(c.banco->inTransaction());
    EXPECT_FALSE(c.qb.q.UpdatesPending());
    EXPECT_EQ(nome(c.banco, 2), "SANTANDER");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    f->Free();
}

TEST(FormsDetailGrid, CommitHookErrorRollsBackAndKeepsTheRecordInEdit) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid5>>();
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        f->OnCommit = [](bool) { throw std::runtime_error("falha do gancho"); };
        ui::user::type(fm, "E_Codigo", "3");
        ui::user::type(fm, "E_Nome", "CAIXA");
        // The hook throws after the insert was applied, so the rollback has to take the row out
        // again, leaving the count at 1 in the next turn.
        ui::user::press(fm, "B_Novo");  // saves first: the failure inserts no new record
    });
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        EXPECT_EQ(c.qb.q.State(), data::DataSetState::Edit);
        EXPECT_EQ(c.qb.q.FieldByName("NOME").AsString(), "CAIXA");
        EXPECT_EQ(linhas(c.banco), 1);
        // Replaces the throwing hook, so the second attempt saves the same record without it being
        // typed again.
        f->OnCommit = [](bool) {};
        ui::user::press(fm, "B_Grava");
    });
    f->NovoRegistro(c.qb.q);
    EXPECT_EQ(c.banco.erros, std::vector<std::string>{"falha do gancho"});
    EXPECT_EQ(nome(c.banco, 3), "CAIXA");
    // Still 1, because the failed New never reached the step that prepares the screen for another
    // record.
    EXPECT_EQ(f->mostrado, 1);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    f->Free();
}

// OnShow runs twice: when the form opens and again after New has saved SICREDI and started a blank
// record. Leaving that untouched record asks nothing and returns the query to Browse.
TEST(FormsDetailGrid, NewButtonSavesInsertsAndPreparesTheScreenAgain) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        ui::user::type(fm, "E_Codigo", "4");
        ui::user::type(fm, "E_Nome", "SICREDI");
        ui::user::press(fm, "B_Novo");
        EXPECT_EQ(c.qb.q.State(), data::DataSetState::Insert);
        ui::user::press(fm, "B_Sair");
    });
    f->NovoRegistro(c.qb.q);
    EXPECT_EQ(nome(c.banco, 4), "SICREDI");
    EXPECT_EQ(f->mostrado, 2);
    EXPECT_EQ(c.qb.q.State(), data::DataSetState::Browse);
    f->Free();
}

// With pergunta false, version 5 takes retorno as the answer: 6 deletes and 7 keeps the row. With
// pergunta true it asks, and the answer on screen counts. The older base receives just the query
// and asks every time, so pergunta and retorno have no effect in its two cases.
TEST(FormsDetailGrid, DeleteAsksOrTakesTheCallersAnswer) {
    struct Caso {
        bool versao5;
        bool pergunta;
        int retorno;
        int resposta;  // 0: no question expected
        int linhasDepois;
    };
    const Caso casos[] = {
        {true, false, 7, 0, 1}, {true, false, 6, 0, 0}, {true, true, 0, mrNo, 1},
        {false, false, 6, mrNo, 1}, {false, false, 6, mrYes, 0},
    };
    for (const Caso& caso : casos) {
        Cenario c;
        if (caso.resposta)
            c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, caso.resposta);
        if (caso.versao5) {
            auto* f = cria<TF_DetailGrid5>();
            f->ExcluiRegistro(c.qb.q, caso.pergunta, caso.retorno);
            f->Free();
        } else {
            auto* f = cria<TF_DetailGrid2>();
            f->ExcluiRegistro(c.qb.q);
            f->Free();
        }
        EXPECT_EQ(linhas(c.banco), caso.linhasDepois) << caso.versao5 << caso.retorno << caso.resposta;
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// The hook fails while deleting, after which both the table and the query must hold the row again.
// No form is on screen here, so the exception reaches the caller instead of the application's
// handler.
TEST(FormsDetailGrid, FailedDeleteRollsBackAndBringsTheRowBack) {
    Cenario c;
    auto* f = cria<TF_DetailGrid5>();
    f->OnCommit = [](bool excluindo) {
        if (excluindo) throw std::runtime_error("não pode");
    };
    EXPECT_THROW(f->ExcluiRegistro(c.qb.q, false, 6), std::runtime_error);
    EXPECT_EQ(linhas(c.banco), 1);
    EXPECT_EQ(c.qb.q.RecordCount(), 1);
    EXPECT_FALSE(c.qb.q.UpdatesPending());
    f->Free();
}

TEST(FormsDetailGrid, EnterMovesFocusGridColumnsWrapMemoKeepsIt) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid2>>();
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        EXPECT_EQ(fm.ActiveControl(), f->E_Codigo);
        // Character 13 is the Enter key.
        fm.PressChar(13);
        EXPECT_EQ(fm.ActiveControl(), f->E_Nome);
        f->M_Obs->SetFocus();
        fm.PressChar(13);
        EXPECT_EQ(fm.ActiveControl(), f->M_Obs);
        f->DBGrid1->SetFocus();
        // The grid has two columns and starts on column 0, so Enter goes to 1 and then wraps to 0.
        // The focus stays in the grid instead of moving on to the next control.
        for (int esperado : {1, 0}) {
            fm.PressChar(13);
            EXPECT_EQ(fm.ActiveControl(), f->DBGrid1);
            EXPECT_EQ(ColunaSelecionada(*f->DBGrid1), esperado);
        }
        EXPECT_EQ(fm.ActiveControl(), f->DBGrid1);
        ui::user::press(fm, "B_Sair");
    });
    f->AlteraRegistro(c.qb.q);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    f->Free();
}

TEST(FormsDetailGrid, ViewOnlyDisablesSaveAndNewAndLeavesTheQueryAlone) {
    Cenario c;
    auto* f = cria<TF_Banco<TF_DetailGrid5>>();
    // Switched off beforehand, so the end of the test can tell restoring the earlier state from
    // enabling both buttons.
    f->B_Novo->SetEnabled(false);
    c.agente.expectForm("TF_Banco", [&](ui::Form& fm) {
        EXPECT_FALSE(f->B_Grava->Enabled());
        EXPECT_FALSE(f->Novo1->Enabled);
        // Viewing must not start an edit, which is what lets the form close without a question.
        EXPECT_EQ(c.qb.q.State(), data::DataSetState::Browse);
        ui::user::press(fm, "B_Sair");
    });
    f->ConsultaRegistro(c.qb.q);
    EXPECT_TRUE(f->B_Grava->Enabled());
    EXPECT_FALSE(f->B_Novo->Enabled());  // the later base restores what it found
    f->Free();
}
