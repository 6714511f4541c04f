// The rules both invoice headers share, each walked on both headers from one table: the export
// invoices' sum against the invoice's total, a repeated export invoice, the payables' approval that
// refuses a reopening, and what the related documents' kind shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/first_generation/primeira_geracao_fechamento_cenario.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/FechamentoNota.h"
#include "invoices/rules/LinhasNota.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using ui::mrOk;

namespace {

// Both headers use this text letter for letter, trailing space included, so one constant serves
// them. The warning for a repeated export invoice differs between them and is kept as a pair
// further down.
const char* const kSomaAcima = "A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ";

}  // namespace

// The first generation compares the sum in cents, as its footer shows it; the current header compares
// the sum as it adds up. The lines were stored at an earlier session: the header sums them as it opens.
TEST(InvoicesCabecalhoPerfis, TheExportInvoicesSumAboveTheTotalIsReportedByEachHeadersComparison) {
    // avisa says whether the header reports the sum while it opens. The question on leaving is not
    // in the table: it is worked out from the sum itself.
    struct Caso {
        bool primeiraGeracao;
        std::vector<double> valores;
        double total;
        bool avisa;
    };
    // As doubles 0.1 + 0.2 gives 0.30000000000000004, which is above 0.3, while in cents both
    // sides are 30. So the first generation is silent and the current header warns. With 10 + 0.01
    // against 10 both warn, and 4 + 6 against 10 is exact for both.
    const Caso casos[] = {
        {true, {0.1, 0.2}, 0.3, false}, {false, {0.1, 0.2}, 0.3, true}, {true, {10, 0.01}, 10, true},
        {false, {10, 0.01}, 10, true},  {true, {4, 6}, 10, false},      {false, {4, 6}, 10, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.primeiraGeracao << " " << caso.valores[0] << " " << caso.total);
        // Added in the table's order and without rounding, so the expected sum carries the same
        // binary remainder that the current header is meant to trip over.
        double soma = 0;
        for (double v : caso.valores) soma += v;
        const auto guarda = [&](db::Session& s) {
            s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
            s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"T", caso.total}});
            s.execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO')");
            // The counter is raised before use, so the rows get 91 and 92. One number serves as
            // the key of the export invoice, as the key of the link and as the reference between
            // them.
            int id = 90;
            for (double v : caso.valores) {
                ++id;
                s.execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (:I, 81, 'INV')",
                          {{"I", id}});
                s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE,"
                          " VALOR) VALUES (:I, 1, :I, :V)",
                          {{"I", id}, {"V", v}});
            }
        };
        // What the header shows, and its leaving with Sair (asked to go on when the sum is not the total).
        const auto olha = [&](Cenario& c, ui::Form& f, const data::Variant& somada) {
            // Runs first inside the open header: the report on the sum must already have come and
            // been answered during the opening.
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_DOUBLE_EQ(somada.AsFloat(), soma);
            // An exact comparison on purpose. For 0.1 + 0.2 against 0.3 both headers must ask on
            // leaving, even the first generation, which reported nothing on opening. For 4 + 6 no
            // question is expected, and one that appeared would be unplanned.
            if (soma != caso.total)
                c.agente.expectMessage(ui::mtConfirmation,
                                       "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                       {ui::mrYes, ui::mrNo}, ui::mrYes);
            ui::user::key(f, "Esc");
            // A modal result other than mrNone means that the form accepted the leaving; mrNone
            // would mean that it is still open.
            EXPECT_NE(f.ModalResult(), ui::mrNone) << "left";
        };
        // The two scenarios and forms are separate types, so only the opening is written twice.
        // The checks work on the common Cenario and ui::Form and receive the sum as an argument.
        if (caso.primeiraGeracao) {
            CenarioV1 v;
            guarda(v.s());
            // Queued before the header is opened, because the message appears during the opening,
            // before the lambda gets control.
            if (caso.avisa) v.c.agente.expectMessage(ui::mtError, kSomaAcima, {mrOk}, mrOk);
            v.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe& f) { olha(v.c, f, f.valor_total_invoice); });
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        } else {
            CenarioCabecalho k;
            guarda(k.s());
            if (caso.avisa) k.c.agente.expectMessage(ui::mtError, kSomaAcima, {mrOk}, mrOk);
            k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { olha(k.c, f, f.valor_total_invoice); });
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
        }
    }
}

// The clerk adds a line for another export invoice, which is stored, then one for the export invoice the
// invoice already has, which is refused with the header's own warning and dropped.
TEST(InvoicesCabecalhoPerfis, AnExportInvoiceTheInvoiceHasInAnotherRowIsRefusedWithEachHeadersWarning) {
    // The two texts differ only in the capital P of "OPeração", so a header showing the other
    // one's warning would fail. Index 0 is the first generation's.
    const char* const avisos[] = {
        "OPeração não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !",
        "Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !"};
    for (const bool primeiraGeracao : {true, false}) {
        SCOPED_TRACE(primeiraGeracao ? "1G" : "novo");
        const auto guarda = [](db::Session& s) {
            s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
            // The total of 15 is exactly the stored 5 plus the 10 added below. The accepted lines
            // therefore raise no message about the sum, and the warning for the repetition is the
            // only one expected.
            s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 15 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
            s.execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO')");
            s.execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (7, 81, 'INV-7'),"
                      " (8, 81, 'INV-8')");
            s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE,"
                      " VALOR) VALUES (501, 1, 7, 5)");
        };
        // The grid, its number's search and the value's cell as each header names them; a new line by Ins.
        const char* const grade = primeiraGeracao ? "cxGrid1" : "grdInvoice";
        // Adds a line up to its typed value but does not post it. The caller decides when the row
        // is left, and can first queue the message that leaving it should raise.
        const auto linha = [&](Cenario& c, ui::Form& f, data::Query& q, double invoice, const char* valor) {
            ui::user::popup(f, grade);
            ui::user::key(f, "Ins");
            // If Ins did not start a new line, the steps below would overwrite a stored one, so
            // the walk stops here.
            ASSERT_EQ(q.State(), data::DataSetState::Insert);
            c.agente.expectForm("TF_PesquisaGlobal5", [invoice](ui::Form& d) {
                ASSERT_TRUE(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.Locate("Código", data::Variant(invoice)));
                ui::user::press(d, "B_OK");
            });
            // The row comes from the query's current record and not from a fixed number, so the
            // same steps work wherever the grid places the new line.
            ui::user::cellButton(f, grade, q.RecNo(), "Número Invoice");
            if (primeiraGeracao) ui::user::cell(f, grade, q.RecNo(), "Valor Despesa", valor);
            else ui::user::editCell(f, grade, q.RecNo(), "Valor Despesa", valor);
        };
        const auto turno = [&](Cenario& c, ui::Form& f, data::Query& q) {
            const auto guardadas = [&c] {
                return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt();
            };
            ui::user::tab(f, "TabInvoice");
            // The line stored beforehand must be loaded before anything is added; the repetition
            // below is measured against it.
            ASSERT_EQ(q.RecordCount(), 1);
            linha(c, f, q, 8, "10");
            // Going to row 1 leaves the new row and so posts it. Export invoice 8 is not linked
            // yet, and the count goes from 1 to 2.
            ui::user::cellClick(f, grade, 1, "Valor Despesa");
            EXPECT_EQ(guardadas(), 2) << "another export invoice passes";
            // Export invoice 7 is already on the line stored with the setup, so this repeats a row
            // loaded from the table, not one typed in this session.
            linha(c, f, q, 7, "1");
            c.agente.expectMessage(ui::mtWarning, avisos[primeiraGeracao ? 0 : 1], {mrOk}, mrOk);
            ui::user::cellClick(f, grade, 1, "Valor Despesa");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            // The refused line is dropped and not left half typed: the query is back in Browse
            // with the same two rows that the table holds.
            EXPECT_EQ(q.State(), data::DataSetState::Browse);
            EXPECT_EQ(q.RecordCount(), 2) << "the repeated line is dropped";
            EXPECT_EQ(guardadas(), 2);
        };
        if (primeiraGeracao) {
            CenarioV1 v;
            Pesquisa5 pesquisa;
            guarda(v.s());
            v.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe& f) { turno(v.c, f, f.Q_NotaEntradaInvoice); });
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
            EXPECT_TRUE(v.c.erros.empty()) << testing::PrintToString(v.c.erros);
        } else {
            CenarioCabecalho k;
            Pesquisa5 pesquisa;
            guarda(k.s());
            k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { turno(k.c, f, f.Q_NotaEntradaInvoice); });
            EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
            EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
        }
    }
}

// Each header lists its titles and reads the user's authority with its own statements; the rule that
// decides is one. The clerk presses "Reabrir Nota" on the closed invoice 17.
TEST(InvoicesCabecalhoPerfis, ApprovedPayablesRefuseTheReopeningUnderBothHeadersStatements) {
    // The refusal is worded alike in both headers, so a single text is expected whichever
    // statements led to it.
    const char* const recusa =
        "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da aprovação para "
        "depois reabrir a nota!";
    // The integers go to the company's parameters and to the title's kind, situacaoTitulo is the
    // approval state of the one title, and alcada says whether the session's user is given an
    // approval authority.
    struct Caso {
        int aprovaFechamento, aprovacaoCriador, necessita;
        const char* situacaoTitulo;
        bool alcada, recusada;
    };
    // Rows to compare: the first is refused with state "A", the second passes with "P" alone
    // changed, the third with necessita alone, the last with aprovaFechamento alone. The fourth
    // and fifth differ in both state and authority, so they do not show which of the two lifts the
    // refusal.
    const Caso casos[] = {{0, 0, 0, "A", false, true},  {0, 0, 0, "P", false, false}, {0, 0, 1, "A", false, false},
                          {0, 1, 1, "V", false, true},  {0, 1, 1, "A", true, false},  {1, 0, 0, "A", false, false}};
    for (const bool primeiraGeracao : {true, false})
        for (const Caso& caso : casos) {
            SCOPED_TRACE(testing::Message() << (primeiraGeracao ? "1G " : "novo ") << caso.aprovaFechamento << caso.aprovacaoCriador
                                            << caso.necessita << caso.situacaoTitulo << caso.alcada);
            const auto guarda = [&](db::Session& s) {
                s.execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
                s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'M' WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
                // execute returns the number of rows changed. When company 1 has no parameter row
                // the update gives 0 and the row is inserted with the same values, so the case
                // holds with or without demo data.
                if (s.execute("UPDATE KORVA_FIN.PARAMETROS SET APROVA_TITULO_FECHAMENTO_NOTA = :A, PERMITE_APROVACAO_CRIADOR = :C"
                              " WHERE CODIGO_EMPRESA = 1",
                              {{"A", caso.aprovaFechamento}, {"C", caso.aprovacaoCriador}}) == 0)
                    s.execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, APROVA_TITULO_FECHAMENTO_NOTA,"
                              " PERMITE_APROVACAO_CRIADOR) VALUES (1, :A, :C)",
                              {{"A", caso.aprovaFechamento}, {"C", caso.aprovacaoCriador}});
                // The kind always points to authority type 5, but the type, its level and its
                // holder are created only when the case asks for them. Without them the reference
                // leads to no authority for the user.
                s.execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO,"
                          " NECESSITA_APROVACAO, ID_TIPO_ALCADA) VALUES (9100, 'DP', 'DUPLICATA', :N, 5)",
                          {{"N", caso.necessita}});
                // The title ties the pieces together: it belongs to invoice 17, has the kind
                // created above and carries the approval state under test.
                s.execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA,"
                          " VALOR, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, SITUACAO_APROVACAO) VALUES (9100, 1, 17, 10, 9100, 'N', :S)",
                          {{"S", caso.situacaoTitulo}});
                // The authority is a chain: type 5, level 6 under it, and a hierarchy row giving
                // that level to employee 9100. USERNAME is filled from the database's USER, so the
                // holder is whoever the test's session is logged in as.
                if (caso.alcada) {
                    s.execute("INSERT INTO KORVA_GER.TIPO_ALCADA (ID_TIPO_ALCADA, DESCRICAO) VALUES (5, 'PAGAMENTOS')");
                    s.execute("INSERT INTO KORVA_GER.ALCADA (ID_ALCADA, ID_TIPO_ALCADA, DESCRICAO) VALUES (6, 5, 'DIRETORIA')");
                    s.execute("INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9100, 'APROVADOR', USER)");
                    s.execute("INSERT INTO KORVA_GER.ALCADA_HIERARQUIA (ID_ALCADA_HIERARQUIA, ID_ALCADA, CODIGO_FUNCIONARIO, TIPO)"
                              " VALUES (1, 6, 9100, 'V')");
                }
            };
            const auto reabre = [&](Cenario& c, ui::Form& f) {
                // The message is queued only for the refused cases. In the others nothing is
                // planned, so the reopening has to go through without a question.
                if (caso.recusada) c.agente.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
                ui::user::press(f, "b_conferir_nota");
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
                // No row may remain under key 10 after the press, whether the reopening was
                // refused or went through; a leftover would be found by the next reader of that
                // key.
                EXPECT_TRUE(c.s().query("SELECT 1 FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10").empty());
            };
            // Read from the table after the header has closed, so it shows what was really stored
            // and not what the form displays.
            const auto situacao = [](Cenario& c) {
                return c.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17").asString();
            };
            if (primeiraGeracao) {
                CenarioV1 v;
                guarda(v.s());
                v.itemDoTotal(17);
                v.altera(17, [&](invoices::TF_Nota_Entrada_Detalhe& f) { reabre(v.c, f); });
                // The invoice starts closed, "F". A refusal must leave it so, and a reopening
                // turns it into "A"; a missing message alone would not prove that the invoice was
                // reopened.
                EXPECT_EQ(situacao(v.c), caso.recusada ? "F" : "A");
                EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
            } else {
                CenarioCabecalho k;
                guarda(k.s());
                k.altera(17, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) { reabre(k.c, f); });
                EXPECT_EQ(situacao(k.c), caso.recusada ? "F" : "A");
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
            }
        }
}

// The related documents' kind, chosen in the related documents' tab (or the stored one, locked, once the
// invoice has rows): the manual share only for incoming invoices, cleared for any other kind; the freight
// column only for outgoing invoices on a freight invoice whose company closes freight from billing.
TEST(InvoicesCabecalhoPerfis, TheRelatedDocumentsKindGivesTheManualShareAndTheFreightColumnUnderEachHeadersRule) {
    // tipo only labels the case in the trace; opcao is what gets chosen and compared. rateio is
    // the manual share expected in the record afterwards, 1 or 0.
    struct Caso {
        const char* tipo;
        int opcao;  // in the kind's list
        bool comLinhas;
        bool manualVisivel, manualHabilitado, freteVisivel;
        double rateio;
    };
    // The first two cases differ only in the stored row: the share stays visible and set, but can
    // no longer be changed. The last two start from the same stored NE with share 1 and must end
    // with 0.
    const Caso casos[] = {
        {"NE", 0, false, true, true, false, 1},
        {"NE", 0, true, true, false, false, 1},
        {"NS", 1, false, false, false, true, 0},
        {"CT", 4, false, false, false, false, 0},
    };
    // The order matters: a case's opcao picks the text typed here and is then compared with the
    // combo's ItemIndex, so 1 stands for "Nota Saída" and 4 for "CT-e".
    const char* const opcoes[] = {"Nota Entrada", "Nota Saída", "Recebimento de Gado", "Nota Fiscal Produtor", "CT-e"};
    for (const bool primeiraGeracao : {true, false})
        for (const Caso& caso : casos) {
            SCOPED_TRACE(testing::Message() << (primeiraGeracao ? "1G " : "novo ") << caso.tipo << " " << caso.comLinhas);
            const auto guarda = [&](db::Session& s) {
                // A freight invoice of stored kind NE with the manual share, whose category relates documents; its
                // company closes freight from billing.
                s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET TIPO_DOCUMENTOS_RELACIONADOS = 'NE', RATEIO_MANUAL = 1,"
                          " VALOR_TOTAL = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
                s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1, PERMITIR_DIGITACAO_MANUAL = 1, FRETE = 1"
                          " WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                          " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
                // Together with FRETE = 1 this meets the freight column's conditions in all the
                // cases, so only the chosen kind decides whether it shows.
                s.execute("UPDATE KORVA_VEN.PARAMETROS SET FECHAMENTO_FRETE_FATURAMENTO = 1 WHERE CODIGO_EMPRESA = 1");
                // One related row is enough to lock the kind. It is stored before the opening, so
                // the header finds it there as it loads.
                if (caso.comLinhas)
                    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                              " NOTA_ENTRADA_RELACIONADA, VALOR_RATEIO) VALUES (9501, 1, 'E', 3, 600)");
            };
            // The controls come in as arguments because the headers name them differently, while
            // the tab has the same name in both. The record is passed too, since the forms expose
            // it through different methods.
            const auto olha = [&](Cenario& c, ui::Form& f, const char* combo, ui::Control& manual, ui::DBGrid& grade,
                                  data::Query& r) {
                ui::user::tab(f, "tsDocumentosRelacionados");
                auto& tipo = f.Find<ui::ComboBox>(combo);
                EXPECT_EQ(tipo.Enabled(), !caso.comLinhas);
                // A locked kind cannot be typed, so with rows the stored NE is checked as it
                // stands. In the first case the typed kind equals the stored one, and the manual
                // share must survive that choice.
                if (!caso.comLinhas) ui::user::type(f, combo, opcoes[caso.opcao]);
                EXPECT_EQ(tipo.ItemIndex(), caso.opcao);
                EXPECT_EQ(manual.Visible(), caso.manualVisivel);
                EXPECT_EQ(ui::user::enabled(&manual), caso.manualHabilitado);
                // The cast is to a reference, so a control that is not a check box throws
                // std::bad_cast instead of passing unnoticed.
                EXPECT_EQ(dynamic_cast<ui::CheckBox&>(manual).Checked(), caso.rateio == 1);
                // The field is read from the open record, before any saving: choosing another kind
                // must clear the stored 1 itself and not merely hide the box.
                EXPECT_DOUBLE_EQ(r.FieldByName("RATEIO_MANUAL").AsFloat(), caso.rateio);
                for (const ui::GridColumn& coluna : grade.Columns) {
                    if (coluna.FieldName == "VALOR_FRETE") {
                        // Only the "Nota Saída" case expects the column. For the incoming kind and
                        // CT-e it stays hidden even though the invoice and company settings would
                        // allow it.
                        EXPECT_EQ(coluna.Visible, caso.freteVisivel);
                    }
                }
                EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            };
            if (primeiraGeracao) {
                CenarioV1 v;
                guarda(v.s());
                v.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe& f) {
                    olha(v.c, f, "dbcomboTipo", *f.checkRateioManual, *f.cxGridDocRelacionados, f.RegistroNota());
                });
                EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
            } else {
                CenarioCabecalho k;
                guarda(k.s());
                k.altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
                    olha(k.c, f, "cbTipoDocRelacionado", *f.chkRateioManual, *f.grdDocumentos, f.Registro());
                });
                EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
            }
        }
}
