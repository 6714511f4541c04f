// The continuous forms: pages closed with the carry-out line and fillers and opened with the carry-in
// line, the last item sharing its page with the observations, the company check with its guard, and the
// set-up and close of a job that fails.
#include <gtest/gtest.h>

#include "platform/data/Errors.h"
#include "prints/LayoutsQuelmar.h"
#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_quelmar_continuo;
using prints::imprime_nota_entrada_quelmar_sarnel;
using prints::imprime_nota_entrada_quelmar_vessim;

// The zero padding keeps names at seven characters up to item 99, the width the cells are read
// with: 7 gives "ITEM 07".
std::string nomeItem(int i) {
    char nome[16];
    std::snprintf(nome, sizeof nome, "ITEM %02d", i);
    return nome;
}

TEST(PrintsContinuo, ThirtyItemsOverTwoPages) {
    Cenario c;
    Nota n;
    n.itens = itens(30);
    n.observacoes.clear();
    const double chave = c.nota(n);
    imprime_nota_entrada_quelmar_continuo(nullptr, &c.impressora, chave);
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.columns, 160);
    EXPECT_EQ(job.lines, 88);
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(c.celula(27 + i, 14, 7), nomeItem(i)) << i;
    EXPECT_EQ(c.pagina(1)[52].substr(9), "A TRANSPORTAR....           250,00");
    // The totals are known to be complete on the last page alone, so the boxes of an earlier page
    // are filled with asterisks.
    for (int col : {17, 50, 85, 115, 145}) {
        EXPECT_EQ(c.celula(57, col, 8), "********") << col;
        EXPECT_EQ(c.celula(59, col, 8), "********") << col;
    }
    EXPECT_EQ(c.celula(63, 99, 2), "*");
    EXPECT_EQ(c.celula(65, 126, 3), "**");
    EXPECT_EQ(c.celula(67, 151, 8), "********");
    EXPECT_EQ(c.celula(4, 147, 6, 1), "004567");
    EXPECT_EQ(c.celula(84, 147, 6, 1), "004567");

    EXPECT_EQ(c.pagina(2)[27].substr(9), "DE TRANSPORTE....           250,00");
    for (int i = 26; i <= 30; ++i) EXPECT_EQ(c.celula(i + 3, 14, 7, 2), nomeItem(i)) << i;
    EXPECT_EQ(c.celula(4, 147, 6, 2), "004567") << "the header on every page";
    EXPECT_EQ(c.celula(57, 145, 10, 2), " 48.750,00") << "totals on the last page";
    EXPECT_EQ(c.celula(63, 3, 11, 2), "TRANSPORTES");
    EXPECT_TRUE(job.problems.empty()) << job.problems.front().Describe();
    EXPECT_EQ(c.usoInterno(chave), "I");
    // One set-up for the whole job, not one per page.
    EXPECT_EQ(c.setups, 1);
}

TEST(PrintsContinuo, TheLastItemSharesItsPageWithTheObservations) {
    Cenario c;
    Nota n;
    n.itens = itens(25);
    // 131 characters: the observations wrap after 130, so the B stands alone on the next line.
    n.observacoes = std::string(130, 'A') + "B";
    imprime_nota_entrada_quelmar_continuo(nullptr, &c.impressora, c.nota(n));
    ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 2u);
    EXPECT_EQ(c.celula(51, 14, 7, 1), nomeItem(24));
    EXPECT_EQ(c.celula(52, 10, 13, 1), "A TRANSPORTAR");
    EXPECT_EQ(c.celula(28, 10, 13, 2), "DE TRANSPORTE");
    EXPECT_EQ(c.celula(29, 14, 7, 2), nomeItem(25));
    EXPECT_EQ(c.celula(30, 11, 3, 2), "AAA");
    EXPECT_EQ(c.celula(31, 11, 2, 2), "B");

    // Without the observations the 25 items fill one page.
    Cenario d;
    Nota m = n;
    m.observacoes.clear();
    imprime_nota_entrada_quelmar_continuo(nullptr, &d.impressora, d.nota(m));
    EXPECT_EQ(d.impressora.UltimoTrabalho().pages.size(), 1u);
}

TEST(PrintsContinuo, VessimPagesAndItsLastPageNumber) {
    Cenario c;
    Nota n;
    n.itens = itens(30);
    n.observacoes.clear();
    imprime_nota_entrada_quelmar_vessim(nullptr, &c.impressora, c.nota(n));
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_FALSE(job.printManager);
    EXPECT_EQ(job.columns, 165);
    EXPECT_EQ(c.celula(26, 14, 7, 1), nomeItem(1));
    EXPECT_EQ(c.celula(50, 14, 7, 1), nomeItem(25));
    EXPECT_EQ(c.celula(51, 10, 13, 1), "A TRANSPORTAR");
    EXPECT_EQ(c.celula(26, 10, 13, 2), "DE TRANSPORTE");
    EXPECT_EQ(c.celula(27, 14, 7, 2), nomeItem(26));
    EXPECT_EQ(c.celula(69, 108, 6, 1), "");
    EXPECT_EQ(c.celula(69, 108, 6, 2), "004567");
    EXPECT_EQ(c.celula(58, 99, 1, 1), "*");
    EXPECT_EQ(c.celula(60, 126, 2, 1), "**");
}

TEST(PrintsContinuo, SarnelHoldsTwentyFourItemsAPage) {
    for (int quantos : {24, 25}) {
        SCOPED_TRACE(quantos);
        Cenario c;
        Nota n;
        n.itens = itens(quantos);
        n.observacoes.clear();
        imprime_nota_entrada_quelmar_sarnel(nullptr, &c.impressora, c.nota(n));
        const auto& job = c.impressora.UltimoTrabalho();
        ASSERT_EQ(job.pages.size(), quantos == 24 ? 1u : 2u);
        EXPECT_EQ(c.celula(51, 10, 7, 1), nomeItem(24));
        if (quantos == 25) {
            EXPECT_EQ(c.celula(52, 10, 13, 1), "A TRANSPORTAR");
            EXPECT_EQ(c.celula(28, 10, 13, 2), "DE TRANSPORTE");
            EXPECT_EQ(c.celula(29, 10, 7, 2), nomeItem(25));
        }
    }
}

TEST(PrintsContinuo, PlantNotesGoToTheirFormsFromEveryContinuousLayout) {
    for (auto layout : {imprime_nota_entrada_quelmar_continuo, imprime_nota_entrada_quelmar_sarnel,
                        imprime_nota_entrada_quelmar_vessim}) {
        Cenario c;
        Nota n;
        n.empresa = 4;
        const double chave = c.nota(n);
        // For company 4 the layout prints the plant's own form and then throws EAbort, which tells
        // the caller that the note has been dealt with. The single job of 150 x 96 shows that the
        // continuous form was not printed as well.
        EXPECT_THROW(layout(nullptr, &c.impressora, chave), data::EAbort);
        EXPECT_EQ(c.impressora.TrabalhosFechados(), 1) << "the Palvit job only";
        EXPECT_EQ(c.impressora.UltimoTrabalho().columns, 150);
        EXPECT_EQ(c.impressora.UltimoTrabalho().lines, 96);
        EXPECT_EQ(c.usoInterno(chave), "I");
    }
}

TEST(PrintsContinuo, AFailingCompanyCheckWarnsAndGoesOnWithTheLayoutsOwnForm) {
    Cenario c;
    Nota n;
    // A plant company, so the check would hand the note over if it could read the table. Its
    // failure has to count as "not a plant" after the warning.
    n.empresa = 4;
    const double chave = c.nota(n);
    // Without the note table the check fails, and so does the note query after it: its error reaches
    // the caller before any job is opened.
    c.s().execute("DROP TABLE \"KORVA_MAT.NOTA_ENTRADA\"");
    c.agente.expectMessage(ui::mtWarning, "Nota Fiscal não encontrada para impressão.", {ui::mrOk}, ui::mrOk,
                           ".:: Advertência ::.");
    // Handlers are tried in order, so EAbort is caught ahead of the general one; otherwise a wrong
    // handover could pass for the expected query error.
    try {
        imprime_nota_entrada_quelmar_continuo(nullptr, &c.impressora, chave);
        ADD_FAILURE() << "the note query's error was swallowed";
    } catch (const data::EAbort&) {
        ADD_FAILURE() << "handed over as a plant note";
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(c.agente.done()) << (c.agente.pending().empty() ? "" : c.agente.pending().front());
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
    EXPECT_FALSE(c.impressora.Aberto());
    // The set-up belongs to an opened job, and here the error comes before any opening.
    EXPECT_EQ(c.setups, 0);
}

TEST(PrintsContinuo, AJobFailingAfterItsOpeningStillRunsSetUpAndClose) {
    Cenario c;
    Nota n;
    n.itens = itens(3);
    const double chave = c.nota(n);
    // The note itself can still be read, so the job opens and the failure comes from the missing
    // material table while it is under way.
    c.s().execute("DROP TABLE \"KORVA_MAT.MATERIAL\"");
    EXPECT_ANY_THROW(imprime_nota_entrada_quelmar_continuo(nullptr, &c.impressora, chave));
    EXPECT_EQ(c.setups, 1);
    // Set-up and close both ran although the exception went on to the caller, so the printer is
    // free for another job.
    EXPECT_EQ(c.impressora.Tag, 1);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_FALSE(c.impressora.Aberto());
    // The note is not marked "I" as a printed one is, so the failed attempt does not count as a
    // print.
    EXPECT_EQ(c.usoInterno(chave), "");
}

}  // namespace
}  // namespace prints_teste
