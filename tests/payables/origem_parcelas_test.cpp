// The title's origin (the group's items, unlinking the invoices, the contract check, an advance's
// compensation) and the instalment generator (numbers, due dates, the invoice's remainder, the copied
// costs, the refusals that create nothing).
#include <gtest/gtest.h>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "payables/RegistroArea.h"
#include "payables/TituloPagarNota.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/ui/Application.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ConsoleScreen.h"
#include "platform/ui/UserAgent.h"

using namespace payables_teste;
using payables::TF_GerarParcelasContasPagar;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// Turns a date serial into day text, so two moments of one day compare equal and a failed check
// prints a readable date instead of a number.
std::string dia(double d) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{d}); }

// Runs the generator on the browse's title: count, date rule, base date, answers Yes.
void gera(Cenario& c, int n, int regra, double base, bool sucesso = true) {
    // The generator is reached through the scenario's detail form, so a title must have been
    // opened before this helper runs. A failing ASSERT_NE leaves this helper alone; the calling
    // test carries on to its own checks.
    TF_GerarParcelasContasPagar* g = payables::GeradorParcelasDe(c.detalhe());
    ASSERT_NE(g, nullptr);
    // Hiding first makes the Show that follows a change from hidden to visible, so the generator
    // starts from its opening state on each call.
    g->Hide();
    g->Show();  // as the button opens it
    ui::user::type(*g, "Edit1", std::to_string(n));
    // The base date shows under "Data Fixa" alone; the other rules keep the date typed there.
    ui::user::type(*g, "AdrockRadioGroup1", "Data Fixa");
    ui::user::type(*g, "cxDateEdit1", dia(base));
    // Rule 0 is "Data Fixa", which is already chosen at this point, so just the other rules switch
    // the group. The index is turned into the item's caption because the simulated user types
    // text, not positions.
    if (regra != 0) ui::user::type(*g, "AdrockRadioGroup1", g->AdrockRadioGroup1->Items.at(regra));
    // The answers are queued before the press because the boxes come up while the press is still
    // running. Their order matters too: the confirmation first, then the success box.
    c.agente.expectMessage(ui::mtInformation, "Confirma a criação das parcelas?", {mrYes, mrNo}, mrYes);
    if (sucesso) c.agente.expectMessage(ui::mtInformation, "Parcelas geradas com sucesso !", {mrOk}, mrOk);
    ui::user::press(*g, "B_OK");
}

// The instalments made (keys below the scenario's own titles): number, due date, value.
std::vector<std::string> parcelas(Cenario& c) {
    std::vector<std::string> v;
    // Sorting by key lists the instalments in the order they were created, which is the order the
    // tests write their expected vectors in. The source title is kept out by the key limit.
    const db::ResultSet r = c.s().query(
        "SELECT NUMERO_TITULO, DATA_VENCIMENTO, VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR < 5000"
        " ORDER BY SEQUENCIAL_TITULO_PAGAR");
    // One instalment becomes one text such as "1234-2 09/02/2025 100". The value is a plain
    // number, so 100 appears without decimals or separators.
    for (const auto& l : r.rows) v.push_back(l[0].asString() + " " + dia(l[1].asDateTime()) + " " + db::oracleNumberText(l[2].asDouble()));
    return v;
}

}  // namespace

// Checks both the size of the group and the lookup from origin letter to item index. Item 5 exists
// only with the academic setting, so the payroll item behind it moves from index 6 to 7; code that
// needs an item must ask IndiceOrigem and not keep a fixed number.
TEST(PayablesOrigem, TheGroupHasTheAcademicItemOnlyWhereItIsUsed) {
    for (int academico : {0, 1}) {
        Cenario c;
        // The setting is stored before the title is opened, so the group under test is read with
        // it in place.
        c.fx().config({{"UTILIZA_ACADEMICO", academico}});
        c.abre(c.titulo({{"ORIGEM", "L"}}));
        auto* g = c.detalhe().RG_Origem;
        EXPECT_EQ(g->Items.size(), academico ? 8u : 7u);
        EXPECT_EQ(c.detalhe().IndiceOrigem("L"), academico ? 7 : 6);
        // An origin with no item in the group gives -1, which callers have to tell apart from a
        // real position.
        EXPECT_EQ(c.detalhe().IndiceOrigem("C"), academico ? 5 : -1);
        EXPECT_EQ(g->ItemIndex(), academico ? 7 : 6) << "the group reads the payroll title's origin";
    }
}

// The title is tied to two invoices in two different ways, and both ties must go or stay together.
// Answering Yes removes them at once, without a save; answering No leaves the rows alone and puts
// the group back on its former item.
TEST(PayablesOrigem, AnotherOriginUnlinksTheInvoicesOnlyWhenConfirmed) {
    for (bool confirma : {false, true}) {
        Cenario c;
        c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100}, {"NOTA_ENTRADA", 4321}, {"VALOR_TOTAL", 500.0}});
        c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 901}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100}, {"NOTA_ENTRADA", 4322}, {"VALOR_TOTAL", 200.0}});
        // The first tie is the title's own column, pointing to invoice 900. The second is the
        // VENCIMENTOS_NOTA row below, which joins the same title to invoice 901.
        const double k = c.titulo({{"ORIGEM", "M"}, {"SEQUENCIAL_NOTA_ENTRADA", 900}});
        c.fx().row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 901}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_PAGO", 50.0}});
        c.abre(k);
        c.naTela([&](TF_Titulo_Pagar_Detalhe& d) {
            // Both kinds of tie must be listed before the origin changes, otherwise the counts
            // checked afterwards would prove nothing. ASSERT leaves the lambda here, not the whole
            // test.
            ASSERT_EQ(d.Q_NotaEntrada.RecordCount(), 2);
            c.agente.expectMessage(ui::mtWarning, "As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?",
                                   {mrYes, mrNo}, confirma ? mrYes : mrNo);
            ui::user::type(d, "RG_Origem", "D");
            // Counted straight after the answer, with no "Grava" pressed, so the value shows what
            // the origin change itself did to the database.
            const auto vinculos = c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA").asInt();
            if (confirma) {
                EXPECT_EQ(c.coluna(k, "SEQUENCIAL_NOTA_ENTRADA"), "");
                EXPECT_EQ(vinculos, 0);
                EXPECT_TRUE(d.Q_NotaEntrada.IsEmpty());
                // The open row must lose the key as well as the stored one. If the field still
                // held 900, a later save could link the invoice again.
                EXPECT_TRUE(c.q().FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) << "the save writes no link back";
                EXPECT_EQ(d.RG_Origem->ItemIndex(), d.IndiceOrigem("D"));
            } else {
                EXPECT_EQ(c.coluna(k, "SEQUENCIAL_NOTA_ENTRADA"), "900");
                EXPECT_EQ(vinculos, 1);
                EXPECT_EQ(d.RG_Origem->ItemIndex(), 0) << "the invoice item comes back";
            }
        });
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    }
}

// Three contracts cover the rule: 31 names supplier 200, 32 names no supplier and 33 names
// supplier 100. The ones without a supplier or with the title's own supplier pass, and 31 is
// refused when the field is left.
TEST(PayablesOrigem, AContractOfAnotherSupplierIsRefused) {
    Cenario c;
    c.fx().row("KORVA_FIN.TIPO_CONTRATO", {{"ID_TIPO_CONTRATO", 1}, {"TIPO", "FO"}});
    c.fx().row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 31}, {"ID_TIPO_CONTRATO", 1}, {"CODIGO_FORNECEDOR", 200}});
    c.fx().row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 32}, {"ID_TIPO_CONTRATO", 1}});
    c.fx().row("KORVA_FIN.CONTRATO", {{"ID_CONTRATO", 33}, {"ID_TIPO_CONTRATO", 1}, {"CODIGO_FORNECEDOR", 100}});
    c.abre(c.titulo({{"ORIGEM", "T"}}));
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        for (const char* contrato : {"32", "33"}) {
            c.digita("DBEdit18", contrato);
            // Focus is the sign of acceptance: a contract that passes lets the focus move on,
            // while a refused one keeps it in the field.
            EXPECT_NE(d.ActiveControl(), d.DBEdit18) << contrato;
            EXPECT_TRUE(c.agente.done()) << contrato;
        }
        c.agente.expectMessage(ui::mtWarning, "Este contrato não pertence a este fornecedor !", {mrOk}, mrOk);
        c.digita("DBEdit18", "31");
        EXPECT_EQ(d.ActiveControl(), d.DBEdit18) << "refused: the clerk stays on the contract";
        // A contract that passes goes back into the row before the form closes, so the refused 31
        // is not what the closing finds there.
        c.q().FieldByName("ID_CONTRATO").SetAsFloat(33);
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Opens the same advance twice, with a compensation row written in between. The totals must be
// read again at each opening: 1000 is left at first, and 1000 - 300 = 700 after title "pago" has
// used part of it.
TEST(PayablesOrigem, AnAdvanceShowsWhatIsLeftOfIt) {
    Cenario c;
    c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 11}, {"DESCRICAO", "ADIANTAMENTOS"}});
    const double k = c.titulo({{"ORIGEM", "A"}, {"VALOR", 1000.0}, {"SITUACAO_APROVACAO", "N"}});
    const double pago = c.titulo({{"VALOR", 300.0}});
    c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR",
               {{"ID_CUSTO_TITULO_PAGAR", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"CODIGO_EMPENHO", 11}, {"VALOR", 1000.0}});
    c.abre(k);
    // Each opening of the title through the list's "Altera" shows the advance as it stands.
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        ASSERT_EQ(d.Q_Total.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(d.Q_Total.FieldByName("SALDO").AsFloat(), 1000) << "no compensation yet";
    });
    // Written while the detail form is closed, so the change can reach the screen only through the
    // next opening.
    c.fx().row("KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO",
               {{"SEQUENCIAL_TITULO_PAGAR", pago}, {"SEQUENCIAL_TITULO_ADIANTAMENTO", k}, {"CODIGO_FORNECEDOR", 100}, {"VALOR_PAGO", 300.0}});
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        ASSERT_EQ(d.Q_Total.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(d.Q_Total.FieldByName("VALOR_ADIANTAMENTO").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(d.Q_Total.FieldByName("T_COMPENSADO").AsFloat(), 300);
        EXPECT_DOUBLE_EQ(d.Q_Total.FieldByName("SALDO").AsFloat(), 700);
        // The tab that carries the invoices on an invoice title carries the compensation on an
        // advance, so its caption has to change with the origin.
        EXPECT_EQ(d.TabSheet6->Caption(), "Compensação");
        EXPECT_TRUE(d.p_Total->Visible());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
}

// The invoice tab has no tab on a title of another expense, nor the advance titles' tab on a title no
// advance paid; a title an advance paid lists the advance with what it paid.
TEST(PayablesOrigem, TheInvoiceAndAdvanceTabsShowOnlyWhereTheyHaveSomethingToShow) {
    // Three titles are enough for both outcomes: the expense has neither tab, while the invoice
    // title, paid in part by the advance, has both. The advance itself is never opened; it
    // supplies the number and value listed on the other title.
    Cenario c;
    const double despesa = c.titulo({{"ORIGEM", "D"}});
    const double adiantamento = c.titulo({{"ORIGEM", "A"}, {"VALOR", 1000.0}, {"NUMERO_TITULO", "AD-1"}});
    const double pago = c.titulo({{"ORIGEM", "M"}, {"VALOR", 300.0}});
    c.fx().row("KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO", {{"SEQUENCIAL_TITULO_PAGAR", pago},
                                                            {"SEQUENCIAL_TITULO_ADIANTAMENTO", adiantamento},
                                                            {"CODIGO_FORNECEDOR", 100},
                                                            {"VALOR_PAGO", 250.0}});
    struct Caso {
        double titulo;
        bool aba_nota, aba_adiantamentos;
    };
    for (const Caso& k : {Caso{despesa, false, false}, Caso{pago, true, true}}) {
        std::string tela;
        bool nota = false, adiantamentos = false;
        // The callback runs later, when AlteraTituloNota opens the form. It stores what it sees in
        // the variables outside, so the checks after the call can print the whole screen when they
        // fail.
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
            // A tab that cannot be reached makes the simulated user throw, and here that is an
            // expected answer. The exception is turned into false so that the second tab is still
            // tried.
            const auto alcanca = [&f](const char* aba) {
                try {
                    ui::user::tab(f, aba);
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            };
            nota = alcanca("TabSheet6");
            // This tab is tried last on purpose: it stays in front when it can be reached, and the
            // screen text taken next has to show its list of advances.
            adiantamentos = alcanca("tabTitulosAdiantamento");
            tela = ui::console::screenText(ui::console::screenOf(f, 0));
            f.Close();
        });
        payables::AlteraTituloNota(k.titulo, false);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(nota, k.aba_nota) << k.titulo << "\n" << tela;
        EXPECT_EQ(adiantamentos, k.aba_adiantamentos) << k.titulo << "\n" << tela;
        if (k.aba_adiantamentos) {
            // The row shows the advance's number with its full value of 1000, while the 250 looked
            // for next is the part that went to this title. Mixing the two amounts up would break
            // one of these checks.
            EXPECT_NE(tela.find("| AD-1          | 1.000,00     |"), std::string::npos) << tela;
            EXPECT_NE(tela.find("| 250,00     |"), std::string::npos) << tela;
            EXPECT_NE(tela.find("Total Pago"), std::string::npos) << tela;
        }
    }
}

TEST(PayablesParcelas, TheNumbersOfTheInstalments) {
    using V = std::vector<std::string>;
    // The number between the dash and the slash counts up and the text from the slash on stays, so
    // 1/3 is followed by 2/3 and 3/3.
    EXPECT_EQ(payables::NumerosParcelas("1234-1/3", 2), (V{"1234-2/3", "1234-3/3"}));
    EXPECT_EQ(payables::NumerosParcelas("1234-1", 2), (V{"1234-2", "1234-3"}));
    // Text after the dash that is not a number counts as 0, so the first instalment gets 1.
    EXPECT_EQ(payables::NumerosParcelas("NF-X", 2), (V{"NF-1", "NF-2"}));
    EXPECT_EQ(payables::NumerosParcelas("1234", 2), (V{"-1235", "-1236"}));
}

// Rule 2 adds blocks of 30 days to the base date, and rule 1 keeps the day of the month. Each
// block has a scenario of its own, so the instalments of the first are not counted in the second.
TEST(PayablesParcelas, DueDatesByDaysOrByTheSameDayOfTheMonth) {
    DialogosArea dialogos;
    {
        Cenario c;
        c.abre(c.titulo({{"NUMERO_TITULO", "1234-1"}}));
        // The base date itself is not used as a due date: 10/01 plus 30 days is 09/02, and plus 60
        // days is 11/03.
        gera(c, 2, 2, data::EncodeDate(2025, 1, 10).serial);
        EXPECT_EQ(parcelas(c), (std::vector<std::string>{"1234-2 09/02/2025 100", "1234-3 11/03/2025 100"}));
        EXPECT_TRUE(c.agente.done());
    }
    {
        Cenario c;
        c.abre(c.titulo({{"NUMERO_TITULO", "77-1"}}));
        // Day 31 is cut to the last day of shorter months, yet each date is worked out from the
        // base and not from the one before. That is why 28/02 is followed by 31/03 and not by
        // 28/03.
        gera(c, 3, 1, data::EncodeDate(2025, 1, 31).serial);
        EXPECT_EQ(parcelas(c), (std::vector<std::string>{"77-2 28/02/2025 100", "77-3 31/03/2025 100", "77-4 30/04/2025 100"}));
    }
}

// The invoice is worth 350 and the source title 100. Two instalments of 100 bring the sum to 300,
// so the third gets the missing 50 instead of another 100, which would take the titles to 400.
TEST(PayablesParcelas, TheLastInstalmentTakesWhatTheInvoiceStillLacks) {
    DialogosArea dialogos;
    Cenario c;
    c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100}, {"VALOR_TOTAL", 350.0}});
    c.abre(c.titulo({{"NUMERO_TITULO", "NF-1/4"}, {"SEQUENCIAL_NOTA_ENTRADA", 900}}));
    // Under rule 0 the instalments share the typed date, so the three expected texts differ only
    // in number and value.
    gera(c, 3, 0, hoje() + 30);
    const std::string d = dia(hoje() + 30);
    EXPECT_EQ(parcelas(c), (std::vector<std::string>{"NF-2/4 " + d + " 100", "NF-3/4 " + d + " 100", "NF-4/4 " + d + " 50"}));
}

// The costs add up to 100 on a title worth 50, so each copy is scaled: 60 becomes 30 and 40
// becomes 20. Copying 60 and giving the second row the rest would have left it with 50 - 60 = -10.
TEST(PayablesParcelas, CopiedCostsNeverGoNegative) {
    DialogosArea dialogos;
    Cenario c;
    c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 11}, {"DESCRICAO", "A"}});
    const double k = c.titulo({{"NUMERO_TITULO", "9-1"}, {"VALOR", 50.0}});
    c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR",
               {{"ID_CUSTO_TITULO_PAGAR", 901}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"CODIGO_EMPENHO", 11}, {"VALOR", 60.0}});
    c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR",
               {{"ID_CUSTO_TITULO_PAGAR", 902}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"CODIGO_EMPENHO", 11}, {"VALOR", 40.0}});
    c.abre(k);
    gera(c, 1, 2, hoje());
    // Excluding the source title leaves the copied rows alone, and the cost key keeps them in the
    // order of their originals.
    const db::ResultSet r = c.s().query(
        "SELECT VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> :K ORDER BY ID_CUSTO_TITULO_PAGAR", {{"K", k}});
    // ASSERT and not EXPECT, because the next lines index two rows and must not run on a shorter
    // result.
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(r.rows[0][0].asDouble(), 30);
    EXPECT_DOUBLE_EQ(r.rows[1][0].asDouble(), 20);
}

// Three instalments of 1234-1 would be 1234-2, 1234-3 and 1234-4, and the second is already taken.
// The run must stop as a whole, so the free 1234-2 is not created either. A count of zero is then
// refused in the same window.
TEST(PayablesParcelas, ARefusedRunCreatesNothing) {
    DialogosArea dialogos;
    Cenario c;
    const double k = c.titulo({{"NUMERO_TITULO", "1234-1"}});
    c.titulo({{"NUMERO_TITULO", "1234-3"}});
    c.abre(k);
    TF_GerarParcelasContasPagar* g = payables::GeradorParcelasDe(c.detalhe());
    g->Hide();
    g->Show();  // as the button opens it
    ui::user::type(*g, "Edit1", "3");
    // The clerk is asked first and the duplicate is reported after the Yes, so the two
    // expectations have to stay in this order.
    c.agente.expectMessage(ui::mtInformation, "Confirma a criação das parcelas?", {mrYes, mrNo}, mrYes);
    c.agente.expectMessage(ui::mtWarning,
                           "Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!",
                           {mrOk}, mrOk);
    ui::user::press(*g, "B_OK");
    EXPECT_TRUE(g->Visible());
    // The key of a new title stays at 0 after a refusal, in line with the unchanged row count
    // checked next.
    EXPECT_EQ(g->v_new_sequencial, 0);
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asInt(), 2) << "not even 1234-2";
    ui::user::type(*g, "Edit1", "0");
    // No confirmation is expected before this box: a zero count is turned down before the question
    // is asked.
    c.agente.expectMessage(ui::mtError, "Digite a quantidade de parcelas !", {mrOk}, mrOk);
    ui::user::press(*g, "B_OK");
    EXPECT_TRUE(g->Visible());
    EXPECT_TRUE(c.agente.done());
}

// Goes through the real button instead of the gera helper, so it also covers the values the window
// opens with and what the detail form does once the window has closed.
TEST(PayablesParcelas, TheButtonReopensTheBrowseOnTheLastInstalment) {
    DialogosArea dialogos;
    Cenario c;
    c.abre(c.titulo({{"NUMERO_TITULO", "5-1"}}));
    auto& d = c.detalhe();
    d.AtivaOuDesativa = true;
    c.agente.expectForm("TF_GerarParcelasContasPagar", [&](ui::Form& f) {
        // A cast to a reference throws when another form has opened, so the checks below cannot
        // run on the wrong window.
        auto& g = dynamic_cast<TF_GerarParcelasContasPagar&>(f);
        EXPECT_EQ(g.Edit1->Text(), "1");
        EXPECT_EQ(g.Label7->Caption(), "100,00");
        EXPECT_EQ(g.AdrockRadioGroup1->ItemIndex(), 2);
        ui::user::type(f, "Edit1", "2");
        // These boxes are queued from inside the callback, because they belong to a press made
        // while the generator's window is open.
        c.agente.expectMessage(ui::mtInformation, "Confirma a criação das parcelas?", {mrYes, mrNo}, mrYes);
        c.agente.expectMessage(ui::mtInformation, "Parcelas geradas com sucesso !", {mrOk}, mrOk);
        ui::user::press(f, "B_OK");
        f.Close();
    });
    ui::user::press(d, "b_parcela");
    EXPECT_TRUE(c.agente.done());
    // Two instalments of 5-1 are 5-2 and 5-3. The browse must stand on the last of them, in edit
    // state, and no longer on the title the button was pressed for.
    EXPECT_EQ(c.q().FieldByName("NUMERO_TITULO").AsString(), "5-3");
    EXPECT_EQ(c.q().State(), data::DataSetState::Edit);
    // The value is 1 although two instalments were made, so it marks that a run took place and
    // does not count them.
    EXPECT_EQ(d.gerou_parcela, 1);
}

// One title is tied to the invoice by its own column and two by VENCIMENTOS_NOTA rows; the dialog
// must bring both kinds together. The direct title is created first but falls due last, so its
// place at the end shows the order is by due date and not by key.
TEST(PayablesOrigem, TheDueDatesDialogListsEveryTitleOfTheInvoice) {
    Cenario c;
    c.fx().row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 100}, {"VALOR_TOTAL", 300.0}});
    const double direto = c.titulo({{"ORIGEM", "M"}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"DATA_VENCIMENTO", db::Value::dateTime(hoje() + 30)}});
    const double p1 = c.titulo({{"ORIGEM", "T"}, {"DATA_VENCIMENTO", db::Value::dateTime(hoje() + 10)}});
    const double p2 = c.titulo({{"ORIGEM", "X"}, {"DATA_VENCIMENTO", db::Value::dateTime(hoje() + 20)}});
    for (double t : {p1, p2})
        c.fx().row("KORVA_MAT.VENCIMENTOS_NOTA", {{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"SEQUENCIAL_TITULO_PAGAR", t}, {"VALOR_PAGO", 100.0}});
    // Paying 40 of the 100 on the first title makes its open and settled values differ, 60 and 40,
    // so swapped columns would be noticed.
    c.fx().row("KORVA_FIN.PAGAMENTO_TITULO", {{"ID_PAGAMENTO_TITULO", 1}, {"SEQUENCIAL_TITULO_PAGAR", p1}, {"VALOR_BRUTO", 40.0}});
    c.abre(direto);
    // As "Vencimentos" of a title's invoice tab opens it with the invoice's key: no title of this scene
    // lists the invoice there (the direct title's links hide it, the contract title opens only with
    // its contract).
    ui::Freed<payables::TF_Titulo_Pagar_Vencimentos_Notas_Entrada> f(
        ui::createForm<payables::TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(&ui::application()));
    // The key has to be set before Show, since the list is read for that invoice when the form
    // opens.
    f->pb_Sequencial_Nota_Entrada = 900;
    f->Show();
    std::vector<std::string> linhas;
    auto& q = f->Q_VencimentosNotaEntrada;
    for (q.First(); !q.Eof(); q.Next())
        linhas.push_back(q.FieldByName("ORIGEM").AsString() + "|" + q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString() + "|" +
                         q.FieldByName("VALOR_ABERTO").AsString() + "|" + q.FieldByName("VALOR_LIQUIDADO").AsString());
    // Keys are held as doubles; the cast to int drops the decimals that to_string would otherwise
    // write, so the text matches the field's.
    const auto n = [](double k) { return std::to_string(int(k)); };
    EXPECT_EQ(linhas, (std::vector<std::string>{"Contatos|" + n(p1) + "|60|40", "|" + n(p2) + "|100|0",
                                                "Notas de Entradas|" + n(direto) + "|100|0"}));
}

// The origin is changed in the row and not through the group, so the form must follow the data.
// Contract fields appear for "T" only when the title has no exchange row, while the enrolment
// field and the hidden tab under "C" do not depend on it.
TEST(PayablesOrigem, TheContractFieldsShowForAContractWithoutExchange) {
    for (bool cambio : {false, true}) {
        Cenario c;
        const double k = c.titulo({{"ORIGEM", "D"}});
        if (cambio) c.fx().row("KORVA_FIN.CONTRATO_CAMBIO", {{"ID_CONTRATO_CAMBIO", 1}, {"SEQUENCIAL_TITULO_PAGAR", k}, {"VALOR_CAMBIO", 5.0}});
        c.abre(k);
        auto& d = c.detalhe();
        EXPECT_FALSE(d.DBEdit18->Visible());
        c.q().Edit();
        c.q().FieldByName("ORIGEM").SetAsString("T");
        EXPECT_EQ(d.DBEdit18->Visible(), !cambio);
        EXPECT_EQ(d.B_Contrato->Visible(), !cambio);
        EXPECT_TRUE(d.TabSheet6->Visible());
        c.q().FieldByName("ORIGEM").SetAsString("C");
        EXPECT_FALSE(d.DBEdit18->Visible());
        EXPECT_TRUE(d.dbdtDocumento->Visible());
        EXPECT_EQ(d.dbdtDocumento->Left, 622);
        EXPECT_FALSE(d.TabSheet6->Visible());
    }
}

// A person picks an origin by its caption and leaves the group, as at the console: the choices the
// rules leave off are shown so and refused, the others taken.
namespace {

bool escolhe(ui::Form& f, const std::string& origem) {
    try {
        ui::user::type(f, "RG_Origem", origem);
        // Leaving the group with Tab is part of the choice, so anything the exit does has happened
        // before true is returned.
        ui::user::key(f, "Tab");
        return true;
    } catch (const ui::AgentFailure&) {
        return false;
    }
}

}  // namespace

// The screen is captured before the first choice, so the disabled marks show the state at opening.
// The choices are then tried one by one, because a mark on the screen does not prove that the item
// is refused.
TEST(PayablesOrigem, AtShowNoTitleBeingEditedBecomesAConversionOrAPayrollTitle) {
    Cenario c;
    const double k = c.titulo({{"ORIGEM", "D"}});
    std::string tela;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        auto& d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(f);
        data::Query& q = d.Browse().Q_TituloPagar;
        tela = ui::console::screenText(ui::console::screenOf(f, 0));
        EXPECT_FALSE(escolhe(f, "Conversão"));
        EXPECT_FALSE(escolhe(f, "Folha Pagamento"));
        EXPECT_FALSE(escolhe(f, "Adiantamento")) << "no advance without the opener's leave";
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "D");
        EXPECT_TRUE(escolhe(f, "Previsões"));
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "P");
        // After moving to the forecast, the title's former origin must stay open, so that the
        // clerk can go back to it.
        EXPECT_TRUE(d.RG_Origem->ItemEnabled(d.IndiceOrigem("D")));
        // Drops the changed origin, so the form closes with nothing waiting to be saved.
        q.CancelUpdates();
        f.Close();
    });
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done()) << (c.agente.pending().empty() ? "" : c.agente.pending()[0]);
    for (const char* item : {"Adiantamento (desabilitada)", "Conversão (desabilitada)", "Folha Pagamento (desabilitada)"})
        EXPECT_NE(tela.find(item), std::string::npos) << item << "\n" << tela;
    EXPECT_EQ(tela.find("Previsões (desabilitada)"), std::string::npos) << tela;
}

// With payment approval switched on, a forecast that is not approved can move to one origin only.
// Its own item is marked disabled as well, although it is the one selected.
TEST(PayablesOrigem, AForecastBeingEditedBecomesOnlyAnotherExpense) {
    Cenario c;
    c.fx().config({{"APROVACAO_PAGAMENTO", 1}});
    const double k = c.titulo({{"ORIGEM", "P"}, {"SITUACAO_APROVACAO", "N"}});
    std::string tela;
    c.agente.expectForm("TF_Titulo_Pagar_Detalhe", [&](ui::Form& f) {
        data::Query& q = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe&>(f).Browse().Q_TituloPagar;
        // The restrictions are about a title being edited, so the state is confirmed before the
        // choices are tried.
        ASSERT_EQ(q.State(), data::DataSetState::Edit);
        tela = ui::console::screenText(ui::console::screenOf(f, 0));
        for (const char* origem : {"Notas de Entradas", "Contratos", "Adiantamento", "Conversão"})
            EXPECT_FALSE(escolhe(f, origem)) << origem;
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "P");
        EXPECT_TRUE(escolhe(f, "Outras Despesas"));
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "D");
        q.CancelUpdates();
        f.Close();
    });
    payables::AlteraTituloNota(k, false);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    for (const char* item : {"Notas de Entradas (desabilitada)", "Contratos (desabilitada)", "Previsões (desabilitada)"})
        EXPECT_NE(tela.find(item), std::string::npos) << item << "\n" << tela;
    EXPECT_EQ(tela.find("Outras Despesas (desabilitada)"), std::string::npos) << tela;
}

// After a save the group offers the academic choice where it is used, never a conversion or an advance.
TEST(PayablesOrigem, AfterASaveTheAcademicSettingDecidesTheChoicesLeft) {
    // The save comes first in each pass, since the choices checked are those left after it. The
    // contract is picked last, which with the academic setting also shows that the academic choice
    // does not lock the group.
    for (int academico : {0, 1}) {
        Cenario c;
        c.fx().config({{"UTILIZA_ACADEMICO", academico}});
        c.novoNaTela([&](TF_Titulo_Pagar_Detalhe& d) {
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_FALSE(escolhe(d, "Conversão")) << academico;
            EXPECT_FALSE(escolhe(d, "Adiantamento")) << academico;
            // Without the setting the group has no such item, so there is nothing to try.
            if (academico) {
                EXPECT_TRUE(escolhe(d, "Acadêmico"));
            }
            EXPECT_TRUE(escolhe(d, "Contratos")) << academico;
        });
        EXPECT_TRUE(c.agente.done()) << academico << testing::PrintToString(c.agente.failures());
    }
}
