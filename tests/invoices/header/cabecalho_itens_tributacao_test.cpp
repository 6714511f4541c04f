// The tax tab's lines ("Processar", typed main lines, other taxes), the export-invoice lines and the
// import declaration an item of an import invoice carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/PageControl.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe_Novo;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// A category that keeps the fiscal books shows the taxes tab.
void livroFiscal(DadosItens& k) {
    // The category is reached through invoice 1 and not by its own number, so the setup holds
    // whichever category the demo invoice has. Other invoices of that category get the flag too.
    // The tests here run it before the header opens.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
}

// Counts what the table holds, not what the grid shows, so a test can tell a line that was never
// generated from one that is only unlisted. The condition is appended after an AND: a top-level OR
// in it would need its own parentheses, or it would count other invoices' lines.
long long linhas(DadosItens& k, const std::string& onde) {
    return k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1 AND " + onde);
}

TEST(InvoicesCabecalhoItensTributacao, ProcessarReplacesAutomaticLinesAndFreightInvoicesListNoIss) {
    // Both passes store the same item and lines and differ only in the category's FRETE, so a
    // different outcome can come only from that flag.
    for (const int frete : {0, 1}) {
        SCOPED_TRACE(frete);
        CenarioItensReais k;
        // The item has an ICMS of 12 and an ISS of 5, both on a base of 100. Without the ISS
        // values the freight pass could not show that the line is generated and yet left out of
        // the grid.
        k.insereItem(901, 1, {{"VALOR_TOTAL", 100}, {"ICMS", 12}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS_NFE", 12},
                              {"VALOR_ISS", 5}, {"ALIQUOTA_ISS", 5}, {"BASE_CALCULO_ISS", 100}});
        // Three lines stand before the press, with origin "M", "A" and null. Only 801 may survive:
        // a line with no origin is replaced just as an automatic one is.
        k.insereTributacao(801, 1, 1, "M");
        k.insereTributacao(802, 1, 1, "A");
        k.insereTributacao(803, 1, 2, db::Value());
        livroFiscal(k);
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = :F WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)",
                      {{"F", frete}});
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "TabSheetImpostos");
            // "Processar" waits for the nature the lines are generated under.
            ASSERT_FALSE(f.btnProcessar->Enabled());
            digita(f, "Edit1", "2102");  // the supplier is from another state
            ui::user::press(f, "b_gera_tributacao");
            // The counts are read straight after the press, with the header still open, so the
            // button itself has to write the lines.
            EXPECT_EQ(linhas(k, "SEQUENCIAL_TRIBUTACAO_ENTRADA = 801"), 1);
            EXPECT_EQ(linhas(k, "SEQUENCIAL_TRIBUTACAO_ENTRADA IN (802, 803)"), 0);
            EXPECT_EQ(linhas(k, "ORIGEM = 'A' AND CODIGO_TIPO_IMPOSTO = 1 AND CODIGO_TIPO_TRIBUTACAO = 1"), 1);
            const auto tipos = valores(*f.grdTributacao, "TIPO_IMPOSTO");
            // In the freight pass an empty grid would also contain no "ISS", so the next check
            // means something only once the grid is known to list lines.
            EXPECT_FALSE(tipos.empty());
            // One comparison serves both passes: with frete 0 "ISS" must be found, with frete 1 it
            // must not.
            EXPECT_EQ(std::find(tipos.begin(), tipos.end(), "ISS") != tipos.end(), frete == 0);
            EXPECT_EQ(linhas(k, "ORIGEM = 'A' AND CODIGO_TIPO_IMPOSTO = 11"), 1) << "the ISS line is generated either way";
        });
        // The text after << is evaluated only when the expectation fails, that is when there is an
        // error to show, so front() is not called on an empty list.
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

// One header stays open through the steps, from the refusals to a stored line and then a refused
// one. Their order matters: the deletion is refused because no line exists yet, and the nature is
// emptied before the first attempt to add.
TEST(InvoicesCabecalhoItensTributacao, TypedMainLinesNeedANatureAndAreExemptOrOtherOnly) {
    CenarioItensReais k;
    livroFiscal(k);
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetImpostos");
        // Messages are queued before the press that raises them, because the dialog comes up and
        // is answered while the press is still running.
        k.c.agente.expectMessage(ui::mtWarning, "Não existe Tributação gerada para ser removida!", {mrOk}, mrOk,
                                 ".:: Advertência ::.");
        // The add/delete panel is hidden on the tab: the grid's menu runs its buttons.
        ui::user::popup(f, "grdTributacao");
        ui::user::press(f, "MenuItem3");
        // Whatever nature the invoice came with is emptied, so the refusal does not depend on the
        // demo data.
        ui::user::type(f, "Edit1", "");
        k.c.agente.expectMessage(ui::mtError, "Informe a Natureza de Operação!", {mrOk}, mrOk);
        ui::user::popup(f, "grdTributacao");
        ui::user::press(f, "MenuItem1");
        // Both refusals must have appeared by now; otherwise one left in the queue would be taken
        // for part of the next step.
        EXPECT_TRUE(k.c.agente.done());
        // The clerk types the line in its form: "Isentas" is stored with the nature's observation.
        k.s().execute("INSERT INTO KORVA_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
                      " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, OBSERVACAO) VALUES (2102, 1, 2, NULL, 'ISENTO CONFORME RICMS')");
        // This is also the nature the observation row was stored under, together with kind 1 and
        // taxation 2. With another nature that row would not match the typed line.
        digita(f, "Edit1", "2102");  // the supplier is from another state
        // The line's form works on the header's own query, so the test can read the new record
        // through it while the form is open.
        data::Query& g = f.Q_Grid_Tributacao;
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Tributacao_Novo", [&](ui::Form& form) {
            // The origin is already "M" when the form opens, before anything is typed. That mark
            // is what keeps a typed line when "Processar" later replaces the automatic ones.
            EXPECT_EQ(g.FieldByName("ORIGEM").AsString(), "M");
            ui::user::type(form, "DBEdit1", "100");
            ui::user::type(form, "cx", "Isentas");
            ui::user::type(form, "DBEdit4", "0");  // leaving the taxation type brings the observation
            ui::user::press(form, "B_Grava");
        });
        ui::user::popup(f, "grdTributacao");
        ui::user::press(f, "MenuItem1");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        // One count ties the four parts together on a single row: typed origin, "Isentas" stored
        // as taxation 2, the observation brought from the table, and the nature from the header.
        EXPECT_EQ(linhas(k, "ORIGEM = 'M' AND CODIGO_TIPO_TRIBUTACAO = 2 AND OBSERVACOES = 'ISENTO CONFORME RICMS'"
                            " AND CODIGO_NATUREZA_OPERACAO = 2102"),
                  1);
        // The grid shows the taxation's text where the table holds its code, so the same line is
        // checked again as the clerk reads it.
        const auto tributacoes = valores(*f.grdTributacao, "TRIBUTACAO");
        EXPECT_NE(std::find(tributacoes.begin(), tributacoes.end(), "Isentas"), tributacoes.end());
        // No person reaches this: the line's form offers only "Isentas" and "Outras"; the grid's own
        // refusal of a taxed typed line is posted directly.
        g.Insert();
        // Kind 1 with taxation 1 is the pair an automatic line holds in the test above. What is
        // refused here is that pair on a line that was not generated.
        g.FieldByName("CODIGO_TIPO_IMPOSTO").SetAsFloat(1);
        g.FieldByName("CODIGO_TIPO_TRIBUTACAO").SetAsFloat(1);
        k.c.agente.expectMessage(ui::mtError, "Tipo imposto inválido !", {mrOk}, mrOk);
        // The refusal is a message followed by EAbort, which stops the post, so the record is
        // still being inserted afterwards. Cancel drops it before the header is left.
        EXPECT_THROW(g.Post(), ui::EAbort);
        g.Cancel();
    });
    EXPECT_TRUE(k.c.agente.done());
}

// The clerk adds each line through the taxes tab's other-tax form: kind and base typed, "Grava" pressed.
TEST(InvoicesCabecalhoItensTributacao, AnOtherTaxBaseMayReachTheInvoiceTotalUnlessTheKindIsCumulative) {
    CenarioItensReais k;
    // The category debits other taxes: the taxes tab shows their group.
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET LIVRO_FISCAL = 1, CONTA_DEBITO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                  " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    // The total is the limit for the typed bases: 100 reaches it and passes, while 100,01 is one
    // cent above.
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    k.s().execute("INSERT INTO KORVA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, BASE_CALCULO_CUMULATIVA,"
                  " PERMITIR_TODAS_CATEGORIAS) VALUES (20, 'INSS', 1, 0, NULL), (21, 'CSLL', 1, 1, 1)");
    k.s().execute("INSERT INTO KORVA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20), (1, 21)");
    // The base is kept as text because it is typed with a decimal comma. A null message means that
    // the line must be stored.
    struct Caso {
        double tipo;
        const char* base;
        const char* mensagem;
    };
    // Kind 20 has BASE_CALCULO_CUMULATIVA 0 and kind 21 has 1. The same base of 100,01 is
    // therefore refused for the first and stored for the second.
    const Caso casos[] = {
        {20, "100", nullptr},
        {20, "100,01", "ATENÇÃO: a base de cálculo informada (100,01) está maior que o total da nota (100,00)"},
        {21, "100,01", nullptr},
    };
    // Counts across all invoices, but only kinds from 20 up, which takes in the two kinds this
    // test creates. Callers compare it with an earlier count and do not rely on its absolute
    // value.
    const auto linhasOutras = [&] { return k.conta("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO >= 20"); };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& o = f.Q_Outra_Tributacao;
        ui::user::tab(f, "TabSheetImpostos");
        // The cases share one open header, so the first line of 100 is already stored when the
        // second is typed. The warning still names 100,01 and not 200,01: the typed base is
        // compared by itself, not added to the others.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.base);
            const long long antes = linhasOutras();
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [&](ui::Form& form) {
                EXPECT_EQ(o.FieldByName("DESTACADO").AsFloat(), 1);
                // The cast to int matters: std::to_string of the double would type "20.000000"
                // instead of "20".
                ui::user::type(form, "DBEdit1", std::to_string(int(c.tipo)));
                ui::user::type(form, "DBEdit2", c.base);
                if (c.mensagem) {
                    // The warning leaves the form open with the line unsaved, so "Sair" asks
                    // whether to store it. The answer No drops the line, and the count below stays
                    // as it was.
                    k.c.agente.expectMessage(ui::mtWarning, c.mensagem, {mrOk}, mrOk);
                    ui::user::press(form, "B_Grava");
                    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
                    k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {mrYes, mrNo, ui::mrCancel}, mrNo);
                    ui::user::press(form, "B_Sair");
                } else {
                    ui::user::press(form, "B_Grava");
                }
            });
            ui::user::press(f, "b_add_tributacao");
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending())
                                           << testing::PrintToString(k.c.agente.failures());
            // Over the three cases the steps are +1, 0 and +1, so two lines remain at the end.
            EXPECT_EQ(linhasOutras(), antes + (c.mensagem ? 0 : 1));
        }
    });
    EXPECT_TRUE(k.c.agente.done()) << k.c.agente.pending().size();
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

TEST(InvoicesCabecalhoItensTributacao, AnExportInvoiceIsLinkedOnceAndTheLinesMayNotPassTheTotal) {
    CenarioItensReais k;
    Pesquisa5 pesquisa;
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 100 WHERE SEQUENCIAL_NOTA_ENTRADA IN (1, 2)");
    k.s().execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')");
    k.s().execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10'),"
                  " (11, 1, 'INV-11')");
    // Export invoice 10 is already linked to invoice 2. Linking it to invoice 1 must still work,
    // since the repetition is looked for only within one invoice.
    k.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE,"
                  " VALOR) VALUES (500, 2, 10, 50)");
    const auto gravadas = [&] { return k.conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1"); };
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        data::Query& q = f.Q_NotaEntradaInvoice;
        // The clerk picks the export invoice of the new line through its search and types its value.
        const auto preenche = [&](int linha, double invoice, const char* valor) {
            // The search opens from inside the cell's button, so its answer is queued first.
            // Locate makes the wanted row current, and "OK" takes the current row.
            k.c.agente.expectForm("TF_PesquisaGlobal5", [invoice](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                ASSERT_TRUE(p.Query.Locate("Código", data::Variant(invoice)));
                ui::user::press(d, "B_OK");
            });
            ui::user::cellButton(f, "grdInvoice", linha, "Número Invoice");
            ui::user::editCell(f, "grdInvoice", linha, "Valor Despesa", valor);
        };
        ui::user::tab(f, "TabInvoice");
        ui::user::popup(f, "grdInvoice");
        ui::user::key(f, "Ins");
        preenche(1, 10, "30");
        // Starting a second line posts the first one, which is why one row is stored before
        // anything is saved by hand.
        ui::user::key(f, "Ins");
        EXPECT_EQ(gravadas(), 1) << "written by itself, though another invoice has the same export invoice";
        preenche(2, 10, "5");
        k.c.agente.expectMessage(ui::mtWarning,
                                 "Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de "
                                 "Entrada !",
                                 {mrOk}, mrOk);
        // Clicking another row makes the grid post the line being left. The repeated export
        // invoice is noticed at that moment, not when it is picked.
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
        EXPECT_EQ(q.RecordCount(), 1) << "the line is dropped";
        EXPECT_EQ(gravadas(), 1);
        ui::user::key(f, "Ins");
        // Export invoice 11 is new here, so the repetition rule lets it through and only the sum
        // can object: 30 + 80 = 110 against a total of 100.
        preenche(2, 11, "80");
        k.c.agente.expectMessage(ui::mtError, "A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ", {mrOk},
                                 mrOk);
        ui::user::cellClick(f, "grdInvoice", 1, "Valor Despesa");
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
        // Unlike the repetition, passing the total is reported but does not drop the line: the sum
        // stays at 110 and both rows are stored.
        EXPECT_EQ(f.valor_total_invoice.AsFloat(), 110);
        EXPECT_EQ(gravadas(), 2);
        // The earlier click left row 1 current. Row 2 is chosen again so that the deletion removes
        // the 80 and leaves 30.
        ui::user::cellClick(f, "grdInvoice", 2, "Valor Despesa");
        k.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "SpeedButton6");
        EXPECT_EQ(gravadas(), 1);
        EXPECT_EQ(f.valor_total_invoice.AsFloat(), 30);
    });
    EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
    EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
}

// Each case: the import invoice's item stored without one part of its declaration; the clerk opens it
// from the header, presses "Grava", and the refusal takes him to the part's field.
TEST(InvoicesCabecalhoItensTributacao, AnImportItemCarriesItsDeclaration) {
    // A null campo marks the complete declaration. In the other cases mensagem, aba and controle
    // give the warning and the place where the clerk must land.
    struct Caso {
        const char* campo;
        const char* mensagem;
        const char* aba;
        const char* controle;
        bool zero;  // 0 in place of empty
    };
    const Caso casos[] = {
        {nullptr, nullptr, nullptr, nullptr, false},  // customs expenses and IOF of 0 pass
        {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", "TabSheet3", "cxDBRadioGroup2", false},
        {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", "TabSheet3", "DBEdit62", false},
        {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", "TabSheet3", "cxDBDateEdit1",
         false},
        {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", "TabSheet3", "DBEdtExportador", false},
        {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", "TabSheet3", "DBEdit66", false},
        {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", "TabSheet3", "DBEdit67",
         false},
        {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", "TabSheet3", "cxDBDateEdit2",
         false},
        {"BASE_CALCULO_IMPORTACAO",
         "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!", "TabSheet11", "DBEdit26",
         true},
        {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", "TabSheet11",
         "DBEdit36", false},
        {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", "TabSheet11",
         "DBEdit64", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo ? c.campo : "complete");
        CenarioItensReais k;
        // Neither update has a WHERE, so the whole country and category tables change and the item
        // is an import whichever rows it uses.
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1, ESTOQUE = 1");
        k.cadastrosFiscais();
        auto colunas = DadosItens::tributacaoQuePassa();
        // The declaration is laid over a set of tax columns, replacing a column of the same name.
        // TIPO_DI, customs expenses and IOF are 0 here and must pass.
        for (const auto& [coluna, valor] :
             std::map<std::string, db::Value>{{"TIPO_DI", 0}, {"NUMERO_DI", "2401234567"}, {"DATA_REGISTRO_DI", db::Value::dateTime(45300)},
                                              {"ID_ENTIDADE_EXPORTADOR", 3}, {"UF_DESEMBARACO", "SP"}, {"LOCAL_DESEMBARACO", "SANTOS"},
                                              {"DATA_DESEMBARACO", db::Value::dateTime(45301)}, {"BASE_CALCULO_IMPORTACAO", 100},
                                              {"DESPESAS_ADUANEIRAS", 0}, {"IOF", 0}})
            colunas[coluna] = valor;
        // Runs after the overlay so that the removed part wins. Only the import base is set to 0,
        // which counts as not informed; the other parts are emptied to null, as 0 is a valid
        // answer for some of them.
        if (c.campo) colunas[c.campo] = c.zero ? db::Value(0) : db::Value();
        k.insereItem(901, 1, colunas);
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                if (c.mensagem) k.c.agente.expectMessage(ui::mtWarning, c.mensagem, {mrOk}, mrOk);
                ui::user::press(d, "B_Grava");
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending());
                if (c.mensagem) {
                    EXPECT_EQ(d.Find<ui::PageControl>("PageControl1").ActivePage()->Name(), "TS_Importacao");
                    EXPECT_EQ(d.Find<ui::PageControl>("PageControlImportacao").ActivePage()->Name(), c.aba);
                    // ASSERT rather than EXPECT: without a focused control the next check would
                    // dereference a null pointer.
                    ASSERT_NE(d.ActiveControl(), nullptr);
                    EXPECT_EQ(d.ActiveControl()->Name(), c.controle);
                    // After a refusal the item is still being edited, so "Sair" asks about the
                    // changes. In the complete case "Grava" has already brought the query back to
                    // Browse, and no question is expected.
                    k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                             {mrYes, mrNo, ui::mrCancel}, mrNo);
                } else {
                    EXPECT_EQ(f.Q_Item_Entrada().State(), data::DataSetState::Browse);
                }
                ui::user::press(d, "B_Sair");
            });
            ui::user::tab(f, "TabSheetItens");
            // The item's row is made current before the button is pressed, since the button has no
            // other sign of which item to open.
            ui::user::pick(f, "grdItens", 1);
            ui::user::press(f, "b_modifica_item");
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.pending())
                                       << testing::PrintToString(k.c.agente.failures());
        EXPECT_TRUE(k.c.erros.empty()) << k.c.erros.front();
    }
}

}  // namespace
