// The header's items: the defaults of a new item, the immediate write with the tax-line regeneration
// after a save, the selection boxes, and the deletion of the selected items with their dependent rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioItensCabecalho.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// A complete item the checks let through: goods value, unit value, quantity and stock room.
void preencheItem(data::Query& q, double valor) {
    // The keys and quantities are fixed; only the money fields follow `valor`, so a caller picks
    // between a normal and a zero-value item with one argument.
    q.FieldByName("CODIGO_MATERIAL").SetAsFloat(1);
    q.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(1);
    // Both quantities are 2, which is why the unit values below are half of `valor`: with 100 each
    // unit is worth 50, and 2 x 50 gives the goods value back.
    q.FieldByName("QUANTIDADE_UND").SetAsFloat(2);
    q.FieldByName("QUANTIDADE_CONVERSAO").SetAsFloat(2);
    q.FieldByName("VALOR_UNITARIO_ITEM").SetAsFloat(valor / 2);
    q.FieldByName("VALOR_MERCADORIA").SetAsFloat(valor);
    q.FieldByName("VALOR_TOTAL").SetAsFloat(valor);
    q.FieldByName("VALOR_UNITARIO").SetAsFloat(valor / 2);
    q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
    // 12% over the full value: 100 gives an ICMS of 12, the figure the regenerated tax line is
    // looked up by further down, and 0 gives 0.
    q.FieldByName("ICMS").SetAsFloat(12);
    q.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(valor);
    q.FieldByName("VALOR_ICMS_NFE").SetAsFloat(valor * 0.12);
}

// Changes the tab through the user helper, as a click would, so that whatever the form ties to the
// change runs too. Tests call it first inside `altera`, before they press buttons or tick rows.
void abreItens(TF_Nota_Entrada_Detalhe_Novo& f) {
    ui::user::tab(f, "TabSheetItens");
}

// Uses Insert and Cancel on the header's own dataset without a Post, so only the defaults are
// under test and no item is stored by it.
TEST(InvoicesCabecalhoItens, ANewItemStartsFromTheLastStoredItemAndTheCategoryCredits) {
    CenarioItens k;
    // The two items differ in both the operation and the CST, so a default copied from the first
    // one (1102, "020") would be told apart from the expected 2102 and "000".
    k.insereItem(901, 1, {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_SITUACAO_TRIBUTARIA", "020"}});
    k.insereItem(902, 1, {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}});
    // The credits are set to 0 and 1, the reverse of the 1 and 0 expected once the category is
    // gone. Neither half of the test can then pass on the other half's values.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 0, CREDITA_IPI = 1 WHERE"
                  " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        q.Insert();
        EXPECT_EQ(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsFloat(), 2102) << "the item stored last";
        EXPECT_EQ(q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
        // Comparing the whole list instead of searching it also fails when another handler ran or
        // this one ran twice.
        EXPECT_EQ(k.item().chamadas, std::vector<std::string>{"DBEdit18Exit"}) << "the CFOP exit ran once";
        EXPECT_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 0);
        EXPECT_EQ(q.FieldByName("CREDITA_IPI").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), "70");
        EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_COFINS").AsString(), "70");
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
        // The key is already given at the insert, before any save; its value is left open because
        // only its presence matters here.
        EXPECT_FALSE(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull());
        EXPECT_EQ(q.FieldByName("CALCULAR_DEPRECIACAO").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("VALOR_MERCADORIA").AsFloat(), 0);
        // Drops the unsaved row so that the second Insert starts the defaults afresh.
        q.Cancel();
        // Without a category row the item credits ICMS and not IPI.
        k.s().execute("DELETE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
        // The same open form now gives the opposite credits, so the category has to be looked up
        // at each insert and not kept from the opening.
        q.Insert();
        EXPECT_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("CREDITA_IPI").AsFloat(), 0);
        q.Cancel();
    });
    // The streamed text is evaluated only when the expectation fails, so `front()` is not called
    // on an empty list. The tests below rely on the same thing.
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoItens, ASavedItemIsStoredAtOnceAndOnlyTheAutomaticTaxLinesAreRegenerated) {
    CenarioItens k;
    // One line of each origin: typed (M), automatic (A) and null. A null origin has to be treated
    // like the automatic one, so 801 survives the regeneration while 802 and 803 go.
    k.insereTributacao(801, 1, 1, "M");
    k.insereTributacao(802, 1, 1, "A");
    k.insereTributacao(803, 1, 2, db::Value());
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        // The hook plays the item form's part: it gets the item's query, fills it and posts. It
        // must be set before the button is pressed, and the Post inside it is what sets off the
        // write and the regeneration.
        k.item().aoNovo = [&](data::Query& q) {
            preencheItem(q, 100);
            q.Post();
        };
        ui::user::press(f, "b_add_item");
        // Counted in the database while the header is still open, since the dataset would show the
        // row whether it was written or not.
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1)
            << "written before the header's save";
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 801"), 1)
            << "a typed line stays";
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA IN (802, 803)"),
                  0)
            << "automatic lines and lines without origin are replaced";
        // The 12 is 100 x 0.12 from `preencheItem`. A count of exactly one also rules out a second
        // line for the same tax.
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND ORIGEM = 'A'"
                          " AND CODIGO_TIPO_IMPOSTO = 1 AND IMPOSTO_CREDITADO = 12"),
                  1)
            << "the item's ICMS";
        // Asks only that the header's record has a total after the save; the amount is not pinned.
        EXPECT_EQ(f.Registro().FieldByName("VALOR_TOTAL").IsNull(), false);

        // A selection change checks and writes nothing.
        data::Query& q = f.Q_Item_Entrada();
        // An ASSERT here returns from the lambda only, so the error check after `altera` still
        // runs. Without the one row, the selection checks below would have no item to look at.
        ASSERT_EQ(q.RecordCount(), 1);
        // Emptying the automatic lines and the call log first makes a trace of any regeneration or
        // validator: a new row or a new entry could only come from the ticking that follows.
        k.s().execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'");
        k.item().chamadas.clear();
        ui::user::press(f, "b_MarcarTodos");
        // The mark is held as the text "1" and not as a boolean; `seleciona` compares the grid's
        // cell with the same text.
        EXPECT_EQ(q.FieldByName("SELECIONADO").AsString(), "1");
        EXPECT_EQ(f.ContaItensSelecionados(), 1);
        EXPECT_TRUE(k.item().chamadas.empty()) << "no validator ran";
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'"), 0) << "no regeneration";

        // A zero-value item stays in the dataset only.
        k.item().aoNovo = [&](data::Query& n) {
            // Quantities, material and stock room are the same as in the item stored above; just
            // the money fields are 0, so the value is what keeps this one from being written.
            preencheItem(n, 0);
            n.Post();
            // Both counts must be taken inside the hook, between the Post and the CancelUpdates:
            // the 1 is the earlier item, and the 0 shows that no regeneration followed this Post.
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1);
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'"), 0);
            // The posted row still waits among the cached changes; dropping it here keeps it out
            // of whatever the header does once the hook returns.
            n.CancelUpdates();
        };
        ui::user::press(f, "b_add_item");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Three stored items of an invoice, the first two selected unless said.
struct Exclusao {
    // Being a member, the scenario is built before the constructor's body stores the rows. Tests
    // reach the session, the message agent and the error list through it.
    CenarioItens k;
    // With 1 the invoice counts as imported: its items can only be deleted together and adding is
    // closed. With 0 a part of them may go. The object has to exist before `altera`, so that the
    // header opens with the rows in place.
    explicit Exclusao(int importada) {
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = :I WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"I", importada}});
        // The keys rise from 901 to 903 and the tests count on that row order: the first two are
        // 901 and 902.
        for (double s : {901, 902, 903}) k.insereItem(s, 1, {{"VALOR_TOTAL", 10}});
    }
    // Ticks the grid's selection box of the first `quantos` rows and unticks the others, as the clerk does.
    void seleciona(TF_Nota_Entrada_Detalhe_Novo& f, int quantos) {
        // Takes the ticks from the rows as the grid shows them; cell 0 is the selection column.
        const auto linhas = f.grdItens->VisibleRows();
        for (int n = 0; n < int(linhas.size()); ++n) {
            const bool marcada = linhas[size_t(n)].at(0) == "1";
            // A click toggles the box, so only rows in the wrong state are clicked. With rows 1
            // and 2 ticked, asking for 3 clicks row 3 alone, and asking for 1 unticks row 2. The
            // helper counts rows from 1, hence `n + 1`.
            if (marcada != (n < quantos)) ui::user::check(f, "grdItens", n + 1, "SELECIONADO");
        }
    }
    // Counts the stored rows, not the dataset's, so a deletion shows here only once it has reached
    // the database, without the header being saved.
    long long itens() { return k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); }
};

TEST(InvoicesCabecalhoItens, AnXmlInvoiceDeletesAllOfItsItemsOrNone) {
    Exclusao e(1);
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        e.seleciona(f, 2);
        // The expectation has to be queued before the press, because the box opens and is answered
        // within it. Only the warning is queued: a partial selection must be refused before any
        // confirmation is asked for.
        e.k.c.agente.expectMessage(ui::mtWarning,
                                   "Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir "
                                   "itens individuais quando a Nota Fiscal for importada por XML",
                                   {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 3);
        // Works from whatever ticks the refused attempt left, since `seleciona` clicks only the
        // rows that differ.
        e.seleciona(f, 3);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 0);
        // Checked besides the table: the rows must leave the open dataset as well, or the grid
        // would go on showing deleted items.
        EXPECT_TRUE(f.Q_Item_Entrada().IsEmpty());
        EXPECT_TRUE(f.grdItens->Enabled()) << "the grid is given back";
    });
    // Fails when a queued message was never shown, which the database counts alone would not
    // reveal.
    EXPECT_TRUE(e.k.c.agente.done());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

TEST(InvoicesCabecalhoItens, DeletionNeedsASelectionAndAFailingDependentRowKeepsTheItem) {
    Exclusao e(0);
    // Item 902 gets a dependent row in two tables while 901 has none, so the first selected item
    // can go and the second runs into the failure.
    e.k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (1, 902, 5)");
    e.k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO)"
                    " VALUES (1, 902, 1)");
    // The trigger fires only when an asset row is deleted, so it leaves 901 alone and stops the
    // deletion of 902 halfway.
    e.k.falhaEm("falha_bem", "BEFORE DELETE ON \"KORVA_MAT.ITEM_ENTRADA_BEM\"");
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        // Nothing is ticked yet: an information box must come in place of the confirmation, and
        // the three items stay.
        e.k.c.agente.expectMessage(ui::mtInformation, "Não há ítens selecionados!", {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 3);
        // The first goes; the second's asset row refuses, so it and its other dependent rows stay.
        e.seleciona(f, 2);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        // The failure reaches the clerk as the application's error box.
        ASSERT_EQ(e.k.c.erros.size(), 1u);
        // Looks for the trigger's text inside the message, as the box may put more words around
        // it.
        EXPECT_NE(e.k.c.erros.front().find("falha simulada"), std::string::npos) << e.k.c.erros.front();
        // 3 - 1 = 2: the deletion of 901 stands although 902 failed after it. Each item is
        // therefore undone on its own, and a failure does not bring back those already deleted.
        EXPECT_EQ(e.itens(), 2);
        EXPECT_EQ(e.k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 902"), 1);
        EXPECT_EQ(e.k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 902"), 1)
            << "the dependent delete before the failing one is undone too";
        // The grid has to be enabled again on the failing path too, not just after a complete
        // deletion.
        EXPECT_TRUE(f.grdItens->Enabled());
    });
    // The error list is not expected to be empty here, since the one failure checked above belongs
    // to the test.
    EXPECT_TRUE(e.k.c.agente.done());
}

TEST(InvoicesCabecalhoItens, TheLastItemDeletedTakesTheDifalTitles) {
    Exclusao e(0);
    // The parameter that asks for DIFAL titles is stored for the session's own company, so the
    // header finds it whatever company the scenario runs under.
    e.k.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, GERAR_TITULO_PAGAR_DIFAL) VALUES (:E, 1)",
                    {{"E", e.k.s().company()}});
    // Origin M is the one the regeneration leaves in place, so the line the title points to is not
    // replaced as an automatic one would be.
    e.k.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                    " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, DIFERENCIAL_ALIQUOTA, ORIGEM) VALUES (70, 1, 1, 4, 6, 'M')");
    e.k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR,"
                    " SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TRIBUTACAO_ENTRADA) VALUES (9001, 1, 'DIFAL', 6, 1, 70),"
                    " (9002, 1, 'NORMAL', 100, 1, NULL)");
    // Queries again at each call, so the same lambda serves before and after the last deletion.
    const auto titulos = [&] { return e.k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); };
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        // Takes 901 and 902 and leaves 903, the case in which the titles must not be touched yet.
        e.seleciona(f, 2);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 1);
        EXPECT_EQ(titulos(), 2) << "items are left";
        // The remaining item, 903, has moved up to row 1, so asking for one row ticks it.
        e.seleciona(f, 1);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 0);
        EXPECT_EQ(titulos(), 1) << "the DIFAL title goes, the other stays";
    });
    EXPECT_TRUE(e.k.c.agente.done());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

// The grid's menu entries press their buttons only while the buttons are enabled: an imported invoice
// closes the adding, the modifying stays.
TEST(InvoicesCabecalhoItens, AMenuEntryRunsItsButtonOnlyWhileItIsEnabled) {
    Exclusao e(1);
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        int alteracoes = 0, novos = 0;
        // Cancelling in both hooks leaves the items as stored and ends the edit, so the next
        // modification can start; only the counters tell that a hook was reached.
        e.k.item().aoAlterar = [&](data::Query& q) {
            ++alteracoes;
            q.Cancel();
        };
        e.k.item().aoNovo = [&](data::Query& q) {
            ++novos;
            q.Cancel();
        };
        // The precondition of the case: with the button enabled, the zero checked for `novos`
        // below would mean something else.
        ASSERT_FALSE(f.b_add_item->Enabled());
        ui::user::popup(f, "grdItens");
        // The press itself must pass without effect: no hook runs, so `novos` stays at 0, and the
        // three items remain.
        ui::user::press(f, "Adiciona3");
        EXPECT_EQ(e.itens(), 3);
        EXPECT_EQ(novos, 0);
        ui::user::popup(f, "grdItens");
        ui::user::press(f, "Modifica3");
        EXPECT_EQ(alteracoes, 1);
        // A double click on a row takes the same way as the menu entry, so the counter goes from 1
        // to 2.
        ui::user::doubleClick(f, "grdItens", 1);
        EXPECT_EQ(alteracoes, 2);
        EXPECT_TRUE(f.Q_Item_Entrada().FieldByName("CODIGO_MATERIAL").ReadOnly) << "the material stays";
    });
    EXPECT_TRUE(e.k.c.agente.done());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

}  // namespace

namespace {

TEST(InvoicesCabecalhoItens, CompositeItemsAndTheUnitCostRefreshOfEveryItem) {
    CenarioItens k;
    // The IPI CST 99 of item 901 is not in its register yet, which is what the first refresh
    // reacts to. Item 902 names material 2, the one sold as product 10 below.
    k.insereItem(901, 1, {{"SITUACAO_TRIBUTARIA_IPI", "99"}, {"QUANTIDADE_UND", 1}});
    k.insereItem(902, 1, {{"CODIGO_MATERIAL", 2}, {"QUANTIDADE_UND", 1}});
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (10, 2, 0),"
                  " (11, 3, 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        EXPECT_FALSE(f.existemItensCompostos()) << "a product without composition rows";
        // Makes product 10 the parent of product 11. The answer turns true in the open form, so it
        // must be looked up at each call and not remembered from the first.
        k.s().execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO) VALUES (1, 10, 11)");
        EXPECT_TRUE(f.existemItensCompostos());
        // The first item's IPI CST is not registered: every item has its unit value recomputed and saved.
        k.item().chamadas.clear();
        // Set to 1 beforehand so that the 0 checked after the refresh can only come from the
        // refresh itself.
        f.solicita_boletim_ocorrencia() = 1;
        f.atualizaDadosCustoMedioUnitario();
        // Two items at two calls each make 4. Counting by name leaves other handlers in the log
        // out of the sum.
        EXPECT_EQ(std::count(k.item().chamadas.begin(), k.item().chamadas.end(), "Valor_Unitario"), 4)
            << "once per item, and once more in each item's save checks";
        EXPECT_EQ(f.solicita_boletim_ocorrencia(), 0);
        // Registers the CST whose absence set off the first refresh; the statements after it give
        // the items an ICMS and a PIS CST that are registered as well, the ICMS one without tax
        // substitution.
        k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO)"
                      " VALUES ('99', 3)");
        k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, CODIGO_TIPO_TRIBUTACAO)"
                      " VALUES ('70', 3)");
        k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_SITUACAO_TRIBUTARIA = '090', SITUACAO_TRIBUTARIA_PIS = '70'");
        k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                      " SUBSTITUICAO_TRIBUTARIA) VALUES ('090', 3, 0)");
        // Without emptying the log, the four calls of the first refresh would hide that the second
        // makes none.
        k.item().chamadas.clear();
        f.atualizaDadosCustoMedioUnitario();
        EXPECT_TRUE(k.item().chamadas.empty()) << "no CST asks for it";
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace

namespace {

TEST(InvoicesCabecalhoItens, TheGridShowsTheItemsInBandsAndOnlyTheSelectionIsEdited) {
    CenarioItens k;
    // The category, the place and the asset have different keys (41, 42, 43), so a description
    // read with the wrong key cannot match by chance.
    k.s().execute("INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO) VALUES (41, 'MAQUINAS')");
    k.s().execute("INSERT INTO KORVA_FIS.LOCAL (ID_LOCAL, DESCRICAO) VALUES (42, 'GALPAO 2')");
    k.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (43, '77', 'CAMINHAO BAU')");
    k.insereItem(901, 1, {{"ID_CATEGORIA_BEM", 41}, {"ID_LOCAL_BEM", 42}, {"ID_AGREGADO", 43}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ui::DBGrid& g = *f.grdItens;
        // The order matters, because columns name their band by its index here: 2 is ICMS, 6 is
        // PIS/PASEP and 7 is COFINS, the numbers the later grid tests use.
        EXPECT_EQ(g.Bands, (std::vector<std::string>{"Produto", "", "ICMS", "ST", "IPI", "DIFAL", "PIS/PASEP", "COFINS"}));
        ASSERT_FALSE(g.Columns.empty());
        EXPECT_EQ(g.Columns[0].FieldName, "SELECIONADO");
        EXPECT_TRUE(g.Columns[0].CheckBox);
        // Starts at 1 because column 0 is the selection box, the one column the clerk may change.
        for (std::size_t i = 1; i < g.Columns.size(); ++i) EXPECT_TRUE(g.Columns[i].ReadOnly) << g.Columns[i].FieldName;
        // The asset tab's descriptions come with the item.
        data::Query& q = f.Q_Item_Entrada_;
        EXPECT_EQ(q.FieldByName("DESC_CATEGORIA").AsString(), "MAQUINAS");
        EXPECT_EQ(q.FieldByName("DESC_LOCAL").AsString(), "GALPAO 2");
        // The asset's code 77 is expected and not its key 43, which is what the item stores.
        EXPECT_EQ(q.FieldByName("CODIGO_AGREGADO").AsString(), "77");
        EXPECT_EQ(q.FieldByName("DESC_AGREGADO").AsString(), "CAMINHAO BAU");
        // Rows count from 1 and columns from 0 here: this is the first item's selection box.
        g.ToggleCheck(1, 0);
        EXPECT_EQ(q.FieldByName("SELECIONADO").AsString(), "1");
        // Ticking must not leave the item in edit, since the selection column is locked while the
        // dataset is being edited, as the next lines show.
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
        EXPECT_FALSE(g.Columns[0].ReadOnly);
        q.Edit();
        EXPECT_TRUE(g.Columns[0].ReadOnly) << "no ticking while the item is edited";
        q.Cancel();
        EXPECT_FALSE(g.Columns[0].ReadOnly);
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace

// The items grid shows what the books make of each item: exempt and other values, the PIS/COFINS
// credit by market with its base and value, and the account of the invoice's distribution.
TEST(InvoicesCabecalhoItens, TheGridShowsTheBooksValuesTheCreditAndTheAccount) {
    CenarioItens k;
    // Total 100 under ICMS CST 040 goes wholly to the exempt value. For IPI CST 49 the base is 60,
    // so 100 - 60 = 40 is left for the other values. PIS CST 50 gives a credit, 1.65 on 100;
    // COFINS CST 70 gives none, although its base and its 7.6 are stored.
    k.insereItem(901, 1,
                 {{"VALOR_TOTAL", 100}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"SITUACAO_TRIBUTARIA_IPI", "49"},
                  {"BASE_CALCULO_IPI", 60}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 100},
                  {"VALOR_PIS_NFE", 1.65}, {"SITUACAO_TRIBUTARIA_COFINS", "70"}, {"BASE_CALCULO_COFINS", 100},
                  {"VALOR_COFINS_NFE", 7.6}});
    k.s().execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES"
                  " (8801, 1, 3101001, 'COMPRAS'), (8802, 1, 3101002, 'FRETES')");
    // The row with key 2 is inserted first, yet the account of key 1 is expected, so the order of
    // insertion does not decide. The grid shows the account's number 3101001, not its code 8801.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL,"
                  " VALOR) VALUES (2, 1, 8802, 10), (1, 1, 8801, 90)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        ASSERT_EQ(q.RecordCount(), 1);
        const std::pair<const char*, double> valores[] = {
            {"VALOR_ICMS_ISENTAS", 100}, {"VALOR_ICMS_OUTRAS", 0},     {"VALOR_IPI_ISENTAS", 0},
            {"VALOR_IPI_OUTRAS", 40},    {"VALOR_PIS_MI", 1.65},       {"BASE_CREDITO_PIS", 100},
            {"VALOR_CREDITO_PIS", 1.65}, {"BASE_CREDITO_COFINS", 0},   {"VALOR_CREDITO_COFINS", 0},
            {"CODIGO_CONTA_CONTABIL", 3101001}};
        for (const auto& [campo, valor] : valores) EXPECT_DOUBLE_EQ(q.FieldByName(campo).AsFloat(), valor) << campo;
        // Gathers band and field in the grid's column order, so the comparison fails on a column
        // that is missing, repeated, out of place or in the wrong band.
        std::vector<std::pair<int, std::string>> credito;
        for (const auto& c : f.grdItens->Columns)
            if (c.Caption == "Base Crédito" || c.Caption == "Valor Crédito" || c.Caption == "Conta Contábil")
                credito.emplace_back(c.BandIndex, c.FieldName);
        EXPECT_EQ(credito, (std::vector<std::pair<int, std::string>>{{1, "CODIGO_CONTA_CONTABIL"},
                                                                     {6, "BASE_CREDITO_PIS"},
                                                                     {6, "VALOR_CREDITO_PIS"},
                                                                     {7, "BASE_CREDITO_COFINS"},
                                                                     {7, "VALOR_CREDITO_COFINS"}}));
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The grid shows the ICMS CST the item form stores and every base and value as money.
TEST(InvoicesCabecalhoItens, TheGridShowsTheIcmsCstAndTheCreditAsMoney) {
    CenarioItens k;
    // The CST is given in one field and null in the other, so the grid has to show the first. The
    // amounts fit the base: 1.65% of 1500 is 24.75 and 7.6% of 1500 is 114.
    k.insereItem(901, 1,
                 {{"VALOR_TOTAL", 1500}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_ICMS", db::Value()},
                  {"ALIQUOTA_ICMS_NFE", 12}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 1500},
                  {"VALOR_PIS_NFE", 24.75}, {"SITUACAO_TRIBUTARIA_COFINS", "50"}, {"BASE_CALCULO_COFINS", 1500},
                  {"VALOR_COFINS_NFE", 114}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ui::DBGrid& g = *f.grdItens;
        // Captions such as "MI" or "Base Crédito" occur in more than one band, so a column is
        // found by band and caption together. When there is none, the text returned equals no
        // expected value and names the cause in the failure.
        const auto celula = [&g](int banda, const std::string& titulo) {
            for (std::size_t i = 0; i < g.Columns.size(); ++i)
                if (g.Columns[i].BandIndex == banda && g.Columns[i].Caption == titulo) return g.CellText(1, int(i));
            return std::string("(sem coluna)");
        };
        EXPECT_EQ(celula(2, "CST"), "000");
        EXPECT_EQ(celula(2, "Alíquota"), "12,00");
        EXPECT_EQ(celula(6, "MI"), "24,75");
        // The displayed text is compared, not the number: a point for thousands and a comma for
        // decimals, so 1500 reads "1.500,00".
        EXPECT_EQ(celula(6, "Base Crédito"), "1.500,00");
        EXPECT_EQ(celula(7, "MI"), "114,00");
        EXPECT_EQ(celula(7, "Base Crédito"), "1.500,00");
        EXPECT_EQ(celula(7, "Valor Crédito"), "114,00");
        // A zero amount is shown as "0,00" and does not leave the cell blank.
        EXPECT_EQ(celula(2, "Isentas"), "0,00");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

namespace {

// An item written from a supplier's XML carries none of the marks the item form stores: the list takes
// them from the material, the stock room, the shipment note and the invoice's bulletin, so a composite
// product's box quantity shows its decimals.
TEST(InvoicesCabecalhoItens, AnItemWithoutItsStoredMarksTakesThemFromWhatItNames) {
    CenarioItens k;
    auto& s = k.s();
    // Clears the invoice's items so that the one inserted below is the only row, which the ASSERT
    // on the record count relies on.
    s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (10, 2), (11, 3)");
    s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO)"
              " VALUES (1, 10, 10, 11)");
    s.execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 2");
    s.execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO,"
              " OPERACAO) VALUES (81, 1, 77, 'I')");
    // The key 601 and the number 88123 differ on purpose of the check: the item stores the key,
    // while the list must show the number.
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA) VALUES (601, 88123)");
    const db::Value remessa(601.0);
    const std::string numeroRemessa = "88123";
    // The name is read from the scenario's data and not written here; the ASSERT after it keeps
    // the later comparison from passing on two empty texts.
    const std::string almoxarifado = s.scalar("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 1").asString();
    ASSERT_FALSE(almoxarifado.empty());
    k.insereItem(901, 1, {{"CODIGO_MATERIAL", 2}, {"QUANTIDADE_CAIXA", 2.5}, {"SEQUENCIAL_NOTA_SAIDA", remessa}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        data::Query& q = f.Q_Item_Entrada_;
        ASSERT_EQ(q.RecordCount(), 1);
        // Reads the formatted text, because the stored 2.5 is the same with or without the
        // composite mark; only the display changes.
        EXPECT_EQ(q.FieldByName("QUANTIDADE_CAIXA").DisplayText(), "2,50");
        EXPECT_EQ(q.FieldByName("POSSUI_COMPOSICAO").AsInteger(), 1);
        EXPECT_EQ(q.FieldByName("NOTA_REMESSA").AsString(), numeroRemessa);
        EXPECT_EQ(q.FieldByName("NOME_ALMOXARIFADO").AsString(), almoxarifado);
        EXPECT_EQ(q.FieldByName("UTILIZA_LOTE_VALIDADE").AsString(), "S");
        EXPECT_EQ(q.FieldByName("DESC_BOLETIM").AsString(), "Pedido: 77 - Integral");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Collapsing a group of the items grid hides the purchase-history button the current item showed.
TEST(InvoicesCabecalhoItens, CollapsingAGroupHidesThePurchaseHistory) {
    CenarioItens k;
    auto& s = k.s();
    s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.insereItem(901, 1, {{"CODIGO_NATUREZA_OPERACAO", 1102}});
    // Ties purchase order 501 to the invoice, and the next insert gives that order a line for
    // material 1, so that the item has a purchase to show.
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA)"
              " VALUES (71, 1, 501)");
    s.execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, ID_ITEM_COMPRA) VALUES (501, 1, 72)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        // The button follows the current item, so a row has to be picked before its visibility
        // means anything.
        ui::user::pick(f, "grdItens", 1);
        // Without this the hidden button at the end would prove nothing, as it might never have
        // been shown.
        ASSERT_TRUE(f.btnHistoricoOC->Visible());
        // Grouping needs a column at group level 0. The loop takes the columns by reference, or
        // the change would be made on a copy and the grid would have no group to collapse.
        for (ui::GridColumn& c : f.grdItens->Columns)
            if (c.FieldName == "CODIGO_NATUREZA_OPERACAO") c.GroupIndex = 0;
        ui::user::expand(f, "grdItens", 1, false);
        EXPECT_FALSE(f.btnHistoricoOC->Visible());
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace
