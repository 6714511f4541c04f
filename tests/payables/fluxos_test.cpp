// The detail form's other paths: the dialogs it drives, the search again after instalments, the
// minimum term on closing, the steps after a post and when an edit begins, and the show's hooks.
#include <gtest/gtest.h>

#include "CenarioTitulo.h"
#include "database/FixtureModalidade.h"
#include "payables/DialogosTitulo.h"
#include "payables/TituloPagarNota.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace payables_teste;
using payables::DialogoTitulo;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrCancel;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// The scripted agent hands its callbacks a plain ui::Form. Casting to a reference makes a wrong
// form throw std::bad_cast at once, so the callers need no null check.
TF_Titulo_Pagar_Detalhe& comoDetalhe(ui::Form& f) { return dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f); }

}  // namespace

// No DialogosArea is created here, unlike in the tests that open these dialogs, so the detail form
// has no form behind them. The refusal arrives as one message in c.erros instead of as a form the
// agent would have to answer.
TEST(PayablesFluxos, WithoutTheirUnitsTheDialogsRefuseInPortuguese) {
    Cenario c;
    const double k = c.titulo();
    // The modality row gives "SpeedButton3" something to act on. With an empty list the same
    // button reports nothing, and the expected refusal would never appear.
    c.fx().row("KORVA_FIN.TITULO_PAGAR_MODALIDADE", {{"ID_TITULO_PAGAR_MODALIDADE", 900}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR", 100.0}});
    c.abre(k);
    c.q().Edit();
    ui::user::tab(c.detalhe(), "TabSheet4");
    ui::user::press(c.detalhe(), "SpeedButton3");
    EXPECT_EQ(c.erros, (std::vector<std::string>{
                           "A tela Modalidade de Pagamento (TF_Titulo_Pagar_Detalhe_Modalidade) não faz parte desta versão do módulo."}));
    // The text for the instalment dialog is taken straight from the function, which shows that
    // title and class name follow the dialog asked for, without a second trip through the screen.
    EXPECT_EQ(payables::TextoDialogoIndisponivel(DialogoTitulo::GerarParcelas),
              "A tela Gerar Parcelas Contas Pagar (TF_GerarParcelasContasPagar) não faz parte desta versão do módulo.");
}

// "Exclui" of the costs and of the modalities on an empty list has no row to delete: it asks nothing
// and reports nothing (the scripted agent fails on any box).
TEST(PayablesFluxos, DeletingFromAnEmptyListAsksNothing) {
    DialogosArea dialogos;
    Cenario c;
    // There is no WHERE, so every employee row gets the permission, whichever user the scenario
    // runs as. The silence checked below then comes from the empty list and not from a missing
    // right.
    c.s().execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1");
    const double k = c.titulo({{"VALOR", 1000.0}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet2");
        // A failed ASSERT leaves this lambda but not the test around it. That is enough to skip
        // the presses, which would prove nothing about an empty list if a row were present.
        ASSERT_TRUE(d.Q_Custo_Titulo_Pagar.IsEmpty());
        ui::user::press(d, "b_exclui");
        ui::user::tab(d, "TabSheet4");
        ASSERT_TRUE(d.Q_Titulo_Modalidade.IsEmpty());
        ui::user::press(d, "SpeedButton3");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
}

// Follows one modality row through its life: added to a title not yet stored, reopened for a
// change that is given up, and finally protected from deletion when its invoice is closed. Each
// stage relies on the rows left by the one before.
TEST(PayablesFluxos, AddingAModalityStoresANewTitleFirst) {
    DialogosArea dialogos;
    Cenario c;
    database::FixtureModalidade(c.fx()).bancos().listas();
    c.novo();
    auto& d = c.detalhe();
    // The area's own forms behind the detail form's dialogs.
    EXPECT_EQ(d.Dialogo(DialogoTitulo::Custo)->Tela()->ClassName(), "TF_Titulo_Pagar_Detalhe_Custo");
    EXPECT_EQ(d.Dialogo(DialogoTitulo::Modalidade)->Tela()->ClassName(), "TF_Titulo_Pagar_Detalhe_Modalidade");
    // "Adiciona" stores the new title, then the modality form opens on a new row of the title's list;
    // the clerk enters the paying bank and the value and saves the row.
    std::vector<std::string> chamadas;
    // The expectation has to be in place before "SpeedButton1" is pressed, because the callback
    // runs during that press, while the modality form is on the screen. The count of 1 inside it
    // therefore proves that the title was stored before the form opened, not after.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1) << "the title is stored first";
        // The state is noted instead of asserted. If the list were not inserting, chamadas would
        // stay empty and the comparison after the press would fail.
        if (d.Q_Titulo_Modalidade.State() == data::DataSetState::Insert) chamadas.push_back("novo Q_Titulo_Modalidade");
        ui::user::type(f, "DBEdit2", "1");
        // Leaving the control with Tab is what carries the typed value to the row, so each entry
        // is followed by it before the save.
        ui::user::key(f, "Tab");
        ui::user::type(f, "dbeValorBB", "300");
        ui::user::key(f, "Tab");
        ui::user::press(f, "B_Grava");
        // A refused save leaves ModalResult at mrNone and the form open, so any other result shows
        // that "B_Grava" went through.
        EXPECT_NE(f.ModalResult(), ui::mrNone) << "the row was not stored";
    });
    ui::user::tab(d, "TabSheet4");
    ui::user::press(d, "SpeedButton1");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(chamadas, (std::vector<std::string>{"novo Q_Titulo_Modalidade"}));
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1);
    // Storing the title for the modality's sake does not end the clerk's work on it: the title is
    // back in editing, and its row count is still 1.
    EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
    EXPECT_EQ(d.Q_Titulo_Modalidade.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(d.Q_Total_Modalidade.FieldByName("VALOR_TOTAL").AsFloat(), 300);
    // "Modifica" opens the form on the stored row, which the clerk leaves.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
        if (d.Q_Titulo_Modalidade.State() == data::DataSetState::Edit) chamadas.push_back("altera Q_Titulo_Modalidade");
        EXPECT_DOUBLE_EQ(d.Q_Titulo_Modalidade.FieldByName("VALOR").AsFloat(), 300);
        // The opening fills the drawer's document, still empty on this row, so leaving asks; the clerk
        // gives it up.
        c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, mrCancel}, mrNo);
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(d, "SpeedButton2");
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(chamadas, (std::vector<std::string>{"novo Q_Titulo_Modalidade", "altera Q_Titulo_Modalidade"}));
    // The title of a closed invoice, opened as the invoice's header opens it: "Exclui" is disabled and
    // out of the clerk's reach, and the row stays.
    const double chave = c.q().FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    // The edit left open by the steps above is dropped before the browse goes away. The title's
    // key was read first, since the reopening below needs it.
    c.q().Cancel();
    c.browse->Free();
    // After Free the pointer would dangle, so it is cleared at once. What follows works from the
    // saved key, the session and the agent, not from the old browse or its detail form.
    c.browse = nullptr;
    bool aberto = false;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        aberto = true;
        auto& fechado = comoDetalhe(f);
        ui::user::tab(f, "TabSheet4");
        EXPECT_FALSE(fechado.SpeedButton3->Enabled());
        EXPECT_THROW(ui::user::press(f, "SpeedButton3"), ui::AgentFailure);  // out of reach
        f.Close();
    });
    // The second argument says that the invoice is closed, which is what disables "Exclui" on the
    // modalities. The other tests of this file pass false and get a title that can be edited.
    payables::AlteraTituloNota(chave, true);
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asInt(), 1) << "nothing deleted";
}

// Four titles are stored and two must come back: the settled one and the one due yesterday drop
// out, while the open title of company 2 stays in although the search began from a title stored
// without naming a company.
TEST(PayablesFluxos, ClosingAfterInstalmentsSearchesTheOpenTitlesNotYetOverdueOfEveryCompany) {
    DialogosArea dialogos;
    Cenario c;
    const double aberto1 = c.titulo();
    const double aberto2 = c.titulo({{"CODIGO_EMPRESA", 2}});
    c.titulo({{"DATA_BAIXA", db::Value::dateTime(hoje() - 1)}});
    c.titulo({{"DATA_VENCIMENTO", db::Value::dateTime(hoje() - 1)}});
    c.abre(aberto1);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        // "Gerar Parcelas" opened and left: the instalment run counts as done.
        c.agente.expectForm("TF_GerarParcelasContasPagar", [](ui::Form& g) { g.Close(); });
        ui::user::press(f, "b_parcela");
        f.Close();
    });
    // The press returns after the detail form has closed, so the search that follows the
    // instalments has already replaced the list when the rows are read below.
    ui::user::press(*c.browse, "B_Altera");
    EXPECT_TRUE(c.agente.done());
    std::vector<double> vistos;
    for (c.q().First(); !c.q().Eof(); c.q().Next()) vistos.push_back(c.q().FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
    // Comparing whole vectors checks the order and the absence of extra rows as well as the two
    // keys.
    EXPECT_EQ(vistos, (std::vector<double>{aberto1, aberto2}));
    EXPECT_TRUE(c.browse->CheckBox1->Checked());
    EXPECT_FALSE(c.browse->CheckBox2->Checked());
    EXPECT_FALSE(c.browse->CheckBox3->Checked());
}

// Closing is tried twice. The first close is refused and the form comes back; the second passes
// because the change has been dropped.
TEST(PayablesFluxos, TheMinimumTermStopsTheCloseOfAPostedTitleNotStored) {
    Cenario c;
    c.fx().rights("KORVA", false, true, false);
    c.s().execute("UPDATE KORVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 10 WHERE CODIGO_EMPRESA = 1");
    const double k = c.titulo();
    // The counter lives outside the callback, so both expectations advance the same number and the
    // callback can tell the first showing from the second.
    int turno = 0;
    const auto passo = [&](ui::Form& f) {
        auto& d = comoDetalhe(f);
        data::Query& q = d.Browse().Q_TituloPagar;
        if (++turno == 1) {
            q.Edit();
            // Due in 5 days against the minimum of 10 set above, so the close must be refused.
            q.FieldByName("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{hoje() + 5}));
            // Post leaves the new date in the dataset without storing the title, which is why the
            // rule still has to be met on closing and why CancelUpdates can undo it in the second
            // showing.
            q.Post();
        } else {
            // After the refusal the form returns on its first page.
            EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
            q.CancelUpdates();
        }
        f.Close();
    };
    // The three expectations follow the order the clerk meets them: the form, the refusal naming
    // the 10 days, and the form again.
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", passo);
    c.agente.expectMessage(ui::mtInformation, "O prazo de vencimento deve ser maior que 10 dias!", {mrOk}, mrOk);
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", passo);
    payables::AlteraTituloNota(k, false);
    EXPECT_EQ(turno, 2);
    EXPECT_TRUE(c.agente.done()) << (c.agente.pending().empty() ? "" : c.agente.pending()[0]);
}

TEST(PayablesFluxos, AfterAPostReplicationLocksTheCompany) {
    Cenario c;
    c.fx().config({{"UTILIZA_REPLICACAO_DADOS", 1}});
    // A new title as a header opens it, its company open to typing, saved with "Grava".
    c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        // Checked before the save so that the read-only state seen afterwards can be put down to
        // the post and not to the way the form opened.
        EXPECT_FALSE(d.DBEdit20->ReadOnly);
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(d.DBEdit20->ReadOnly);
        EXPECT_EQ(d.DBEdit20->Color_, ui::clBtnFace);
        EXPECT_FALSE(d.b_Empresa->Enabled());
        // Origins are looked up by their letter, so the check does not depend on the position of
        // the items. Locking is selective: "A" and "O" are closed while "T" stays available.
        EXPECT_FALSE(d.RG_Origem->ItemEnabled(d.IndiceOrigem("A")));
        EXPECT_FALSE(d.RG_Origem->ItemEnabled(d.IndiceOrigem("O")));
        EXPECT_TRUE(d.RG_Origem->ItemEnabled(d.IndiceOrigem("T")));
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1);
}

// The stored row is changed behind the open list, and the test shows when the form notices: the
// list keeps the old values until editing begins, and the edit then brings in the stored ones.
TEST(PayablesFluxos, AnEditTakesTheStoredApprovalAndDueDate) {
    Cenario c;
    const double k = c.titulo({{"SITUACAO_APROVACAO", "N"}});
    c.abre(k);
    c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A', DATA_VENCIMENTO = :D WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                  {{"D", db::Value::dateTime(hoje() + 40)}, {"K", k}});
    // The list still says "Pendente" for the "N" it loaded, although the table already holds "A".
    // Without this check the later "Aprovado" could have come from an earlier refresh.
    EXPECT_EQ(c.q().FieldByName("SITUACAO").AsString(), "Pendente");
    // The list's "Altera" puts the title into editing.
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
        EXPECT_EQ(c.q().FieldByName("SITUACAO_APROVACAO").AsString(), "A");
        EXPECT_EQ(c.q().FieldByName("SITUACAO").AsString(), "Aprovado");
        EXPECT_DOUBLE_EQ(c.q().FieldByName("DATA_VENCIMENTO").AsFloat(), hoje() + 40);
        // The showing gives the values the currency's mask; an edit begun on the screen (a field typed
        // into after a save) gives the net value its own format.
        ui::user::press(d, "B_Grava");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        // Typing can begin a new edit only from Browse. If the save had left the title in editing,
        // the state and format checks below would pass or fail for the wrong reason.
        ASSERT_EQ(c.q().State(), data::DataSetState::Browse);
        c.digita("DBEdit11", "BANCO-1");
        EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
        EXPECT_EQ(c.q().FieldByName("VALOR_LIQUIDO").DisplayFormat, "##,###,##0.00");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesFluxos, ApprovalRulesWithPaymentApprovalOn) {
    struct Caso {
        const char* situacao;
        const char* origem;
        // Expected in this order: the title number enabled, the value enabled, and TabSheet6
        // visible. An approved title ("A") keeps its number open but locks the value and shows the
        // tab; "N" and "V" leave the value open and hide it.
        bool numero, valor, aba;
    };
    for (const Caso& k : {Caso{"A", "D", true, false, true}, Caso{"N", "D", true, true, false}, Caso{"V", "P", true, true, false}}) {
        // A scenario per case, so that no title, setting or pending expectation carries over to
        // the next one.
        Cenario c;
        c.fx().config({{"APROVACAO_PAGAMENTO", 1}});
        c.s().execute("UPDATE KORVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1");
        const double t = c.titulo({{"SITUACAO_APROVACAO", k.situacao}, {"ORIGEM", k.origem}});
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
            auto& d = comoDetalhe(f);
            EXPECT_EQ(d.DBEdit1->Enabled(), k.numero) << k.situacao << k.origem;
            EXPECT_EQ(d.DBEdit7->Enabled(), k.valor) << k.situacao << k.origem;
            EXPECT_EQ(d.TabSheet6->Visible(), k.aba) << k.situacao << k.origem;
            // The std::string makes this a comparison of text; two const char* would be compared
            // by address.
            if (std::string(k.origem) == "P") {
                EXPECT_TRUE(d.RG_Origem->ItemEnabled(3));
                EXPECT_FALSE(d.RG_Origem->ItemEnabled(0));
            }
            f.Close();
        });
        payables::AlteraTituloNota(t, false);
        EXPECT_TRUE(c.agente.done()) << k.situacao;
    }
}

TEST(PayablesFluxos, TheShowRunsItsHooksInOrderAndTheApportionmentPanelFollowsTheChart) {
    Cenario c;
    c.fx().config({{"PLANO_CONTAS_UNIFICADO", 1}});
    const double k = c.titulo();
    c.abre(k);
    std::vector<int> passos;
    // i is captured by value so that each hook keeps its own number, while passos is shared by
    // reference. The hooks are set before "B_Altera" because that press is what shows the form.
    for (int i = 1; i <= 20; ++i) c.detalhe().PassoExibicao[size_t(i)] = [&passos, i](TF_Titulo_Pagar_Detalhe&) { passos.push_back(i); };
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = comoDetalhe(f);
        EXPECT_TRUE(d.Panel12->Visible());
        EXPECT_EQ(d.DBGrid2->Columns[2].Caption, "Conta Contábil");
        EXPECT_EQ(d.plano_contas_unificado, 1);
        f.Close();
    });
    ui::user::press(*c.browse, "B_Altera");
    std::vector<int> esperado;
    for (int i = 1; i <= 20; ++i) esperado.push_back(i);
    // The list must be exactly 1 to 20, so a hook left out, run twice or run out of turn fails
    // here, as would a second run of the whole show.
    EXPECT_EQ(passos, esperado);
    EXPECT_TRUE(c.agente.done());
}

// Two titles are involved: the changed one, which "B_Novo" stores without asking, and the new one
// it starts, which the clerk gives up on closing.
TEST(PayablesFluxos, NewStoresTheTitleAndStartsAnother) {
    Cenario c;
    const double k = c.titulo();
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = comoDetalhe(f);
        data::Query& q = d.Browse().Q_TituloPagar;
        ui::user::type(f, "DBEdit1", "ALTERADO");
        ui::user::press(f, "B_Novo");
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "D");
        EXPECT_TRUE(d.b_parcela->Enabled());
        EXPECT_TRUE(d.DBEdit20->Enabled());
        f.Close();
    });
    // The question is met when the callback closes the form with the new title still unsaved. It
    // does not concern the first title, already stored by then.
    c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?", {mrYes, mrNo, mrCancel}, mrNo);
    const payables::ResultadoTituloNota r = payables::AlteraTituloNota(k, false);
    // nao_gravou speaks of the title given up at the end. The changed number is in the table all
    // the same, and the count of 1 shows that the second title never got there.
    EXPECT_TRUE(r.nao_gravou);
    EXPECT_TRUE(c.agente.done()) << (c.agente.failures().empty() ? "" : c.agente.failures()[0]);
    EXPECT_EQ(c.coluna(k, "NUMERO_TITULO"), "ALTERADO");
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 1);
}

TEST(PayablesFluxos, TheFavouredTabSetsTheLabelAndMaskFromTheRow) {
    Cenario c;
    c.fx().config({{"MASCARA_CNPJ", "99.999.999/9999-99;0;_"}, {"MASCARA_CPF", "999.999.999-99;0;_"}});
    const double k = c.titulo();
    c.abre(k);
    auto& d = c.detalhe();
    c.q().Edit();
    // The person type is set on the row itself, before the tab is opened, so the label and mask
    // have to come from the row's value. The two configured masks differ, and a wrong choice would
    // show.
    c.q().FieldByName("TIPO_PESSOA_FAVORECIDO_CCE").SetAsString("J");
    ui::user::tab(d, "tbFavorecido");
    EXPECT_EQ(d.lblCNPJ->Caption(), "CNPJ");
    EXPECT_EQ(c.q().FieldByName("CGC_FAVORECIDO").EditMask, "99.999.999/9999-99;0;_");
}

// The percentages of a table are turned into cost rows of the title, each rounded to cents, with
// the title's own value left as it was.
TEST(PayablesFluxos, AnApportionmentTableBecomesTheTitlesCosts) {
    Cenario c;
    c.fx().config({{"PLANO_CONTAS_UNIFICADO", 1}});
    c.fx().row("KORVA_GER.TABELA_RATEIO", {{"ID_TABELA_RATEIO", 7}, {"DESCRICAO", "RATEIO ADM"}});
    // The cost list shows the rows of a registered commitment only.
    for (int e : {11, 12}) c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", e}, {"DESCRICAO", "CONTA " + std::to_string(e)}});
    c.fx().row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 7}, {"CODIGO_EMPENHO", 11}, {"PERCENTUAL", 33.333}});
    c.fx().row("KORVA_GER.TABELA_RATEIO_ITEM", {{"ID_TABELA_RATEIO", 7}, {"CODIGO_EMPENHO", 12}, {"PERCENTUAL", 66.667}});
    const double k = c.titulo({{"VALOR", 250.0}});
    c.abre(k);
    c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
        ui::user::tab(d, "TabSheet2");
        c.digita("Edit2", "7");
        EXPECT_EQ(d.Label44->Caption(), "RATEIO ADM");
        c.agente.expectMessage(ui::mtConfirmation, "Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADM?",
                               {mrYes, mrNo}, mrYes);
        ui::user::press(d, "SpeedButton5");
        // Checked while still on the screen, so that the rows read below are known to come after
        // the question was answered Yes.
        EXPECT_TRUE(c.agente.done());
        EXPECT_EQ(c.coluna(k, "VALOR"), "250");
        std::vector<std::string> custos;
        for (d.Q_Custo_Titulo_Pagar.First(); !d.Q_Custo_Titulo_Pagar.Eof(); d.Q_Custo_Titulo_Pagar.Next())
            custos.push_back(d.Q_Custo_Titulo_Pagar.FieldByName("CODIGO_EMPENHO").AsString() + ":" +
                             d.Q_Custo_Titulo_Pagar.FieldByName("VALOR").AsString());
        // 33.333% of 250 is 83.3325, stored as 83,33, and 66.667% is 166.6675, stored as 166,67.
        // Together they make exactly 250,00, the title's value.
        EXPECT_EQ(custos, (std::vector<std::string>{"11:83,33", "12:166,67"}));
        EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
