// The payable titles of an invoice on the header's Financeiro tab: the payables forms behind the
// due-date buttons, what adding prepares or stores, changing and removing under the payables rights.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/invoices/CenarioFinanceiro.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using payables::TF_Titulo_Pagar_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// NULL reads as 0 here, so a check through this helper can't tell an empty column from a stored
// zero.
double num(data::Query& t, const std::string& c) { return t.FieldByName(c).IsNull() ? 0 : t.FieldByName(c).AsFloat(); }
// NULL reads as an empty string, which keeps an unfilled column from matching any of the non-empty
// texts the tests expect.
std::string txt(data::Query& t, const std::string& c) { return t.FieldByName(c).IsNull() ? "" : t.FieldByName(c).AsString(); }

}  // namespace

// No FormulariosPagar is created here, unlike in the tests that open or use the payables forms.
// That absence is the condition under test, so adding one to this scenario would void it.
TEST(InvoicesCabecalhoFinanceiro, WithoutThePayablesFormsTheDueDateButtonsRefuseAndChangeNothing) {
    CenarioFinanceiro k;
    // The title must exist before the tab opens: the change and remove buttons then have a row to
    // act on, and their refusal can't be put down to an empty list.
    const double t = k.titulo();
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // An unsaved edit serves as a probe. If a refused button saved the header on its way, this
        // text would reach the table and the last check of the test would find it.
        f.Registro().FieldByName("OBSERVACOES").SetAsString("não gravar");
        ASSERT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1);
        for (const char* botao : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento"}) {
            SCOPED_TRACE(botao);
            // Cleared on each turn so that the count of one belongs to the button just pressed and
            // not to the one before it.
            k.c.erros.clear();
            ui::user::press(f, botao);
            ASSERT_EQ(k.c.erros.size(), 1u);
            EXPECT_EQ(k.c.erros[0], invoices::kTituloPagarIndisponivel);
        }
        EXPECT_NE(f.flag, "Adiciona") << "refused before anything else";
    });
    EXPECT_EQ(k.contaTitulos(), 1);
    // The count above goes by invoice. This one goes by key and shows that the surviving row is
    // the original title, not a replacement.
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", t}}).asInt(), 1);
    EXPECT_NE(k.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asString(), "não gravar");
}

// Two situations share one showing of the header: a title the user may change, then the same title
// after its creator becomes someone else. The second part needs both refusals to leave the two
// stored titles in place.
TEST(InvoicesCabecalhoFinanceiro, ChangingOpensTheFormsOnTheInvoicesTitleAndTheListReopens) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double t = tituloDaNota(k);
    // Starts at 0 so that the comparison with the title's key fails if the form never opens.
    double aberto = 0;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1);
        // The form opens on the invoice's title; meanwhile another title of the invoice is stored.
        tituloNaTela(
            k,
            [&](TF_Titulo_Pagar_Detalhe&, data::Query& q) {
                aberto = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
                // Stored while the payables form is still up, that is, inside the press below. The
                // list held one row when the button was pressed, so it can reach two only by being
                // read again after the form closes.
                tituloDaNota(k, {{"VALOR", 50}});
            },
            FimTitulo::Fecha);
        // The expectation has to be registered before this press, because the form opens, runs the
        // callback and closes before the call returns.
        ui::user::press(f, "b_modifica_vencimento");
        EXPECT_EQ(aberto, t);
        EXPECT_EQ(f.flag, "Modifica");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 2) << "the list reopened";
        // A title the user may not see: another user created it.
        k.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR SET USUARIO_CRIACAO = 'OUTRO' WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", t}});
        // The list has been reopened and holds two titles now, so the cursor is placed by key; the
        // other title still has its own creator and would not bring the refusal.
        ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(t)}));
        k.c.agente.expectMessage(ui::mtInformation, "Usuário não possui direitos para alterar este vencimento !", {mrOk}, mrOk);
        ui::user::press(f, "b_modifica_vencimento");
        // Positioned again because the press in between may have moved the cursor, and the removal
        // has to be tried on the same foreign title.
        f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(t)});
        k.c.agente.expectMessage(ui::mtInformation, "Usuário não possui direitos para excluir este vencimento !", {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_vencimento");
    });
    // One title from the start plus the one stored during the dialog. The refused removal leaves
    // both.
    EXPECT_EQ(k.contaTitulos(), 2) << "nothing removed without rights";
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    // The streamed text is evaluated only when the expectation fails, so front() is reached only
    // with at least one error in the list. The same form closes many of the tests below.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The payables forms are available here, so the stop comes from the tax set-up alone. The warning
// is the single dialog expected, and nothing is stored after it.
TEST(InvoicesCabecalhoFinanceiro, AWithheldTaxWithoutTitleConfigurationStopsTheAdd) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    k.retencao(100, 1, 1, false);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Queued before the press: the agent answers dialogs as they appear, during the press
        // itself.
        k.c.agente.expectMessage(ui::mtWarning, kConfigureImpostoIrrf, {mrOk}, mrOk, "Atenção");
        ui::user::press(f, "b_add_vencimento");
    });
    // No payables form came up: the agent takes none it was not told of.
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
}

// What is left to pay after the advances and the withheld taxes decides whether a title is prepared.
TEST(InvoicesCabecalhoFinanceiro, TheRemainderAfterAdvancesAndWithholdingIsWhatTheTitlePays) {
    // A null message means that no warning may appear. The value is both the amount expected in
    // the form and the switch that decides whether a form is expected at all.
    struct Caso {
        const char* nome;
        double total, retido, adiantado;
        const char* mensagem;
        double valor;  // of the prepared title; 0: none prepared
    };
    // Worked through: 1000 - 100 withheld leaves 900 and 1000 - 400 advanced leaves 600, so a
    // title is prepared. 1000 - 1000 leaves 0 for either kind of deduction, and nothing is shown.
    // 1000 - 1200 would be negative and warns with kSuperior; a total of 0 warns with kZero.
    for (const Caso& c : {Caso{"retido 100", 1000, 100, 0, nullptr, 900}, Caso{"retido tudo", 1000, 1000, 0, nullptr, 0},
                          Caso{"adiantamentos cobrem", 1000, 0, 1000, nullptr, 0}, Caso{"adiantamentos acima", 1000, 0, 1200, kSuperior, 0},
                          Caso{"total zero", 0, 0, 0, kZero, 0}, Caso{"adiantamento parcial", 1000, 0, 400, nullptr, 600}}) {
        SCOPED_TRACE(c.nome);
        // A new scenario for each case, so titles, withholdings and unanswered expectations don't
        // carry over to the next.
        CenarioFinanceiro k(c.total);
        FormulariosPagar formularios;
        if (c.retido > 0) k.retencao(c.retido, 0);
        if (c.adiantado > 0) k.adiantamentoVinculado(c.adiantado, c.adiantado);
        // Counts the runs of the callback. Its expectations would pass unnoticed if the form never
        // came up, so the count is checked after the showing.
        int mostrado = 0;
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // Warning and form exclude each other in the table above: the cases with a message
            // have a value of 0.
            if (c.mensagem) k.c.agente.expectMessage(ui::mtWarning, c.mensagem, {mrOk}, mrOk);
            // The title as the header prepared it; the clerk saves it.
            if (c.valor > 0)
                tituloNaTela(
                    k,
                    [&](TF_Titulo_Pagar_Detalhe&, data::Query& p) {
                        ++mostrado;
                        EXPECT_DOUBLE_EQ(num(p, "VALOR"), c.valor);
                        EXPECT_EQ(txt(p, "ORIGEM"), "M");
                        EXPECT_EQ(txt(p, "NUMERO_TITULO_BANCO"), ".");
                        EXPECT_DOUBLE_EQ(num(p, "SEQUENCIAL_NOTA_ENTRADA"), 1);
                        EXPECT_DOUBLE_EQ(num(p, "CODIGO_FORNECEDOR"), CenarioFinanceiro::kFornecedor);
                        EXPECT_EQ(txt(p, "NUMERO_TITULO"), "1017/1");
                        EXPECT_EQ(txt(p, "RAZAO_SOCIAL_FORNECEDOR"), "EMBALAGENS O'BRIEN LTDA");
                    },
                    FimTitulo::Grava);
            ui::user::press(f, "b_add_vencimento");
            // The flag is set in every case, including those that prepare nothing, so it tells
            // which button was pressed and not whether a title came out of it.
            EXPECT_EQ(f.flag, "Adiciona");
            EXPECT_FALSE(f.nao_gravou_detalhe);
        });
        EXPECT_EQ(mostrado, c.valor > 0 ? 1 : 0);
        // A linked advance is itself counted among the invoice's titles and is taken off first.
        // With 400 advanced there are 2 - 1 = 1 new titles; with 1000 advanced, 1 - 1 = 0.
        EXPECT_EQ(k.contaTitulos() - (c.adiantado > 0 ? 1 : 0), c.valor > 0 ? 1 : 0);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// Under a carrier rule the add stores one title per percentage directly, without the payables
// form. No dialog is registered, so one that appeared would show up in the agent's check.
TEST(InvoicesCabecalhoFinanceiro, CarrierInstalmentsAreStoredTogetherAndOnlyTheFirstIsApproved) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    // The shares add up to 100, the last one carrying the odd hundredth. On 1000 they give 333.30
    // + 333.30 + 333.40 = 1000.00, so no cent is lost in the split.
    k.regraTransportadora({33.33, 33.33, 33.34}, "S");
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::press(f, "b_add_vencimento");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 3);
    });
    EXPECT_TRUE(k.c.agente.done()) << "the carrier's titles need no dialog: " << testing::PrintToString(k.c.agente.failures());
    // Sorting by due date makes row i the instalment i. NVL turns a missing approval status into
    // '-', so a NULL can't pass for the 'N' expected of the later instalments. Subtracting two
    // dates in Oracle gives days.
    const auto r = k.s().query(
        "SELECT VALOR, NVL(SITUACAO_APROVACAO, '-'), ORIGEM, NUMERO_TITULO_BANCO, DATA_VENCIMENTO - DATA_EMISSAO FROM KORVA_FIN.TITULO_PAGAR"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY DATA_VENCIMENTO");
    ASSERT_EQ(r.rows.size(), 3u);
    const double valores[] = {333.30, 333.30, 333.40};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r.rows[i][0].asDouble(), valores[i]);
        // Approval goes by position: the earliest due date gets 'A' and the other two are stored
        // explicitly as 'N'.
        EXPECT_EQ(r.rows[i][1].asString(), i == 0 ? "A" : "N");
        EXPECT_EQ(r.rows[i][2].asString(), "M");
        EXPECT_EQ(r.rows[i][3].asString(), ".");
        // The instalments fall due 10, 20 and 30 days after issue.
        EXPECT_DOUBLE_EQ(r.rows[i][4].asDouble(), 10.0 * (i + 1));
    }
    EXPECT_FALSE(k.s().replicationEnabled()) << "the approval ran inside the replication switch and left it off";
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The failure is placed on the last of three inserts so that two have already succeeded. Only a
// rollback of the whole group can then leave the invoice without titles.
TEST(InvoicesCabecalhoFinanceiro, AnErrorOnTheThirdInstalmentStoresNone) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    k.regraTransportadora({33.33, 33.33, 33.34}, "T");
    // The key the third instalment will take is held by another invoice's title.
    const double proxima = k.s().scalar("SELECT KORVA_FIN.SQ_TITULO_PAGAR.NEXTVAL FROM DUAL").asDouble();
    // Assigned to invoice 2, so the blocking row stays out of the count of invoice 1's titles
    // checked at the end.
    k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR) VALUES (:K, 2, 1)",
                  {{"K", proxima + 3}});
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::press(f, "b_add_vencimento");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 0);
    });
    // One error for the whole group, not one per instalment.
    EXPECT_EQ(k.c.erros.size(), 1u);
    EXPECT_EQ(k.contaTitulos(), 0);
    // The failed add must also end its transaction; one left open would hold its locks and take in
    // whatever the session writes next.
    EXPECT_FALSE(k.s().inTransaction());
}

// The refusals come first, each in its own scenario. The last part then repeats the customer case
// with the relation that turns the refusal into a payment.
TEST(InvoicesCabecalhoFinanceiro, PayeeAndSpeciesRefusals) {
    // The three flags choose what is changed in the data before the header opens; the kind and
    // message are those of the single dialog expected.
    struct Caso {
        const char* nome;
        bool cliente, semEspecie, transportadora;
        ui::DialogKind tipo;
        const char* mensagem;
    };
    // The same missing right on the title species is reported in two ways: as an error for a
    // single title and as a warning with another wording for carrier instalments. Both texts are
    // compared, so merging the two paths would break a case.
    for (const Caso& c : {Caso{"cliente que não é fornecedor", true, false, false, ui::mtWarning, "Atenção! Este cliente não é um fornecedor!"},
                          Caso{"espécie do título único", false, true, false, ui::mtError,
                               "Espécie de Título não permitida para o usuário! Verifique!"},
                          Caso{"espécie das parcelas", false, true, true, ui::mtWarning,
                               "Espécie de Título não permitida para o usuário! Por favor, verifique!"}}) {
        SCOPED_TRACE(c.nome);
        CenarioFinanceiro k;
        FormulariosPagar formularios;
        if (c.cliente)
            k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = NULL, CODIGO_CLIENTE = 501, ORIGEM = 'D', SEQUENCIAL_CATEGORIA_ENTRADA = 3, CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1, ESPECIE = 'NF' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // Removes the species rights of all users, so the refusal doesn't depend on which user the
        // scenario runs as.
        if (c.semEspecie) k.s().execute("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO");
        // One share of 100 is enough, since the refusal comes before any instalment is stored.
        if (c.transportadora) k.regraTransportadora({100}, "T");
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectMessage(c.tipo, c.mensagem, {mrOk}, mrOk);
            ui::user::press(f, "b_add_vencimento");
        });
        // No payables form came up.
        EXPECT_EQ(k.contaTitulos(), 0);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    }
    // A customer related to the supplier kind is paid as the payee.
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    // The same change that led to the refusal in the first case. Only the two inserts below
    // differ, so they are what makes this customer acceptable.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = NULL, CODIGO_CLIENTE = 501, ORIGEM = 'D', SEQUENCIAL_CATEGORIA_ENTRADA = 3, CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 1, ESPECIE = 'NF' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (9, 3, 'FORNECEDOR')");
    // Points to the type row inserted just above by its id 9; the supplier kind itself is told by
    // that row.
    k.s().execute("INSERT INTO KORVA_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (50, 9)");
    double pagoA = 0;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        tituloNaTela(k, [&](TF_Titulo_Pagar_Detalhe&, data::Query& p) { pagoA = num(p, "CODIGO_FORNECEDOR"); });
        ui::user::press(f, "b_add_vencimento");
    });
    // The customer's own code ends up in the title's supplier column. The variable started at 0,
    // so this also fails if the form never opened.
    EXPECT_DOUBLE_EQ(pagoA, 501);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Two bulletins compete for the discount, and the invoice they name is what separates them. The
// title must take the percentage from the order item behind the bulletin of invoice 1.
TEST(InvoicesCabecalhoFinanceiro, AContractualDiscountGoesIntoThePreparedTitle) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    k.s().execute("UPDATE KORVA_VEN.PARAMETROS SET GERA_DESC_TIT_ACORDO_COMERCIAL = 1 WHERE CODIGO_EMPRESA = 1");
    // The bulletin is linked the way the header and the import link it: the bulletin names the invoice;
    // a bulletin of another invoice with a larger discount does not count.
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO,"
                  " SEQUENCIAL_NOTA_ENTRADA) VALUES (4, 40, 'P', 1), (5, 50, 'P', 2)");
    // Both bulletins carry product 7, so a lookup by product alone would find both discounts and
    // the test would notice.
    k.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO) VALUES (4, 7), (5, 7)");
    // Order 40 belongs to the bulletin of invoice 1 and gives 2; order 50 belongs to that of
    // invoice 2 and gives 9. The expected 2 rules out both the larger value and the sum of 11.
    k.s().execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, DESCONTO_CONTRATUAL)"
                  " VALUES (1, 40, 7, 2), (2, 50, 7, 9)");
    // An entry date 40 days back lets a discount date reckoned from it fall in the past, which is
    // the case the lower bound below is about.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = SYSDATE - 40 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    int mostrado = 0;
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        tituloNaTela(k, [&](TF_Titulo_Pagar_Detalhe&, data::Query& p) {
            ++mostrado;
            EXPECT_DOUBLE_EQ(num(p, "DESCONTO"), 2);
            EXPECT_EQ(txt(p, "DESC_TIPO_DESCONTO"), "%");
            // floor drops the time of day: a moment such as 45000.6 becomes 45000, so a discount
            // date stored as today at midnight still passes.
            EXPECT_GE(num(p, "DATA_DESCONTO"), std::floor(k.s().now())) << "never before today";
        });
        ui::user::press(f, "b_add_vencimento");
    });
    EXPECT_EQ(mostrado, 1);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Removal depends on the kind of title. The first scenario covers a withheld tax and an advance,
// the second a carrier's titles with an advance among them. In both, the advance loses its link to
// the invoice but its row survives.
TEST(InvoicesCabecalhoFinanceiro, RemovingAdvancesWithheldAndCarrierTitles) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double adiantamento = k.adiantamentoVinculado(300, 300);
    // The tax entry's key on the title is what sets it apart from an ordinary one and disables the
    // remove button.
    const double imposto = k.titulo({{"SEQUENCIAL_TRIBUTACAO_ENTRADA", 77}, {"VALOR", 15}});
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.Q_Titulo_Pagar.RecordCount(), 2);
        // A withheld-tax title may be changed, never removed.
        ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(imposto)}));
        EXPECT_TRUE(f.b_modifica_vencimento->Enabled());
        EXPECT_FALSE(f.b_exclui_vencimento->Enabled());
        // An advance is unlinked only after Yes, and stays in the payables.
        ASSERT_TRUE(f.Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(adiantamento)}));
        EXPECT_TRUE(f.b_exclui_vencimento->Enabled());
        // The last argument is the answer given. No comes first, and the list must still hold both
        // titles so that the same question can be asked again with Yes.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja DESVINCULAR o título de adiantamento da Nota?", {mrYes, mrNo}, mrNo);
        ui::user::press(f, "b_exclui_vencimento");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 2);
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja DESVINCULAR o título de adiantamento da Nota?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_vencimento");
        // What remains is the withheld-tax title, which can't be removed from here.
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 1);
    });
    // No payables form came up.
    EXPECT_TRUE(k.s().scalar("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K",
                             {{"K", adiantamento}})
                    .isNull());
    // The link is kept in two places, the invoice key on the title and a row in this table, and
    // unlinking has to clear both.
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA").asInt(), 0);
    EXPECT_EQ(k.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", adiantamento}}).asInt(), 1);
    EXPECT_TRUE(k.c.agente.done());

    // Carrier titles go all at once without a question; a linked advance is unlinked with them.
    CenarioFinanceiro t;
    FormulariosPagar outros;
    t.regraTransportadora({50, 50}, "T");
    const double adiantado = t.adiantamentoVinculado(100, 100);
    // Two plain titles match the rule's two shares. With the linked advance the list opens with
    // three rows.
    t.titulo();
    t.titulo();
    t.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.Q_Titulo_Pagar.RecordCount(), 3);
        // The cursor stands on a single row, yet the press below empties the whole list: under a
        // carrier rule the selection doesn't limit the removal.
        f.Q_Titulo_Pagar.Last();
        ui::user::press(f, "b_exclui_vencimento");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 0);
    });
    // Zero for the invoice, while the next check finds the advance by its key: it was detached,
    // not deleted.
    EXPECT_EQ(t.contaTitulos(), 0);
    EXPECT_EQ(t.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", adiantado}}).asInt(), 1);
    EXPECT_EQ(t.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA").asInt(), 0);
    EXPECT_TRUE(t.c.agente.done()) << "no payables form came up: " << testing::PrintToString(t.c.agente.failures());
    EXPECT_TRUE(t.c.erros.empty()) << t.c.erros.front();
}

// With the automatic storing on, a title the user leaves unsaved does not stay behind.
TEST(InvoicesCabecalhoFinanceiro, AnAutomaticallyStoredTitleGoesWhenTheDialogIsNotSaved) {
    for (bool naoGravou : {false, true}) {
        SCOPED_TRACE(naoGravou);
        CenarioFinanceiro k;
        FormulariosPagar formularios;
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1");
        // -1 can't be a count, so a callback that never ran shows up differently from one that
        // found no title.
        long long guardados = -1;
        k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // The clerk saves the title, or changes it and leaves it unsaved.
            tituloNaTela(
                k,
                [&](TF_Titulo_Pagar_Detalhe& d, data::Query&) {
                    // Counted from inside the dialog, before either ending, which is the only
                    // moment that shows the title was stored ahead of the clerk's decision.
                    guardados = k.contaTitulos();
                    // The typed note gives the dialog a pending change, so leaving it is a real
                    // abandonment and not the closing of an untouched form.
                    if (naoGravou) ui::user::type(d, "edmObservacao", "desistiu");
                },
                naoGravou ? FimTitulo::Desiste : FimTitulo::Grava);
            ui::user::press(f, "b_add_vencimento");
            EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), naoGravou ? 0 : 1);
        });
        EXPECT_EQ(guardados, 1) << "stored before the dialog opened";
        EXPECT_EQ(k.contaTitulos(), naoGravou ? 0 : 1);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// The titles grid's own menu: with the grid focused, Enter changes the current title and Ctrl+Del
// removes it, as the buttons do; Ins elsewhere on the header is still the form's "Novo".
TEST(InvoicesCabecalhoFinanceiro, TheTitlesGridsKeysWorkThroughTheGrid) {
    CenarioFinanceiro k;
    FormulariosPagar formularios;
    const double t = tituloDaNota(k);
    k.financeiro([&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ASSERT_EQ(f.grdTitulos->PopupMenu->Name(), "PopupMenu3");
        int aberto = 0;
        tituloNaTela(
            k,
            [&](TF_Titulo_Pagar_Detalhe&, data::Query& q) {
                ++aberto;
                EXPECT_EQ(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), t);
            },
            FimTitulo::Fecha);
        // Picking the row also puts the focus on the grid. The key goes to whatever has the focus,
        // so this is repeated before each key.
        ui::user::pick(f, "grdTitulos", 1);
        ui::user::key(f, "Enter");
        EXPECT_EQ(aberto, 1);
        // A disabled button's entry does nothing.
        f.b_modifica_vencimento->SetEnabled(false);
        ui::user::pick(f, "grdTitulos", 1);
        ui::user::key(f, "Enter");
        // The count stays at 1. No second form was registered either, so an opening would also
        // show in the agent's check that follows.
        EXPECT_EQ(aberto, 1);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        // Ctrl+Del removes the title through the payables form's deletion.
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        ui::user::pick(f, "grdTitulos", 1);
        // The change button is still disabled at this point, which shows that the remove entry
        // depends on its own button only.
        ui::user::key(f, "Ctrl+Del");
        EXPECT_EQ(f.Q_Titulo_Pagar.RecordCount(), 0);
    });
    EXPECT_EQ(k.contaTitulos(), 0);
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << (k.c.erros.empty() ? "" : k.c.erros.front());
}

// Each grid of the header carries its own menu, with the shortcuts its tab gives.
TEST(InvoicesCabecalhoFinanceiro, EachHeaderGridCarriesItsOwnMenu) {
    CenarioFinanceiro k;
    k.altera(CenarioFinanceiro::kNota, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Gives each visible entry as caption, bar and shortcut, such as "Exclui|Ctrl+Del"; an
        // entry without a shortcut ends at the bar, as in "Adiciona|". A grid with no menu gives
        // an empty list, which matches none of the expected ones.
        const auto entradas = [](const ui::DBGrid* g) {
            std::vector<std::string> v;
            if (g->PopupMenu)
                for (const ui::MenuItem* m : g->PopupMenu->Items().Items())
                    if (m->Visible) v.push_back(m->PlainCaption() + "|" + ui::ShortCutToText(m->ShortCut_));
            return v;
        };
        using V = std::vector<std::string>;
        EXPECT_EQ(entradas(f.grdTitulos), (V{"Adiciona|Ins", "Modifica|Enter", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdCusto), (V{"Adiciona|", "Modifica|", "Exclui|"}));
        EXPECT_EQ(entradas(f.grdFrete), (V{"Adiciona|Ins", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdOrdemCompra), (V{"Adiciona|Ins", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdOutraTributacao), (V{"Adiciona|", "Modifica|", "Exclui|"}));
        EXPECT_EQ(entradas(f.grdEquipamento), (V{"Adiciona|Ins", "Modifica|Enter", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdOrdemAbastecimento), (V{"Exclui|"}));
        // Here the change is on Alt+Enter, while the titles and equipment grids use plain Enter.
        EXPECT_EQ(entradas(f.grdDocumentos), (V{"Adiciona|Ins", "Modifica|Alt+Enter", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdAnexos), (V{"Adiciona|Ins", "Modifica|Alt+Enter", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdBO), (V{"Adiciona|", "Exclui|"}));
        EXPECT_EQ(entradas(f.grdInvoice), (V{"Adiciona|Ins", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdOrdemCompraAnimais), (V{"Adiciona|Ins", "Exclui|Ctrl+Del"}));
        EXPECT_EQ(entradas(f.grdItens), (V{"Adiciona|", "Modifica|", "Exclui|", "Seleciona|"}));
        EXPECT_EQ(entradas(f.grdTributacao), (V{"Adiciona|", "Exclui|"}));
        // The menus the console and the scripts name.
        const std::pair<const ui::DBGrid*, const char*> nomes[] = {{f.grdFrete, "PopupMenu6"},     {f.grdTributacao, "PopupMenu5"},
                                                                   {f.grdEquipamento, "PopupMenu9"}, {f.grdInvoice, "PopupMenu11"},
                                                                   {f.grdDocumentos, "PopupMenu13"}, {f.grdAnexos, "PopupMenu14"}};
        // Names are checked apart from the contents because several grids have identical entries,
        // and only the name tells which menu is attached.
        for (const auto& [grade, nome] : nomes) EXPECT_EQ(grade->PopupMenu->Name(), nome);
        // The entries the scripts press, hidden ones included: the orders grid takes the form's sub-grid menu.
        const auto itens = [](const ui::DBGrid* g) {
            std::vector<std::string> v;
            // Hidden or disabled entries are kept and marked with a suffix, since they still exist
            // under their names even though the clerk doesn't see them.
            for (const ui::MenuItem* m : g->PopupMenu->Items().Items())
                v.push_back(m->Name() + (m->Visible ? "" : " oculto") + (m->Enabled ? "" : " desabilitado"));
            return v;
        };
        EXPECT_EQ(f.grdOrdemCompra->PopupMenu->Name(), "PopupMenu2");
        // The hidden change entry appears only in this listing; the visible one above gives just
        // the add and remove entries for the same grid.
        EXPECT_EQ(itens(f.grdOrdemCompra), (V{"Adiciona1", "Modifica1 oculto desabilitado", "Exclui1"}));
        EXPECT_EQ(itens(f.grdFrete), (V{"Adiciona4", "Exclui4"}));
        EXPECT_EQ(itens(f.grdOutraTributacao), (V{"Adiciona5", "Modifica5", "Exclui5"}));
    });
}
