// The header's items: the defaults of a new item, the immediate write with the tax-line regeneration
// after a save, the selection boxes, and the deletion of the selected items with their dependent rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

using teste_digitacao::escreve;

// The class name the agent matches when the header opens the item form. The expectation has to be
// registered before the press that opens the form, because its callback runs while the form is up
// and that callback's "Sair" is what lets the press return.
constexpr const char* kItemForm = "TF_Nota_Entrada_Detalhe_Item_Novo";

// The clerk types a whole item the checks let through into the item form: material 1 in stock room 1,
// 2 units at the unit value, CFOP 2102 (the supplier is from another state), IPI 03 and ICMS 12 % on
// CST 000 over the goods value; an item of no value has its ICMS deferred (CST 051).
void digitaItem(ui::Form& d, double unitario) {
    // The material goes in before the stock room: leaving the stock room checks it against the
    // material, so the reverse order would check it against an item that has none yet.
    escreve(d, "DBEdit1", "1");
    escreve(d, "DBEdit11", "1");
    escreve(d, "DBEdit13", "2");
    escreve(d, "DBEdit3", data::FloatToStr(unitario));
    escreve(d, "DBEdit18", "2102");
    // ICMS as a fraction of the unit value: 2 units at 12 % make 2 × 0.12 = 0.24. With a unit
    // value of 50 the base typed just above is 100 and the tax 12, the amount the tax-line test
    // later looks for.
    if (unitario > 0) {
        escreve(d, "DBEdit20", "000");
        escreve(d, "DBEdit4", "12");
        escreve(d, "DBEdit43", data::FloatToStr(2 * unitario));
        escreve(d, "DBEdit44", data::FloatToStr(0.24 * unitario));
    } else {
        escreve(d, "DBEdit20", "051");
        // With a unit value of 0 there is no base or tax to type, so the item takes the deferral
        // CST instead. A deferral of 100 is the top of the range the item checks accept; anything
        // above it is refused.
        escreve(d, "edtIcmsDiferido", "100");
    }
    escreve(d, "DBEdit38", "03");
}

// How many times the item form ran the handler since it was created.
long vezes(ui::Form& d, const std::string& handler) {
    // The list of calls grows for as long as the form lives and is not reset between openings, so
    // callers read the count before an action and compare the difference. The cast is to a
    // reference: handing in another kind of form throws std::bad_cast instead of returning a
    // misleading zero.
    const auto& c = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(d).Chamadas;
    return std::count(c.begin(), c.end(), handler);
}

// The header's item form, as it stands behind the header.
ui::Form& formularioItem(TF_Nota_Entrada_Detalhe_Novo& f) { return *f.F_Nota_Entrada_Detalhe_Item_Novo->Tela(); }

// Invoice 1 is Brazilian and its category moves stock; the fiscal codes an item needs are registered.
void notaBrasileira(DadosItens& k) {
    // There is no WHERE, so each country row gets the code 55 and the invoice counts as Brazilian
    // whichever of them it leads to.
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.cadastrosFiscais();
}

// The stored items of invoice 1 carry the codes that pass every check: the item form opens on them
// without a complaint.
void semQueixa(DadosItens& k) {
    notaBrasileira(k);
    // The column name is joined into the statement because an identifier cannot be bound; the
    // value is bound. This is an UPDATE over rows already stored, so the items must be inserted
    // before this helper is called, or they keep their old codes.
    for (const auto& [coluna, v] : DadosItens::tributacaoQuePassa())
        k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET " + coluna + " = :V WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"V", v}});
}

void abreItens(TF_Nota_Entrada_Detalhe_Novo& f) {
    ui::user::tab(f, "TabSheetItens");
}

// Two stored items with different codes tell "the last one" from "any one": 901 has CFOP 1102 and
// CST 020, 902 has 2102 and 000, and the new item must show the latter pair. The category is set
// to credit IPI and not ICMS, the opposite of what an item gets without a category row, so the two
// sources of the credit flags cannot be confused.
TEST(InvoicesCabecalhoItens, ANewItemStartsFromTheLastStoredItemAndTheCategoryCredits) {
    CenarioItensReais k;
    notaBrasileira(k);
    k.insereItem(901, 1, {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_SITUACAO_TRIBUTARIA", "020"}});
    k.insereItem(902, 1, {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}});
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 0, CREDITA_IPI = 1 WHERE"
                  " SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    // "Adiciona" opens the item form on the new item; the clerk reads it and leaves with "Sair".
    const auto adiciona = [&](TF_Nota_Entrada_Detalhe_Novo& f, const std::function<void(data::Query&)>& confere) {
        // Read before the button is pressed, because opening the form on a new item is itself what
        // runs the CFOP exit. Taken inside the callback, the count would already include that run
        // and the difference would be 0.
        const long antes = vezes(formularioItem(f), "DBEdit18Exit");
        k.c.agente.expectForm(kItemForm, [&](ui::Form& d) {
            data::Query& q = f.Q_Item_Entrada();
            EXPECT_EQ(q.State(), data::DataSetState::Insert);
            // The caller's checks run while the new record is still in Insert state; after "Sair"
            // the unsaved record and its defaults are gone.
            confere(q);
            EXPECT_EQ(vezes(d, "DBEdit18Exit") - antes, 1) << "the CFOP exit ran once";
            // A new item counts as changed data even though the clerk typed nothing, so "Sair"
            // asks about saving. The question must be expected before the press, and the answer No
            // is what drops the record.
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        adiciona(f, [&](data::Query& q) {
            EXPECT_EQ(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsFloat(), 2102) << "the item stored last";
            EXPECT_EQ(q.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "000");
            EXPECT_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 0);
            EXPECT_EQ(q.FieldByName("CREDITA_IPI").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), "70");
            EXPECT_EQ(q.FieldByName("SITUACAO_TRIBUTARIA_COFINS").AsString(), "70");
            EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 1);
            EXPECT_FALSE(q.FieldByName("SEQUENCIAL_ITEM_ENTRADA").IsNull());
            EXPECT_EQ(q.FieldByName("CALCULAR_DEPRECIACAO").AsFloat(), 1);
            EXPECT_EQ(q.FieldByName("VALOR_MERCADORIA").AsFloat(), 0);
        });
        // Without a category row the item credits ICMS and not IPI.
        k.s().execute("DELETE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
        // No person reaches this: "Adiciona" saves the header first, which refuses an invoice without its
        // category row; the item query's defaults are read directly.
        data::Query& q = f.Q_Item_Entrada();
        // Inserting on the query fills the defaults without opening the item form, so no form or
        // message is expected here. The Cancel after the checks returns the query to browsing and
        // leaves the table untouched.
        q.Insert();
        EXPECT_EQ(q.FieldByName("CREDITA_ICMS").AsFloat(), 1);
        EXPECT_EQ(q.FieldByName("CREDITA_IPI").AsFloat(), 0);
        q.Cancel();
        // The count is still 2, items 901 and 902: neither the item left with "Sair" nor the
        // cancelled insert reached the table.
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 2)
            << "an item left with \"Sair\" is not stored";
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// The three tax lines cover the three origins a line can have here: 801 typed ('M'), 802 automatic
// ('A') and 803 with a null origin. Saving one item must remove the last two and keep the first.
// The same header is then used for a mere selection change and for an item of no value, neither of
// which may create automatic lines.
TEST(InvoicesCabecalhoItens, ASavedItemIsStoredAtOnceAndOnlyTheAutomaticTaxLinesAreRegenerated) {
    CenarioItensReais k;
    notaBrasileira(k);
    k.insereTributacao(801, 1, 1, "M");
    k.insereTributacao(802, 1, 1, "A");
    k.insereTributacao(803, 1, 2, db::Value());
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        k.c.agente.expectForm(kItemForm, [&](ui::Form& d) {
            digitaItem(d, 50);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            // Counted while the item form is still open, straight from the table, so a row that
            // existed just in the query's memory would not satisfy it.
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 1)
                << "written before the header's save";
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 801"), 1)
                << "a typed line stays";
            EXPECT_EQ(
                k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA IN (802, 803)"), 0)
                << "automatic lines and lines without origin are replaced";
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND ORIGEM = 'A'"
                              " AND CODIGO_TIPO_IMPOSTO = 1 AND IMPOSTO_CREDITADO = 12"),
                      1)
                << "the item's ICMS";
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_EQ(f.Registro().FieldByName("VALOR_TOTAL").IsNull(), false);

        // A selection change checks and writes nothing.
        data::Query& q = f.Q_Item_Entrada();
        ASSERT_EQ(q.RecordCount(), 1);
        // Removing the automatic lines behind the header's back gives both later checks a starting
        // point of zero: a regeneration set off by the selection or by the zero-value item would
        // show up as new rows.
        k.s().execute("DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'");
        // The size of the whole call list is compared, not one handler's count, so an item form
        // handler of whatever name that runs on the selection change breaks the equality.
        const long antes = long(dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(formularioItem(f)).Chamadas.size());
        ui::user::press(f, "b_MarcarTodos");
        EXPECT_EQ(q.FieldByName("SELECIONADO").AsString(), "1");
        EXPECT_EQ(f.ContaItensSelecionados(), 1);
        EXPECT_EQ(long(dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(formularioItem(f)).Chamadas.size()), antes)
            << "nothing of the item form ran";
        EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'"), 0) << "no regeneration";

        // A zero-value item is left to the item form's own save: the header regenerates no tax lines for it.
        k.c.agente.expectForm(kItemForm, [&](ui::Form& d) {
            // The zero-value item is accepted and stored, bringing the count to 2, yet the
            // automatic lines stay at 0. Both checks are needed: without the first, a refused item
            // would also leave no tax lines.
            digitaItem(d, 0);
            ui::user::press(d, "B_Grava");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"), 2);
            EXPECT_EQ(k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'A'"), 0);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_add_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Three stored items of an invoice, the first two selected unless said.
struct Exclusao {
    CenarioItensReais k;
    // The flag decides which deletion rule applies: 1 makes the invoice an imported one, whose
    // items go together or not at all, and 0 lets them go one by one. The rows are stored before
    // the header is opened, and nothing is ticked until a test calls seleciona with the items tab
    // shown.
    explicit Exclusao(int importada) {
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = :I WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"I", importada}});
        for (double s : {901, 902, 903}) k.insereItem(s, 1, {{"VALOR_TOTAL", 10}});
    }
    // Ticks the grid's selection box of the first `quantos` rows and unticks the others, as the clerk does.
    void seleciona(TF_Nota_Entrada_Detalhe_Novo& f, int quantos) {
        // The rows are a snapshot taken before the first tick, so ticking cannot shift what the
        // loop is reading.
        const auto linhas = f.grdItens->VisibleRows();
        for (int n = 0; n < int(linhas.size()); ++n) {
            const bool marcada = linhas[size_t(n)].at(0) == "1";
            // A click on the box toggles it, so a row is clicked only when its present state
            // differs from the wanted one. With rows 1 and 2 ticked and `quantos` 3, just row 3 is
            // clicked; clicking all three would untick the first two. Rows are counted from 0 here
            // and from 1 by the click.
            if (marcada != (n < quantos)) ui::user::check(f, "grdItens", n + 1, "SELECIONADO");
        }
    }
    long long itens() { return k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); }
};

// The same three items are deleted twice. With two ticked, the warning appears in place of the
// confirmation and all three remain; with three ticked, the confirmation is answered Yes and the
// table and the query both end up empty.
TEST(InvoicesCabecalhoItens, AnXmlInvoiceDeletesAllOfItsItemsOrNone) {
    Exclusao e(1);
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        e.seleciona(f, 2);
        e.k.c.agente.expectMessage(ui::mtWarning,
                                   "Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir "
                                   "itens individuais quando a Nota Fiscal for importada por XML",
                                   {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 3);
        e.seleciona(f, 3);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 0);
        EXPECT_TRUE(f.Q_Item_Entrada().IsEmpty());
        EXPECT_TRUE(f.grdItens->Enabled()) << "the grid is given back";
    });
    EXPECT_TRUE(e.k.c.agente.done());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

// Item 902 has two dependent rows, an asset row whose deletion is made to fail and an addition row
// whose deletion goes through. That shows where the undoing stops: everything of 902 comes back,
// while 901, deleted before it in the same press, stays deleted.
TEST(InvoicesCabecalhoItens, DeletionNeedsASelectionAndAFailingDependentRowKeepsTheItem) {
    Exclusao e(0);
    e.k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (1, 902, 5)");
    e.k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO)"
                    " VALUES (1, 902, 1)");
    // A trigger raises the error as the asset row is about to be deleted, so the failure comes
    // from the database in the middle of the item's deletion and not from a check made beforehand.
    e.k.falhaEm("falha_bem", "BEFORE DELETE ON \"KORVA_MAT.ITEM_ENTRADA_BEM\"");
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        // Nothing is ticked yet, so the press ends in this notice and the confirmation is not
        // asked. An unexpected confirmation would count against the agent.
        e.k.c.agente.expectMessage(ui::mtInformation, "Não há ítens selecionados!", {mrOk}, mrOk);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 3);
        // The first goes; the second's asset row refuses, so it and its other dependent rows stay.
        e.seleciona(f, 2);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        // The failure reaches the clerk as the application's error box.
        ASSERT_EQ(e.k.c.erros.size(), 1u);
        EXPECT_NE(e.k.c.erros.front().find("falha simulada"), std::string::npos) << e.k.c.erros.front();
        // Three items less 901 leaves 2. Item 903 was not ticked, and 902 is back after its failed
        // deletion.
        EXPECT_EQ(e.itens(), 2);
        EXPECT_EQ(e.k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 902"), 1);
        EXPECT_EQ(e.k.conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 902"), 1)
            << "the dependent delete before the failing one is undone too";
        // The grid must be usable again after the exception as well, not just after a deletion
        // that went through.
        EXPECT_TRUE(f.grdItens->Enabled());
    });
    // The application's error list is not required to be empty here, unlike in the neighbouring
    // tests, since the simulated failure is expected in it.
    EXPECT_TRUE(e.k.c.agente.done());
}

// The titles must outlive a partial deletion and go with the last item. Deleting two of three
// items leaves both titles; deleting the third leaves one.
TEST(InvoicesCabecalhoItens, TheLastItemDeletedTakesTheDifalTitles) {
    Exclusao e(0);
    // The switch is stored for the session's own company, so the scene does not depend on which
    // company the session was opened for.
    e.k.s().execute("INSERT INTO KORVA_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, GERAR_TITULO_PAGAR_DIFAL) VALUES (:E, 1)",
                    {{"E", e.k.s().company()}});
    e.k.s().execute("INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                    " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, DIFERENCIAL_ALIQUOTA, ORIGEM) VALUES (70, 1, 1, 4, 6, 'M')");
    e.k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR,"
                    " SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TRIBUTACAO_ENTRADA) VALUES (9001, 1, 'DIFAL', 6, 1, 70),"
                    " (9002, 1, 'NORMAL', 100, 1, NULL)");
    const auto titulos = [&] { return e.k.conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); };
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        e.seleciona(f, 2);
        e.k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir todos os registros selecionados?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "b_exclui_item");
        EXPECT_EQ(e.itens(), 1);
        EXPECT_EQ(titulos(), 2) << "items are left";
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
    // An imported invoice is what disables the adding button. The items then need codes that pass
    // the checks, because this test opens the item form on them and a complaint would be a message
    // nobody expects.
    Exclusao e(1);
    semQueixa(e.k);
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        // Each opening of the item form is one the clerk leaves at once with "Sair".
        int alteracoes = 0;
        // Registers one opening of the item form and must be called again before each one: an
        // expectation serves a single opening. The counter proves the form did open, and No at the
        // question leaves the stored item unchanged.
        const auto modifica = [&] {
            e.k.c.agente.expectForm(kItemForm, [&](ui::Form& d) {
                ++alteracoes;
                EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Edit);
                e.k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                           {mrYes, mrNo, ui::mrCancel}, mrNo);
                ui::user::press(d, "B_Sair");
            });
        };
        // The precondition of the next steps: with the button enabled, pressing the menu entry
        // would open the form and the test would say nothing about disabled buttons.
        ASSERT_FALSE(f.b_add_item->Enabled());
        ui::user::popup(f, "grdItens");
        // No form is expected at this point, so an item form opened by the entry would be recorded
        // among the agent's failures, which are read right after. The unchanged count of 3 alone
        // would not show a form that was opened and closed.
        ui::user::press(f, "Adiciona3");
        EXPECT_EQ(e.itens(), 3);
        EXPECT_TRUE(e.k.c.agente.failures().empty()) << "no item form opened: " << testing::PrintToString(e.k.c.agente.failures());
        modifica();
        ui::user::popup(f, "grdItens");
        ui::user::press(f, "Modifica3");
        EXPECT_EQ(alteracoes, 1);
        modifica();
        // A double click on a row leads to the same modification as the menu entry, raising the
        // counter from 1 to 2.
        ui::user::doubleClick(f, "grdItens", 1);
        EXPECT_EQ(alteracoes, 2);
        EXPECT_TRUE(f.Q_Item_Entrada().FieldByName("CODIGO_MATERIAL").ReadOnly) << "the material stays";
    });
    EXPECT_TRUE(e.k.c.agente.done());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

// The items grid's menu holds, after its three entries, "Seleciona", which changes nothing: the items are
// selected with their check boxes and the buttons beside the grid.
TEST(InvoicesCabecalhoItens, TheItemsMenuEndsWithASelectEntryThatChangesNothing) {
    Exclusao e(0);
    semQueixa(e.k);
    e.k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ui::user::popup(f, "grdItens");
        ui::PopupMenu* menu = ui::user::popupMenuAt(f, f.grdItens);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> entradas;
        // Hidden entries are skipped, so the comparison is with what the clerk sees, in menu order
        // and by plain caption.
        for (const ui::MenuItem* m : menu->Items().Items())
            if (m->Visible) entradas.push_back(m->PlainCaption());
        EXPECT_EQ(entradas, (std::vector<std::string>{"Adiciona", "Modifica", "Exclui", "Seleciona"}));
        // The rows are compared as a whole, selection box included, so a tick set or cleared by
        // the entry would show as a difference. The Browse state further down shows that the entry
        // did not start an edit either.
        const auto antes = f.grdItens->VisibleRows();
        ui::user::press(f, "Seleciona3");
        EXPECT_EQ(e.itens(), 3);
        EXPECT_EQ(f.grdItens->VisibleRows(), antes) << "no row is ticked or unticked";
        EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Browse);
    });
    EXPECT_TRUE(e.k.c.agente.done()) << testing::PrintToString(e.k.c.agente.failures());
    EXPECT_TRUE(e.k.c.erros.empty()) << e.k.c.erros.front();
}

}  // namespace

namespace {

// The conference tab shows the reception grid's composite level only for an invoice with a composite
// product: one of a composite packing, or one that has a composition.
TEST(InvoicesCabecalhoItens, TheConferenceShowsTheCompositeLevelOnlyForCompositeProducts) {
    // Product 10 belongs to material 2, which is on the invoice. Product 11 is flagged as a
    // composite packing but belongs to material 3, which neither inserted item names, so its flag
    // must not bring the level up. The test then gives product 10 a composition, takes it away and
    // sets its flag, so each of the two reasons is seen on its own.
    CenarioItensReais k;
    k.insereItem(901, 1, {{"QUANTIDADE_UND", 1}});
    k.insereItem(902, 1, {{"CODIGO_MATERIAL", 2}, {"QUANTIDADE_UND", 1}});
    k.s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (10, 2, 0),"
                  " (11, 3, 1)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        // Passing through the items tab first makes each call enter the conference tab anew.
        // Calling the conference tab while already on it would not show whether the level follows
        // the rows changed in between.
        const auto nivel = [&] {
            ui::user::tab(f, "TabSheetItens");
            ui::user::tab(f, "TabSheetConferencia");
            return !f.grd_RecepcaoFisica->Levels.empty() && f.grd_RecepcaoFisica->Levels[0].Visible;
        };
        EXPECT_FALSE(nivel()) << "a product without composition rows";
        k.s().execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO) VALUES (1, 10, 11)");
        EXPECT_TRUE(nivel());
        // The composition goes before the flag is set; otherwise the last check would still pass
        // because of the composition and prove nothing about the packing.
        k.s().execute("DELETE FROM KORVA_VEN.COMPOSICAO");
        k.s().execute("UPDATE KORVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE CODIGO_PRODUTO = 10");
        EXPECT_TRUE(nivel()) << "a composite packing";
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// "Fechar Nota" on an imported invoice recomputes and saves the unit value of every item when the first
// item's codes ask for it (here an IPI CST no table knows), and of none when no code does.
TEST(InvoicesCabecalhoItens, ClosingAnImportedInvoiceRefreshesTheUnitCostOfEveryItem) {
    for (const bool pede : {true, false}) {
        SCOPED_TRACE(pede ? "an unregistered IPI CST" : "codes that levy nothing");
        CenarioItensReais k;
        k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET IMPORTADA = 1, TOTAL_PRODUTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // Only this first item carries the unregistered IPI code; the second has none of its own,
        // yet its unit value is recomputed too, which shows the first item deciding for the whole
        // invoice.
        k.insereItem(901, 1, {{"SITUACAO_TRIBUTARIA_IPI", "99"}, {"QUANTIDADE_UND", 1}});
        k.insereItem(902, 1, {{"CODIGO_MATERIAL", 2}, {"QUANTIDADE_UND", 1}});
        // The other case registers the code instead of changing it: 99 gets a row in the IPI
        // table, and the ICMS and PIS codes the items are given get theirs. With each code found
        // and levying nothing, no recomputation is asked for.
        if (!pede) {
            k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO)"
                          " VALUES ('99', 3)");
            k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, CODIGO_TIPO_TRIBUTACAO)"
                          " VALUES ('70', 3)");
            k.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET CODIGO_SITUACAO_TRIBUTARIA = '090', SITUACAO_TRIBUTARIA_PIS = '70'");
            k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO,"
                          " SUBSTITUICAO_TRIBUTARIA) VALUES ('090', 3, 0)");
        }
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            // The same button is used for closing, and its caption tells which action it stands
            // for at the moment, so the test stops here if pressing it would do something else.
            ASSERT_EQ(f.b_conferir_nota->Caption(), "&Fechar Nota");
            ui::Form& item = formularioItem(f);
            const long antes = vezes(item, "Valor_Unitario");
            ui::user::press(f, "b_conferir_nota");
            // Two items, each computed once by the refresh and once by the checks of its own save,
            // make 2 × 2 = 4 runs. In the other case the handler must not run at all, not even for
            // the first item.
            EXPECT_EQ(vezes(item, "Valor_Unitario") - antes, pede ? 4 : 0)
                << "once per item, and once more in each item's save checks";
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending())
                                       << testing::PrintToString(k.c.agente.failures());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

}  // namespace

namespace {

TEST(InvoicesCabecalhoItens, TheGridShowsTheItemsInBandsAndOnlyTheSelectionIsEdited) {
    CenarioItensReais k;
    // The three registers give the item's asset references something to resolve to: category 41,
    // location 42 and aggregate asset 43. The item stores just these keys, and the query must
    // bring the texts, plus the asset's own code 77 as distinct from its key.
    k.s().execute("INSERT INTO KORVA_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO) VALUES (41, 'MAQUINAS')");
    k.s().execute("INSERT INTO KORVA_FIS.LOCAL (ID_LOCAL, DESCRICAO) VALUES (42, 'GALPAO 2')");
    k.s().execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (43, '77', 'CAMINHAO BAU')");
    k.insereItem(901, 1, {{"ID_CATEGORIA_BEM", 41}, {"ID_LOCAL_BEM", 42}, {"ID_AGREGADO", 43}});
    semQueixa(k);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ui::DBGrid& g = *f.grdItens;
        EXPECT_EQ(g.Bands, (std::vector<std::string>{"Produto", "", "ICMS", "ST", "IPI", "DIFAL", "PIS/PASEP", "COFINS"}));
        ASSERT_FALSE(g.Columns.empty());
        EXPECT_EQ(g.Columns[0].FieldName, "SELECIONADO");
        EXPECT_TRUE(g.Columns[0].CheckBox);
        // Starts at 1 because column 0 is the selection box, the one column the clerk may change
        // in the grid.
        for (std::size_t i = 1; i < g.Columns.size(); ++i) EXPECT_TRUE(g.Columns[i].ReadOnly) << g.Columns[i].FieldName;
        // The asset tab's descriptions come with the item.
        data::Query& q = f.Q_Item_Entrada_;
        EXPECT_EQ(q.FieldByName("DESC_CATEGORIA").AsString(), "MAQUINAS");
        EXPECT_EQ(q.FieldByName("DESC_LOCAL").AsString(), "GALPAO 2");
        EXPECT_EQ(q.FieldByName("CODIGO_AGREGADO").AsString(), "77");
        EXPECT_EQ(q.FieldByName("DESC_AGREGADO").AsString(), "CAMINHAO BAU");
        ui::user::check(f, "grdItens", 1, "SELECIONADO");
        EXPECT_EQ(q.FieldByName("SELECIONADO").AsString(), "1");
        // Ticking leaves the query browsing, so the selection does not hold an edit open that
        // would get in the way of the modification started next.
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
        EXPECT_FALSE(g.Columns[0].ReadOnly);
        k.c.agente.expectForm(kItemForm, [&](ui::Form& d) {
            EXPECT_EQ(q.State(), data::DataSetState::Edit);
            // The lock lasts as long as the item is in Edit state; the check after the form has
            // closed shows that it is lifted even though the item was left without saving.
            EXPECT_TRUE(g.Columns[0].ReadOnly) << "no ticking while the item is edited";
            k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                     {mrYes, mrNo, ui::mrCancel}, mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_FALSE(g.Columns[0].ReadOnly);
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace

// The items grid shows what the books make of each item: exempt and other values, the PIS/COFINS
// credit by market with its base and value, and the account of the invoice's distribution.
TEST(InvoicesCabecalhoItens, TheGridShowsTheBooksValuesTheCreditAndTheAccount) {
    // The PIS and COFINS figures are both stored on the item, but PIS has code 50 and COFINS code
    // 70, so just the first may come out as a credit. The expected zeros for COFINS show that the
    // code decides and not the presence of a base and a value.
    CenarioItensReais k;
    k.insereItem(901, 1,
                 {{"VALOR_TOTAL", 100}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"SITUACAO_TRIBUTARIA_IPI", "49"},
                  {"BASE_CALCULO_IPI", 60}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 100},
                  {"VALOR_PIS_NFE", 1.65}, {"SITUACAO_TRIBUTARIA_COFINS", "70"}, {"BASE_CALCULO_COFINS", 100},
                  {"VALOR_COFINS_NFE", 7.6}});
    k.s().execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES"
                  " (8801, 1, 3101001, 'COMPRAS'), (8802, 1, 3101002, 'FRETES')");
    // The row with key 2 is inserted first on purpose of order: the account shown must be that of
    // row 1, worth 90, not that of the first one inserted. What appears is the account number
    // 3101001, not its key 8801.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL,"
                  " VALOR) VALUES (2, 1, 8802, 10), (1, 1, 8801, 90)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        data::Query& q = f.Q_Item_Entrada();
        ASSERT_EQ(q.RecordCount(), 1);
        // With CST 040 the item's whole 100 is exempt from ICMS and nothing falls under other
        // values. For IPI, the base of 60 out of the total 100 leaves 40 as other values. PIS
        // keeps its base of 100 and value of 1.65 as the credit.
        const std::pair<const char*, double> valores[] = {
            {"VALOR_ICMS_ISENTAS", 100}, {"VALOR_ICMS_OUTRAS", 0},     {"VALOR_IPI_ISENTAS", 0},
            {"VALOR_IPI_OUTRAS", 40},    {"VALOR_PIS_MI", 1.65},       {"BASE_CREDITO_PIS", 100},
            {"VALOR_CREDITO_PIS", 1.65}, {"BASE_CREDITO_COFINS", 0},   {"VALOR_CREDITO_COFINS", 0},
            {"CODIGO_CONTA_CONTABIL", 3101001}};
        for (const auto& [campo, valor] : valores) EXPECT_DOUBLE_EQ(q.FieldByName(campo).AsFloat(), valor) << campo;
        std::vector<std::pair<int, std::string>> credito;
        for (const auto& c : f.grdItens->Columns)
            if (c.Caption == "Base Crédito" || c.Caption == "Valor Crédito" || c.Caption == "Conta Contábil")
                credito.emplace_back(c.BandIndex, c.FieldName);
        // The captions repeat between the PIS and COFINS bands, so a column is identified by its
        // band as well. Band numbers count from 0 along the grid's list of bands: 6 is PIS/PASEP,
        // 7 is COFINS, and 1 is the band without a title.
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
    CenarioItensReais k;
    // The CST is stored in one column while SITUACAO_TRIBUTARIA_ICMS is left null, so the grid
    // shows "000" only if it reads the column the item form writes.
    k.insereItem(901, 1,
                 {{"VALOR_TOTAL", 1500}, {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_ICMS", db::Value()},
                  {"ALIQUOTA_ICMS_NFE", 12}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 1500},
                  {"VALOR_PIS_NFE", 24.75}, {"SITUACAO_TRIBUTARIA_COFINS", "50"}, {"BASE_CALCULO_COFINS", 1500},
                  {"VALOR_COFINS_NFE", 114}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        abreItens(f);
        ui::DBGrid& g = *f.grdItens;
        // Finds a cell of the first row by band and caption, since "MI" and "Base Crédito" occur
        // in more than one band. A column that does not exist yields a marker text, so the
        // comparison fails with a readable reason instead of looking like an empty cell.
        const auto celula = [&g](int banda, const std::string& titulo) {
            for (std::size_t i = 0; i < g.Columns.size(); ++i)
                if (g.Columns[i].BandIndex == banda && g.Columns[i].Caption == titulo) return g.CellText(1, int(i));
            return std::string("(sem coluna)");
        };
        EXPECT_EQ(celula(2, "CST"), "000");
        EXPECT_EQ(celula(2, "Alíquota"), "12,00");
        EXPECT_EQ(celula(6, "MI"), "24,75");
        // The text is checked, not the number: 1500 must come out with a thousands point and two
        // decimals. The values fit the base, 24.75 being 1.65 % of 1500 and 114 being 7.6 %.
        EXPECT_EQ(celula(6, "Base Crédito"), "1.500,00");
        EXPECT_EQ(celula(7, "MI"), "114,00");
        EXPECT_EQ(celula(7, "Base Crédito"), "1.500,00");
        EXPECT_EQ(celula(7, "Valor Crédito"), "114,00");
        // An amount of zero is shown as "0,00" and not as a blank cell.
        EXPECT_EQ(celula(2, "Isentas"), "0,00");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

namespace {

// An item written from a supplier's XML carries none of the marks the item form stores: the list takes
// them from the material, the stock room, the shipment note and the invoice's bulletin, so a composite
// product's box quantity shows its decimals.
TEST(InvoicesCabecalhoItens, AnItemWithoutItsStoredMarksTakesThemFromWhatItNames) {
    // Each mark expected at the end has one source row prepared here: the composition of product
    // 10, the batch flag of material 2, bulletin 81 and shipment note 601. The item itself names
    // just its material, its box quantity and the shipment note.
    CenarioItensReais k;
    auto& s = k.s();
    s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (10, 2), (11, 3)");
    s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO)"
              " VALUES (1, 10, 10, 11)");
    s.execute("UPDATE KORVA_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 'S' WHERE CODIGO_MATERIAL = 2");
    s.execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO,"
              " OPERACAO) VALUES (81, 1, 77, 'I')");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA) VALUES (601, 88123)");
    const db::Value remessa(601.0);
    const std::string numeroRemessa = "88123";
    // The name is read from the register instead of being written into the test, and it must not
    // be empty: otherwise an item showing no name would compare equal to it.
    const std::string almoxarifado = s.scalar("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = 1").asString();
    ASSERT_FALSE(almoxarifado.empty());
    k.insereItem(901, 1, {{"CODIGO_MATERIAL", 2}, {"QUANTIDADE_CAIXA", 2.5}, {"SEQUENCIAL_NOTA_SAIDA", remessa}});
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        data::Query& q = f.Q_Item_Entrada_;
        ASSERT_EQ(q.RecordCount(), 1);
        // The display text is compared because the decimals are a matter of format: the stored 2.5
        // has to appear as "2,50" for a product with a composition.
        EXPECT_EQ(q.FieldByName("QUANTIDADE_CAIXA").DisplayText(), "2,50");
        EXPECT_EQ(q.FieldByName("POSSUI_COMPOSICAO").AsInteger(), 1);
        EXPECT_EQ(q.FieldByName("NOTA_REMESSA").AsString(), numeroRemessa);
        EXPECT_EQ(q.FieldByName("NOME_ALMOXARIFADO").AsString(), almoxarifado);
        EXPECT_EQ(q.FieldByName("UTILIZA_LOTE_VALIDADE").AsString(), "S");
        // The text is put together from the bulletin's order number, 77, and its operation 'I',
        // shown as "Integral".
        EXPECT_EQ(q.FieldByName("DESC_BOLETIM").AsString(), "Pedido: 77 - Integral");
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Collapsing a group of the items grid hides the purchase-history button the current item showed.
TEST(InvoicesCabecalhoItens, CollapsingAGroupHidesThePurchaseHistory) {
    CenarioItensReais k;
    auto& s = k.s();
    s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.insereItem(901, 1, {{"CODIGO_NATUREZA_OPERACAO", 1102}});
    // Order 501 is tied to the invoice here and has a line for material 1 in the next statement;
    // together they give the current item a purchase history to show.
    s.execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA)"
              " VALUES (71, 1, 501)");
    s.execute("INSERT INTO KORVA_MAT.ITEM_COMPRA (NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, ID_ITEM_COMPRA) VALUES (501, 1, 72)");
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        ui::user::pick(f, "grdItens", 1);
        // Without this the final check could pass on a button that had never been visible.
        ASSERT_TRUE(f.btnHistoricoOC->Visible());
        // The grid has no group panel a column can be dragged into: the grouping is laid out as the drag would.
        for (ui::GridColumn& c : f.grdItens->Columns)
            if (c.FieldName == "CODIGO_NATUREZA_OPERACAO") c.GroupIndex = 0;
        // The last argument, false, asks for the group to be collapsed; the group exists only
        // because the CFOP column was made the grouping column just before.
        ui::user::expand(f, "grdItens", 1, false);
        EXPECT_FALSE(f.btnHistoricoOC->Visible());
    });
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

}  // namespace
