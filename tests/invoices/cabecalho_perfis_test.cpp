// The rules both invoice headers share, each run under both headers' profiles from one table: the
// export invoices' sum against the invoice's total, a repeated export invoice, the payables' approval
// that refuses a reopening, and what the related documents' kind shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CenarioCabecalho.h"
#include "CenarioNotaEntrada.h"
#include "primeira_geracao_fechamento_cenario.h"
#include "invoices/DistribuicaoNota.h"
#include "invoices/FechamentoNota.h"
#include "invoices/LinhasNota.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

using namespace invoices_teste;
using ui::mrOk;

namespace {

// The trailing space is part of the text both headers are expected to show.
const char* const kSomaAcima = "A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ";

}  // namespace

// The first generation compares the sum in cents, as its footer shows it; the current header compares
// the sum as it adds up. The lines were stored at an earlier session: the header sums them as it opens.
TEST(InvoicesCabecalhoPerfis, TheExportInvoicesSumAboveTheTotalIsReportedByEachHeadersComparison) {
    // Each row runs a full opening and leaving of one header: `valores` are the stored lines,
    // `total` the invoice's total, and `avisa` tells whether the opening must report the sum as
    // too high.
    struct Caso {
        bool primeiraGeracao;
        std::vector<double> valores;
        double total;
        bool avisa;
    };
    // In doubles 0.1 + 0.2 gives slightly more than 0.3, so the current header warns, while in
    // cents 30 equals 30 and the first generation stays silent. 10.01 against 10 is above in both
    // comparisons, and 4 + 6 = 10 in neither.
    const Caso casos[] = {
        {true, {0.1, 0.2}, 0.3, false}, {false, {0.1, 0.2}, 0.3, true}, {true, {10, 0.01}, 10, true},
        {false, {10, 0.01}, 10, true},  {true, {4, 6}, 10, false},      {false, {4, 6}, 10, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.primeiraGeracao << " " << caso.valores[0] << " " << caso.total);
        double soma = 0;
        // Adds in the same order as the lines are stored, so the result carries the same rounding
        // as the header's own sum.
        for (double v : caso.valores) soma += v;
        // Must run before `altera`, because the header sums the lines as it opens. The category
        // has to be marked as using export invoices.
        const auto guarda = [&](db::Session& s) {
            s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                      " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
            s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :T WHERE SEQUENCIAL_NOTA_ENTRADA = 1", {{"T", caso.total}});
            s.execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO')");
            // Keys run from 91 upwards, and each one serves both the export invoice and its row on
            // the note, so no two lines repeat an export invoice.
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
            // By the time this runs the header is already open, so an agent with nothing pending
            // proves that the warning came during the opening and not later.
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
            EXPECT_DOUBLE_EQ(somada.AsFloat(), soma);
            // The exact comparison is meant: 0.1 + 0.2 differs from 0.3, so the question on
            // leaving is expected under both headers, even where the first generation gave no
            // warning on opening.
            if (soma != caso.total)
                c.agente.expectMessage(ui::mtConfirmation,
                                       "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                       {ui::mrYes, ui::mrNo}, ui::mrYes);
            ui::user::key(f, "Esc");
            EXPECT_NE(f.ModalResult(), ui::mrNone) << "left";
        };
        // The two headers are different form classes with scenarios of their own, so only the
        // storing and the looking are shared. Each case starts from a fresh scenario.
        if (caso.primeiraGeracao) {
            CenarioV1 v;
            guarda(v.s());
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

TEST(InvoicesCabecalhoPerfis, AnExportInvoiceTheInvoiceHasInAnotherRowIsRefusedWithEachHeadersWarning) {
    for (const auto* perfil : {&invoices::linhas::PerfilInvoicesPrimeiraGeracao(), &invoices::linhas::PerfilInvoicesNovo()}) {
        Cenario c;
        // Export invoice 7 is already on the note in row 501; the loop below offers 8 and then 7
        // again in a row with another key.
        c.s().execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
                      " VALUES (501, 1, 7, 5)");
        data::Query nota{"Q_Nota"}, linhas{"Q_NotaEntradaInvoice"};
        nota.SQL().SetText("SELECT * FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        nota.Open();
        linhas.SQL().SetText("SELECT * FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // Keeps the appended rows in the dataset, so the refusal is tested without writing to the
        // table.
        linhas.CachedUpdates = true;
        linhas.Open();
        // Another export invoice passes; the one the invoice has already is refused and the row dropped.
        for (const int invoice : {8, 7}) {
            linhas.Append();
            linhas.FieldByName("ID_NOTA_ENTRADA_INVOICE").SetAsFloat(502);
            linhas.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(1);
            linhas.FieldByName("ID_INVOICE").SetAsFloat(invoice);
            // The accepted row is cancelled by the test, so the repeated one starts again from the
            // single stored line.
            if (invoice == 8) {
                invoices::linhas::RecusaInvoiceRepetida(nota, linhas, *perfil);
                linhas.Cancel();
                continue;
            }
            c.agente.expectMessage(ui::mtWarning, perfil->mensagemRepetida, {mrOk}, mrOk);
            // The warning is shown and then EAbort stops the caller. Browse state and a count of 1
            // show that the function itself dropped the row before throwing, as the test makes no
            // Cancel here.
            EXPECT_THROW(invoices::linhas::RecusaInvoiceRepetida(nota, linhas, *perfil), ui::EAbort);
            EXPECT_EQ(linhas.State(), data::DataSetState::Browse);
            EXPECT_EQ(linhas.RecordCount(), 1);
        }
        EXPECT_TRUE(c.agente.done());
    }
    // The two texts must differ, or the loop could not tell that a header was given the other's
    // profile.
    EXPECT_NE(std::string(invoices::linhas::PerfilInvoicesPrimeiraGeracao().mensagemRepetida),
              invoices::linhas::PerfilInvoicesNovo().mensagemRepetida);
}

// Each header lists its titles and reads the user's authority with its own statements; the rule that
// decides is one.
TEST(InvoicesCabecalhoPerfis, ApprovedPayablesRefuseTheReopeningUnderBothHeadersStatements) {
    const char* const recusa =
        "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da aprovação para "
        "depois reabrir a nota!";
    struct Caso {
        // The first two are handed over as the user's authority; `necessita` goes to the title
        // kind and says whether it needs approval.
        int aprovaFechamento, aprovacaoCriador, necessita;
        const char* situacaoTitulo;
        // `alcada` stores an approval level that has the session's user in it; `recusada` is the
        // expected answer.
        bool alcada, recusada;
    };
    // With no authority, A refuses and P does not. A kind that needs approval lets the same A pass
    // when the creator flag is 0. With that flag at 1, V refuses without an approval level, and A
    // passes with one. The closing flag at 1 lets A pass.
    const Caso casos[] = {{0, 0, 0, "A", false, true},  {0, 0, 0, "P", false, false}, {0, 0, 1, "A", false, false},
                          {0, 1, 1, "V", false, true},  {0, 1, 1, "A", true, false},  {1, 0, 0, "A", false, false}};
    for (const auto* perfil : {&invoices::PerfilFechamentoPrimeiraGeracao(), &invoices::PerfilFechamentoNovo()})
        for (const Caso& caso : casos) {
            SCOPED_TRACE(testing::Message() << (perfil == &invoices::PerfilFechamentoNovo() ? "novo " : "1G ")
                                            << caso.aprovaFechamento << caso.aprovacaoCriador << caso.necessita
                                            << caso.situacaoTitulo << caso.alcada);
            Cenario c;
            // Switches payment approval on for the whole configuration, the setting under which
            // these rules are tried.
            c.s().execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
            c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'M' WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
            c.s().execute("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO,"
                          " NECESSITA_APROVACAO, ID_TIPO_ALCADA) VALUES (9100, 'DP', 'DUPLICATA', :N, 5)",
                          {{"N", caso.necessita}});
            c.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA,"
                          " VALOR, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, SITUACAO_APROVACAO) VALUES (9100, 1, 17, 10, 9100, 'N', :S)",
                          {{"S", caso.situacaoTitulo}});
            if (caso.alcada) {
                c.s().execute("INSERT INTO KORVA_GER.TIPO_ALCADA (ID_TIPO_ALCADA, DESCRICAO) VALUES (5, 'PAGAMENTOS')");
                c.s().execute("INSERT INTO KORVA_GER.ALCADA (ID_ALCADA, ID_TIPO_ALCADA, DESCRICAO) VALUES (6, 5, 'DIRETORIA')");
                // The employee's user name is the database's USER, which links the session to the
                // level stored next.
                c.s().execute(
                    "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9100, 'APROVADOR', USER)");
                c.s().execute("INSERT INTO KORVA_GER.ALCADA_HIERARQUIA (ID_ALCADA_HIERARQUIA, ID_ALCADA, CODIGO_FUNCIONARIO, TIPO)"
                              " VALUES (1, 6, 9100, 'V')");
            }
            data::Query nota{"Q_Nota"};
            nota.SQL().SetText("SELECT * FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 17");
            nota.Open();
            if (caso.recusada) c.agente.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
            // The authority comes through a callable, so the pair can be set per case without
            // storing it; its order is closing first, creator second. The listing of the titles
            // still runs with the profile's own statement.
            const bool recusou = invoices::VerificaAprovacaoTitulos(
                nota, 17, [&] { return std::pair<int, int>{caso.aprovaFechamento, caso.aprovacaoCriador}; }, *perfil);
            EXPECT_EQ(recusou, caso.recusada);
            // Whatever the answer, the check must leave no rows under key 10 in this table.
            EXPECT_TRUE(c.s().query("SELECT 1 FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10").empty());
            EXPECT_TRUE(c.agente.done());
        }
}

// The related documents' kind: the manual share only for incoming invoices (the first generation
// leaves its box free there, the current header locks it once there are rows), cleared for any other
// kind; the freight column only for outgoing invoices on a freight invoice whose company closes
// freight from billing.
TEST(InvoicesCabecalhoPerfis, TheRelatedDocumentsKindGivesTheManualShareAndTheFreightColumnUnderEachHeadersRule) {
    struct Caso {
        const char* tipo;
        // The caller's own rule for the box, passed in: true leaves it free, false locks it. It
        // matters only for NE.
        bool manualLivre;
        bool manualVisivel, manualHabilitado, freteVisivel;
        double rateio;
    };
    // Under NE the box stays visible and ticked with a share of 1, and `manualLivre` decides
    // whether it can be changed. NS and CT hide, lock and clear it, even when `manualLivre` is
    // true. Only NS shows the freight column.
    const Caso casos[] = {
        {"NE", true, true, true, false, 1},  {"NE", false, true, false, false, 1},
        {"NS", true, false, false, true, 0}, {"NS", false, false, false, true, 0},
        {"CT", true, false, false, false, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.tipo << " " << caso.manualLivre);
        Cenario c;
        data::Query nota{"Q_Nota"}, parametros{"Q_Parametros"};
        // A one-row query without a table behind it gives the function just the fields it reads.
        // Cached updates let it change the share there with nothing to write back to.
        nota.SQL().SetText(std::string("SELECT '") + caso.tipo + "' TIPO_DOCUMENTOS_RELACIONADOS, 1 RATEIO_MANUAL, 1 EH_FRETE FROM DUAL");
        nota.CachedUpdates = true;
        nota.Open();
        parametros.SQL().SetText("SELECT 1 FECHAMENTO_FRETE_FATURAMENTO FROM DUAL");
        parametros.Open();
        ui::Form* form = ui::createForm<ui::Form>(&ui::application(), "TF_Tipo");
        auto* manual = ui::make<ui::CheckBox>(form, "checkRateioManual", form);
        // Starts ticked, like the share of 1 in the query, so that a clearing shows in both and a
        // kept value is told apart from it.
        manual->SetChecked(true);
        auto* grade = ui::make<ui::DBGrid>(form, "grdDocumentos", form);
        grade->Columns = {{"Valor Frete", "VALOR_FRETE"}, {"Rateio", "VALOR_RATEIO"}};
        invoices::AplicaTipoDocumentosRelacionados(nota, manual, caso.manualLivre, grade, parametros);
        EXPECT_EQ(manual->Visible(), caso.manualVisivel);
        EXPECT_EQ(manual->Enabled(), caso.manualHabilitado);
        EXPECT_EQ(manual->Checked(), caso.rateio == 1);
        EXPECT_DOUBLE_EQ(nota.FieldByName("RATEIO_MANUAL").AsFloat(), caso.rateio);
        // The freight mark and the company's parameter are 1 in all the cases, so the kind of
        // document alone decides here.
        EXPECT_EQ(grade->Columns[0].Visible, caso.freteVisivel);
        // Frees the form made for this case, so the next one does not meet another with the same
        // name.
        form->Free();
    }
}
