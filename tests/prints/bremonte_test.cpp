// The Bremonte form: the set-up right after Abrir, continued pages of 14 items, the observation's
// lines moved down by the page estimate, the carrier of the list row, and no page past its item box.
#include <gtest/gtest.h>

#include "platform/data/Errors.h"
#include "prints/LayoutsNumeracao.h"
#include "platform/ui/Actions.h"
#include "tests/prints/CenarioNumeracao.h"
#include "tests/prints/ListaDoModulo.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_bremonte;

// The counter starts at 41, so the first print of the note takes 42.
double NotaBremonte(Cenario& c, Nota n) {
    const double chave = NotaCompleta(c, n);
    PreparaNumeracao(c, chave, 41);
    return chave;
}

TEST(PrintsBremonte, TwentyItemsOnTwoPagesAndTheNoteNumbered) {
    Cenario c;
    Nota n;
    n.itens = itens(20);
    n.observacoes = "GADO PARA ABATE.\r\nGTA 123456";
    const double chave = NotaBremonte(c, n);
    imprime_nota_entrada_bremonte(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.setups, 1);
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.columns, 166);
    EXPECT_EQ(job.lines, 66);
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(c.celula(21 + i, 7, 7), (i < 10 ? "ITEM 0" : "ITEM ") + std::to_string(i));
    EXPECT_EQ(c.celula(36, 28, 40), "A TRANSPORTAR....    140,00");
    EXPECT_EQ(c.celula(42, 8, 6), "******");
    EXPECT_EQ(c.celula(2, 75, 2, 2), "XX");
    EXPECT_EQ(c.celula(10, 2, 30, 2), "AGROPECUARIA SAO JOSE LTDA");
    EXPECT_EQ(c.celula(23, 1, 40, 2), "DE TRANSPORTE .....  140,00");
    for (int i = 15; i <= 20; ++i) EXPECT_EQ(c.celula(9 + i, 7, 7, 2), "ITEM " + std::to_string(i));
    // Observations from line 27 + the estimate of 2 pages.
    EXPECT_EQ(c.celula(29, 20, 20, 2), "GADO PARA ABATE.");
    EXPECT_EQ(c.celula(30, 20, 20, 2), "GTA 123456");
    EXPECT_EQ(c.celula(44, 80, 16, 2), "       48.750,00");
    EXPECT_EQ(c.celula(47, 4, 30, 2), "TRANSPORTES RAPIDO OESTE LTDA");
    EXPECT_EQ(c.celula(49, 75, 9, 2), "132223334");
    EXPECT_EQ(NumeroDaNota(c, chave), 42) << "numbered, not printed";
    EXPECT_EQ(c.usoInterno(chave), "I");
    for (int pagina : {1, 2}) EXPECT_EQ(c.pagina(pagina)[2].find("42"), std::string::npos);
}

TEST(PrintsBremonte, ACancelledSetUpPrintsNumbersAndClosesNothing) {
    Cenario c;
    const double chave = NotaBremonte(c, Nota{});
    // A hook that returns false stands for the clerk cancelling the set-up. The counter must still
    // read 41 afterwards, so no number is lost to a print that did not happen.
    c.impressora.setupHook = [](print::TRDprint&) { return false; };
    EXPECT_THROW(imprime_nota_entrada_bremonte(nullptr, &c.impressora, chave), data::EAbort);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
    EXPECT_EQ(c.usoInterno(chave), "");
    EXPECT_EQ(Contador(c), 41);
}

TEST(PrintsBremonte, TheCarrierOfTheListRowElseTheNoteCarriesItself) {
    Cenario c;
    Nota semTransportadora;
    semTransportadora.transportadora = false;
    const double chave = NotaBremonte(c, semTransportadora);
    imprime_nota_entrada_bremonte(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(47, 4, 10), "O Mesmo");
    EXPECT_EQ(c.celula(22, 7, 10), "BOI GORDO");

    // The carrier the clerk types on the list's print options (another note's) stands in.
    Nota outra;
    outra.numero = 4568;
    NotaCompleta(c, outra);
    // While the list lives, the scenario's readers follow the list's own printer, so the cells
    // checked below come from the second print and not from the direct one above.
    ListaDoModulo lista(c, "ex_imprime_nota_entrada_bremonte");
    // The direct print has already replaced the note's 4567 with the counter's next number, so the
    // search uses the number read back from the database.
    lista.localiza(NumeroDaNota(c, chave), chave);
    lista.imprime(
        [](ui::Form& d) {
            ui::user::type(d, "DBEdit2", "2");
            // Tab leaves the carrier field before imprime presses OK on the options.
            ui::user::key(d, "Tab");
        },
        "EPSON");
    EXPECT_TRUE(c.agente.done());
    EXPECT_TRUE(lista.erros.empty()) << lista.erros.front();
    ASSERT_EQ(lista.f->RDprint.TrabalhosFechados(), 1);
    EXPECT_EQ(lista.q().FieldByName("SEQUENCIAL_TRANSPORTADORA").AsFloat(), 2);
    EXPECT_EQ(c.celula(47, 4, 30), "TRANSPORTES RAPIDO OESTE LTDA");
}

// With 210 items, 14 on the first page and 13 on each of the next 15 make 209, so the last item
// needs a seventeenth page.
TEST(PrintsBremonte, ANoteLongerThanItsEstimateNeverPrintsPastTheItemBox) {
    Cenario c;
    Nota n;
    n.itens = itens(210);
    const double chave = NotaBremonte(c, n);
    imprime_nota_entrada_bremonte(nullptr, &c.impressora, chave);
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 17u) << "14 on the first page, 13 on each of the next";
    for (std::size_t p = 1; p <= job.pages.size(); ++p) {
        const auto linhas = c.pagina(static_cast<int>(p));
        for (std::size_t l = 36; l < linhas.size(); ++l)
            EXPECT_EQ(linhas[l].find("ITEM "), std::string::npos) << "page " << p << " line " << l + 1;
    }
    // Names compare as text, so "ITEM 100" and "ITEM 210" come before "ITEM 99", which is
    // therefore alone on the last page, on its first item line.
    EXPECT_EQ(c.celula(24, 7, 7, 17), "ITEM 99") << "the last by name";
}

}  // namespace
}  // namespace prints_teste
