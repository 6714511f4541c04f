// The record forms of the tax tab: a typed main-tax line (exempt or other only, its observation taken
// from the nature), and an other-tax line with its fixed rates, withholding codes and a value the user
// may take over.
#include <gtest/gtest.h>

#include "CenarioItensCabecalho.h"
#include "invoices/DialogosTributacao.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Color.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
using invoices::TF_Nota_Entrada_Detalhe_Tributacao_Novo;
using ui::mrOk;

namespace {

// A category that keeps the fiscal books and debits other taxes: the taxes tab shows both groups.
// The record forms and the item form come from the area's own registration, as the host composes it.
struct CenarioDialogos : CenarioItensReais {
    CenarioDialogos() {
        // Both flags sit on the category, not on the invoice, so the subquery finds the category
        // of invoice 1, the one each test here opens. The update has to run before the header form
        // opens, because the tests expect the tab to show both tax groups from the start.
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1, CONTA_DEBITO = 1 WHERE"
                    " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    }
};

TEST(InvoicesCabecalhoTributacaoDialogos, ATypedMainLineIsExemptOrOtherAndTakesTheNaturesObservation) {
    CenarioDialogos k;
    // The observation is keyed by nature 2102, tax 1 and taxation type 3, with no company. A new
    // line starts as type 2, so this text can reach the line once the user has changed the type to
    // 3 under that nature.
    k.s().execute("INSERT INTO KORVA_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
                  " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, OBSERVACAO) VALUES (2102, 1, 3, NULL, 'OUTRAS CONFORME RICMS')");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // A fatal assertion leaves just the function it stands in, here the lambda. If the cast
        // gives null, the form steps are skipped, but the checks after altera still run and fail
        // in their turn.
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        ui::user::tab(f, "TabSheetImpostos");
        digita(f, "Edit1", "2102");  // the supplier is from another state
        // The script is registered before the menu entry is pressed, because the record form opens
        // inside that press and the script has to be waiting for it. The fields are read through
        // the header's own query, the same row the record form edits.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao_Novo", [&](ui::Form& form) {
            data::Query& g = f.Q_Grid_Tributacao;
            EXPECT_EQ(g.FieldByName("CODIGO_TIPO_IMPOSTO").AsFloat(), 1);
            // The list position is the taxation type less one: a new line has type 2 and shows
            // position 1, and choosing "Outras" at position 2 is stored as type 3 below.
            EXPECT_EQ(g.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsFloat(), 2);
            EXPECT_EQ(d->cx->ItemIndex(), 1);
            // Of the five positions, 1 and 2 can be chosen, which are types 2 and 3. The streamed
            // index tells which position broke the rule.
            for (int i = 0; i < 5; ++i) EXPECT_EQ(d->cx->ItemEnabled(i), i == 1 || i == 2) << i;
            EXPECT_TRUE(d->DBEdit1->Enabled());
            EXPECT_FALSE(d->DBEdit2->Enabled());
            EXPECT_EQ(d->DBEdit2->Color_, ui::clMenu);
            ui::user::type(form, "DBEdit1", "250");
            // The agent refuses to pick a disabled item and throws. The check that follows makes
            // sure the failed attempt left the selection at position 1.
            EXPECT_THROW(ui::user::type(form, "cx", "Tributado"), ui::AgentFailure);  // not offered
            EXPECT_EQ(d->cx->ItemIndex(), 1);
            // Choosing the item does not bring the text yet. It is fetched when the focus leaves
            // the list, so the next step types into another field before the observation is read.
            ui::user::type(form, "cx", "Outras");
            ui::user::type(form, "DBEdit4", "0");  // leaving the taxation type brings the observation
            EXPECT_EQ(g.FieldByName("OBSERVACOES").AsString(), "OUTRAS CONFORME RICMS");
            ui::user::press(form, "B_Grava");
        });
        // The add/delete panel is hidden on the tab: the grid's menu runs its button.
        ui::user::popup(f, "grdTributacao");
        ui::user::press(f, "MenuItem1");
        // This is true once the scripted form was opened and played through without a failure.
        // Without it, a menu entry that opened nothing would let the expectations inside the
        // script pass unrun.
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    // The line is read back from the table, so the test covers what was stored and not just what
    // the dataset held. Origin 'M' is the mark of a typed line; the columns below are read by
    // their position in this list, starting at 0.
    const auto linha = k.s().query("SELECT ORIGEM, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, OBSERVACOES, CODIGO_NATUREZA_OPERACAO"
                                   " FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND ORIGEM = 'M'");
    ASSERT_EQ(linha.rows.size(), 1u);
    EXPECT_EQ(linha.rows[0][1].asDouble(), 3);
    EXPECT_EQ(linha.rows[0][2].asDouble(), 250);
    EXPECT_EQ(linha.rows[0][3].asString(), "OUTRAS CONFORME RICMS");
    // Nobody typed the nature in the record form: the line took 2102 from the header's field.
    EXPECT_EQ(linha.rows[0][4].asDouble(), 2102);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoTributacaoDialogos, OnlyNewOrTypedLinesOfAGoodsInvoiceMayBeTyped) {
    CenarioDialogos k;
    // The two stored lines differ in their origin alone: 801 is typed ('M') and 802 generated
    // ('A'). A different result for them below can therefore come from nothing but the origin.
    k.insereTributacao(801, 1, 1, "M");
    k.insereTributacao(802, 1, 1, "A");
    // One opening of the record form: the freight flag given to the header, the id of the line to
    // open and the enabled state expected of the four controls a user may type in.
    struct Caso {
        const char* nome;
        double frete;
        double linha;  // 0: a new line
        bool digitavel;
    };
    // The second and third cases reopen lines that differ by origin, and the last repeats the
    // first with the freight flag set. A new line is typable with flag 0 and not with flag 1.
    const Caso casos[] = {{"new line", 0, 0, true}, {"typed line", 0, 801, true}, {"generated line", 0, 802, false},
                          {"new line of a freight invoice", 1, 0, false}};
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        data::Query& g = f.Q_Grid_Tributacao;
        ui::user::tab(f, "TabSheetImpostos");
        digita(f, "Edit1", "2102");  // the supplier is from another state
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The header stays in edit from one case to the next, so edit mode is entered just
            // when no change is pending. The flag has to be in the record before the record form
            // opens, since the form decides by it what to enable.
            if (!f.Registro().Modified()) f.Registro().Edit();
            f.Registro().FieldByName("EH_FRETE").SetAsFloat(c.frete);
            // Each opening needs its own script, so one is registered per case.
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao_Novo", [&](ui::Form& form) {
                // The controls have different classes, and a braced list in a range-for needs one
                // element type, hence the casts to the common base. The name in the message tells
                // which control differed.
                for (ui::Control* e : {static_cast<ui::Control*>(d->DBEdit1), static_cast<ui::Control*>(d->rtipoimposto),
                                       static_cast<ui::Control*>(d->cx), static_cast<ui::Control*>(d->DBEdit4)})
                    EXPECT_EQ(e->Enabled(), c.digitavel) << e->Name();
                // These two stay disabled in all four cases, including those where the base may be
                // typed.
                EXPECT_FALSE(d->DBEdit2->Enabled());
                EXPECT_FALSE(d->DBEdit3->Enabled());
                // The pending row is dropped before the form closes. Otherwise a half-made line
                // would still be open when the next case adds a row or moves to another one.
                g.Cancel();
                form.SetModalResult(ui::mrCancel);
            });
            if (c.linha == 0) {
                // The add/delete panel is hidden on the tab: the grid's menu runs its button.
                ui::user::popup(f, "grdTributacao");
                ui::user::press(f, "MenuItem1");
            } else {
                // The header offers no way to reopen a stored line (no button, menu entry or double click
                // on the tax grid): the record form's own rule is run directly.
                ASSERT_TRUE(g.Locate("SEQUENCIAL_TRIBUTACAO_ENTRADA", data::Variant(c.linha)));
                d->AlteraRegistro(g);
            }
        }
        // The last case left the freight flag at 1 in a pending edit. It is discarded so that the
        // header closes with nothing to save.
        f.Registro().Cancel();
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

struct CenarioOutros : CenarioDialogos {
    // The base constructor runs first, so the category already debits other taxes when these rows
    // are added. The three kinds cover the three paths: 20 has a fixed rate of 11, 21 has a free
    // rate and reports withholding, and 22 is not open to all categories.
    CenarioOutros() {
        s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, TIPO_ALIQUOTA_IMP_RETENCAO,"
                    " ALIQUOTA_FIXA_IMP_RETENCAO, INCLUIR_DIRF, PERMITIR_TODAS_CATEGORIAS, BASE_CALCULO_CUMULATIVA)"
                    " VALUES (20, 'INSS', 1, 'F', 11, 0, 1, 0), (21, 'IRRF', 1, 'V', NULL, 1, 1, 0),"
                    " (22, 'CSRF', 1, 'V', NULL, 0, 0, 0)");
        // All three kinds are linked to the same country, so the country cannot be what sets the
        // refused kind 22 apart from the others.
        s().execute("INSERT INTO KORVA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20), (1, 21), (1, 22)");
        // Both codes exist, but the next statement links just the first to kind 21. That gives two
        // separate refusals: code 0 is not found, while 5952 is found and not permitted.
        s().execute("INSERT INTO KORVA_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO)"
                    " VALUES (1, 1708, 'SERVICOS PROFISSIONAIS'), (2, 5952, 'CSRF')");
        s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (21, 1)");
        // The total is the ceiling for a line's base. It is set to a round 1000, so that 1000 and
        // 1000.01 fall on either side of the limit.
        s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    }
};

TEST(InvoicesCabecalhoTributacaoDialogos, AnOtherTaxLineFollowsItsKind) {
    CenarioOutros k;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        // The record form edits this query's current row, so values the form works out can be read
        // here without going through its controls.
        data::Query& o = f.Q_Outra_Tributacao;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            EXPECT_TRUE(d->DBEdit1->Enabled());
            EXPECT_EQ(form.ActiveControl(), d->DBEdit1);
            // A fixed-rate kind takes its rate, and the rate is not typed.
            ui::user::type(form, "DBEdit1", "20");
            // Typing into the base takes the focus away from the kind, and that exit fills in the
            // name and the rate checked below. Those checks would fail if they stood right after
            // the kind was typed.
            ui::user::type(form, "DBEdit2", "500");
            EXPECT_EQ(o.FieldByName("NOME_IMPOSTO").AsString(), "INSS");
            EXPECT_FALSE(d->DBEdit3->Enabled());
            EXPECT_EQ(o.FieldByName("ALIQUOTA").AsFloat(), 11);
            // The withholding panel follows the kind's declaration flag, which is 0 for kind 20
            // and 1 for kind 21.
            EXPECT_FALSE(d->pnlCodigoRetencao->Visible());
            // Moving the focus ends the edit of the base and triggers the calculation: 500 at 11
            // percent gives 55.
            d->DBEdit4->SetFocus();
            EXPECT_TRUE(d->DBEdit4->ReadOnly);  // until the box is ticked
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 55);
            // Ticking hands the value to the user; the same base keeps it, a new one hands it back.
            ui::user::press(form, "chkLiberadoImposto");
            EXPECT_FALSE(d->DBEdit4->ReadOnly);
            EXPECT_EQ(d->DBEdit4->Color_, ui::RGB(255, 255, 128));
            EXPECT_EQ(form.ActiveControl(), d->DBEdit4);
            ui::user::type(form, "DBEdit4", "60");
            // The same base is typed again on purpose. Its exit runs, finds 500 unchanged and
            // leaves the user's 60 in place, where a recalculation would have brought back 55.
            ui::user::type(form, "DBEdit2", "500");
            d->DBEdit4->SetFocus();
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 60);
            EXPECT_EQ(o.FieldByName("LIBERADO_IMPOSTO_CREDITADO").AsFloat(), 1);
            // A different base cancels the user's value: the flag goes back to 0, the field is
            // read-only again and the tax is worked out anew, 400 at 11 percent being 44.
            ui::user::type(form, "DBEdit2", "400");
            d->DBEdit4->SetFocus();
            EXPECT_EQ(o.FieldByName("LIBERADO_IMPOSTO_CREDITADO").AsFloat(), 0);
            EXPECT_TRUE(d->DBEdit4->ReadOnly);
            EXPECT_DOUBLE_EQ(o.FieldByName("IMPOSTO_CREDITADO").AsFloat(), 44);
            ui::user::press(form, "B_Grava");
        });
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());

        // A kind that reports to the withholding declaration needs a permitted withholding code.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            ui::user::type(form, "DBEdit1", "21");
            // Leaving the kind with the Tab key lets the form choose the next control. With the
            // panel now visible, the focus lands on the withholding code and not on the base.
            ui::user::key(form, "Tab");
            EXPECT_TRUE(d->pnlCodigoRetencao->Visible());
            EXPECT_EQ(form.ActiveControl(), d->DBEdit5);
            // Kind 21 has no fixed rate, so the user has to type it. This is the opposite of kind
            // 20 above.
            EXPECT_TRUE(d->DBEdit3->Enabled());
            // The warning is raised when the code field loses the focus, which happens as the base
            // is typed two steps later. It must be announced before that step.
            k.c.agente.expectMessage(ui::mtWarning, "Atenção! Código Retenção não localizado. Por favor verifique.", {mrOk}, mrOk);
            ui::user::type(form, "DBEdit5", "0");
            ui::user::type(form, "DBEdit2", "100");
            k.c.agente.expectMessage(ui::mtWarning,
                                     "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro "
                                     "de Tipo Imposto!",
                                     {mrOk}, mrOk);
            // Code 5952 exists but is linked to no permission for kind 21, so the second message
            // comes and not the first. Neither warning aborts here, and the script can go on to
            // type the permitted 1708.
            ui::user::type(form, "DBEdit5", "5952");
            ui::user::type(form, "DBEdit2", "100");
            ui::user::type(form, "DBEdit5", "1708");
            // The rate is typed with a decimal comma and is still the active field when the save
            // button is pressed. On a base of 100 it gives a tax of 1.5.
            ui::user::type(form, "DBEdit3", "1,5");
            EXPECT_EQ(o.FieldByName("DESCRICAO_CODIGO_RETENCAO").AsString(), "SERVICOS PROFISSIONAIS");
            ui::user::press(form, "B_Grava");
        });
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());

        // A kind neither for all categories nor linked to the invoice's is refused at once.
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            k.c.agente.expectMessage(ui::mtWarning,
                                     "Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique "
                                     "o cadastro de Tipo Imposto!",
                                     {mrOk}, mrOk);
            // The refusal comes on leaving the kind, as the base is typed in the next step, and
            // not when the line is saved.
            ui::user::type(form, "DBEdit1", "22");
            ui::user::type(form, "DBEdit2", "1");
            // The rejected line is still pending, so leaving asks whether to save it. Answering no
            // drops the line, which is why two rows and not three are expected in the table.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(form, "B_Sair");
        });
        ui::user::press(f, "b_add_tributacao");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    // The filter on the kind keeps out tax lines the invoice may have from elsewhere, and the
    // order puts kind 20 in row 0 and kind 21 in row 1.
    const auto linhas = k.s().query("SELECT CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ID_TIPO_RETENCAO_IRRF"
                                    " FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"
                                    " AND CODIGO_TIPO_IMPOSTO >= 20 ORDER BY CODIGO_TIPO_IMPOSTO");
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][1].asDouble(), 400);
    EXPECT_EQ(linhas.rows[0][3].asDouble(), 44);
    // The line stores the id of the withholding code, 1, and not the code 1708 that the user
    // typed.
    EXPECT_EQ(linhas.rows[1][4].asDouble(), 1);
    EXPECT_DOUBLE_EQ(linhas.rows[1][3].asDouble(), 1.5);  // the rate's exit ran as the line was saved
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoTributacaoDialogos, AClosedInvoicesOtherTaxesAreOnlyShown) {
    CenarioOutros k;
    // The line is written and the invoice closed directly in the database, both before the header
    // opens. The form therefore loads the invoice as already closed.
    k.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                  " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM,"
                  " LIBERADO_IMPOSTO_CREDITADO) VALUES (811, 1, 20, 1, 100, 11, 11, 'M', 0)");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        auto* d = dynamic_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo*>(f.F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(f.Q_Outra_Tributacao.RecordCount(), 1);
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
            // The list takes in the inputs, the tick box and the buttons that save, add or look up
            // a kind. The exit button is left out: the script still needs it to close the form.
            for (ui::Control* c : {static_cast<ui::Control*>(d->DBEdit1), static_cast<ui::Control*>(d->DBEdit2),
                                   static_cast<ui::Control*>(d->DBEdit3), static_cast<ui::Control*>(d->DBEdit4),
                                   static_cast<ui::Control*>(d->chkLiberadoImposto), static_cast<ui::Control*>(d->B_Grava),
                                   static_cast<ui::Control*>(d->B_Novo), static_cast<ui::Control*>(d->b_imposto)})
                EXPECT_FALSE(c->Enabled()) << c->Name();
            // No confirmation is announced before this press, since a form that allows no change
            // has nothing to ask about.
            ui::user::press(form, "B_Sair");
        });
        ui::user::tab(f, "TabSheetImpostos");
        ui::user::press(f, "b_modifica_tributacao");
    });
    // The check stands outside the lambda, so it still reports an unopened form if an assertion
    // ended the lambda early.
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

}  // namespace

// The withholding code's exit and the other-tax row's checks are one rule for both headers: the
// current dialog only ends the exit on a refused code and also refuses a negative one, the first
// generation stops with an abort; the current tax page tells a base above the invoice's total in a
// message box, the first generation in a dialog box.
TEST(InvoicesCabecalhoTributacaoDialogos, TheOtherTaxRulesRunUnderEachHeadersProfile) {
    namespace dt = invoices::dialogos_tributacao;
    const std::string naoLocalizado = "Atenção! Código Retenção não localizado. Por favor verifique.";
    const std::string naoPermitido =
        "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!";
    // One run of the code's exit under one profile. The message and the abort are separate columns
    // because the profiles can show the same text and still end differently.
    struct Caso {
        const char* nome;
        const dt::PerfilOutraTributacao& perfil;
        double codigo;
        std::string mensagem;  // empty: accepted
        bool aborta;
    };
    // Each code is tried under both profiles. The negative code is the pair whose texts differ:
    // with -5 the current profile stops at "not found", while the first generation goes on to the
    // permission check and answers "not permitted".
    const Caso casos[] = {
        {"current, no code", dt::PerfilOutraTributacaoNovo(), 0, naoLocalizado, false},
        {"first, no code", dt::PerfilOutraTributacaoPrimeiraGeracao(), 0, naoLocalizado, true},
        {"current, negative code", dt::PerfilOutraTributacaoNovo(), -5, naoLocalizado, false},
        {"first, negative code", dt::PerfilOutraTributacaoPrimeiraGeracao(), -5, naoPermitido, true},
        {"current, code of another tax", dt::PerfilOutraTributacaoNovo(), 5952, naoPermitido, false},
        {"first, code of another tax", dt::PerfilOutraTributacaoPrimeiraGeracao(), 5952, naoPermitido, true},
        {"current, permitted code", dt::PerfilOutraTributacaoNovo(), 1708, "", false},
        {"first, permitted code", dt::PerfilOutraTributacaoPrimeiraGeracao(), 1708, "", false},
    };
    CenarioOutros k;
    // The form is opened for its queries alone. The rules are called directly on a row, with no
    // record form in between, so the profile is all that varies for a given code.
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& o = f.Q_Outra_Tributacao;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            o.Append();
            // Kind 21 has 1708 as its one permitted code, so each refusal in the table comes from
            // the code and not from the kind.
            o.FieldByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(21);
            o.FieldByName("CODIGO_RETENCAO").SetAsFloat(c.codigo);
            if (!c.mensagem.empty()) k.c.agente.expectMessage(ui::mtWarning, c.mensagem, {mrOk}, mrOk);
            bool abortou = false;
            // Just the silent abort is caught. Another exception would leave the loop and fail the
            // test instead of being counted as a refusal.
            try {
                dt::SaiDoCodigoRetencao(o, c.perfil);
            } catch (const ui::EAbort&) {
                abortou = true;
            }
            EXPECT_EQ(abortou, c.aborta);
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
            // An accepted code fills in its description, while a refused one leaves it empty,
            // whether or not the exit aborted.
            EXPECT_EQ(o.FieldByName("DESCRICAO_CODIGO_RETENCAO").AsString(), c.mensagem.empty() ? "SERVICOS PROFISSIONAIS" : "");
            // The row was there to feed the rule. It is cancelled so that the next case starts
            // from a new one and nothing is posted.
            o.Cancel();
        }

        // A base above the invoice's total (1000), in each header's box.
        struct CasoBase {
            const char* nome;
            const dt::PerfilImpostos& perfil;
            double base;
            bool caixaDeMensagem;  // else a dialog box; neither when accepted
            bool recusa;
        };
        // The limit itself is allowed: a base of 1000 against a total of 1000 passes, and 1000.01
        // is refused. Each side is tried under both profiles.
        const CasoBase bases[] = {
            {"current, above", dt::PerfilImpostosNovo(), 1000.01, true, true},
            {"first, above", dt::PerfilImpostosPrimeiraGeracao(), 1000.01, false, true},
            {"current, equal", dt::PerfilImpostosNovo(), 1000, false, false},
            {"first, equal", dt::PerfilImpostosPrimeiraGeracao(), 1000, false, false},
        };
        const std::string acima = "ATENÇÃO: a base de cálculo informada (1000,01) está maior que o total da nota (1000,00)";
        for (const CasoBase& c : bases) {
            SCOPED_TRACE(c.nome);
            o.Append();
            o.FieldByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(20);
            o.FieldByName("BASE_CALCULO").SetAsFloat(c.base);
            // The agent keeps what earlier cases showed, so the count is taken first and the
            // refusal is expected to add exactly one entry.
            const std::size_t antes = k.c.agente.shown().size();
            if (c.recusa) k.c.agente.expectMessage(ui::mtWarning, acima, {mrOk}, mrOk);
            bool abortou = false;
            try {
                dt::ChecaLinhaOutraTributacao(o, f.Registro(), nullptr, 1058, c.perfil);
            } catch (const ui::EAbort&) {
                abortou = true;
            }
            // Here both profiles abort on a refusal, unlike the withholding exit, where the
            // current one just returns.
            EXPECT_EQ(abortou, c.recusa);
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
            // The message box carries its own caption; the dialog box the application's.
            if (c.recusa) {
                // A fatal check is used because the next line reads the last entry, which would
                // belong to an earlier case if nothing new had been shown.
                ASSERT_EQ(k.c.agente.shown().size(), antes + 1);
                EXPECT_EQ(k.c.agente.shown().back().caption == "Atenção", c.caixaDeMensagem);
            }
            o.Cancel();
        }
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}
