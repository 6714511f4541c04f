// The Dunavel forms: continued pages of 19 items with the carry lines, the number in the corner and
// the stub of every page, the rural property chosen for the print, and the later version's IPI cells.
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "prints/LayoutsNumeracao.h"
#include "platform/ui/Actions.h"
#include "tests/prints/CenarioNumeracao.h"
#include "tests/prints/ListaDoModulo.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_dunavel;
using prints::ImprimeNotaEntradaDunavelNovo;

// Stores a note holding the given items and seeds its numbering with 41. The tests then expect 42
// on paper, so a print takes the number after the seed. The returned key is what the layouts are
// called with.
double NotaNumerada(Cenario& c, const std::vector<Item>& lista) {
    Nota n;
    n.itens = lista;
    const double chave = NotaCompleta(c, n);
    PreparaNumeracao(c, chave, 41);
    return chave;
}

TEST(PrintsDunavel, TwentyOneItemsCarryOverToASecondPage) {
    Cenario c;
    const double chave = NotaNumerada(c, itens(21));
    imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.columns, 80);
    EXPECT_EQ(job.lines, 68);
    // Page 1 has its first item on row 19 and item 19 on row 37 (18 + 19). The name is padded by
    // hand, so item 9 is "ITEM 09" and item 10 is "ITEM 10".
    for (int i = 1; i <= 19; ++i) EXPECT_EQ(c.celula(18 + i, 33, 7), (i < 10 ? "ITEM 0" : "ITEM ") + std::to_string(i));
    // The sum carried is that of the items already printed: 19 items of 10,00 give 190,00. It
    // stands on row 38, right below item 19.
    EXPECT_EQ(c.celula(38, 32, 40), "A TRANSPORTAR....    190,00");
    // Cells come back without their trailing blanks, so the gap after the words is checked on the
    // raw row. Index 37 is row 38 and offset 31 is column 32; 17 characters of text plus four
    // blanks make the 21 compared.
    EXPECT_EQ(c.pagina(1)[37].substr(31, 21), "A TRANSPORTAR....    ") << "four trailing blanks";
    // A page that continues shows asterisks in a box of row 41, and the amount at column 105 of
    // that row waits for the last page.
    EXPECT_EQ(c.celula(41, 24, 6), "******");
    EXPECT_EQ(c.celula(50, 64, 8), "DIVERSAS");
    EXPECT_EQ(c.celula(53, 78, 24), "CODIGO DO POSTO FISCAL:");
    EXPECT_EQ(c.celula(64, 124, 6), "42");
    EXPECT_EQ(c.celula(41, 105, 9), "") << "no totals on a page that continues";

    // The second page repeats the number both here and in its stub on row 64. Both pages must show
    // 42, so turning the page takes no further number.
    EXPECT_EQ(c.celula(3, 130, 6, 2), "42");
    EXPECT_EQ(c.celula(11, 24, 40, 2), "601- AGROPECUARIA SAO JOSE LTDA");
    EXPECT_EQ(c.celula(19, 32, 40, 2), "DE TRANSPORTE .....  190,00");
    EXPECT_EQ(c.pagina(2)[18].substr(31, 21), "DE TRANSPORTE .....  ") << "two trailing blanks";
    // The carry-in occupies row 19, which pushes the first item of this page down to row 20.
    EXPECT_EQ(c.celula(20, 33, 7, 2), "ITEM 20");
    EXPECT_EQ(c.celula(21, 33, 7, 2), "ITEM 21");
    EXPECT_EQ(c.celula(41, 105, 21, 2), "            48.750,00");
    EXPECT_EQ(c.celula(46, 24, 30, 2), "TRANSPORTES RAPIDO OESTE LTDA");
    EXPECT_EQ(c.celula(64, 124, 6, 2), "42");
    // Item cells, texts past the grid's 80 columns kept.
    EXPECT_EQ(c.celula(19, 24, 7), "   1001");
    EXPECT_EQ(c.celula(19, 95, 10), "     1,000");
    EXPECT_EQ(c.celula(19, 107, 10), "     10,00");
    EXPECT_EQ(c.celula(19, 122, 11), "      10,00");
    EXPECT_EQ(c.celula(19, 133, 5), "  12%");
}

TEST(PrintsDunavel, PageEstimateAndTheZeroCarry) {
    {
        // 37 items: the last fills page 2, page 3 holds header and foot only.
        Cenario c;
        // Page 1 takes 19 items. Page 2 loses row 19 to the carry-in and takes 18 on rows 20 to
        // 37, and 19 + 18 = 37 leaves nothing for page 3.
        const double chave = NotaNumerada(c, itens(37));
        imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
        const auto& job = c.impressora.UltimoTrabalho();
        ASSERT_EQ(job.pages.size(), 3u);
        EXPECT_EQ(c.celula(37, 33, 7, 2), "ITEM 37");
        EXPECT_EQ(c.celula(38, 32, 17, 2), "A TRANSPORTAR....");
        // The 40 columns read from column 24 also span column 32, so this loop proves that page 3
        // has no carry-in line either.
        for (int l = 16; l <= 35; ++l) EXPECT_EQ(c.celula(l, 24, 40, 3), "") << l;
        EXPECT_EQ(c.celula(36, 33, 20, 3), "GADO PARA ABATE.");
        EXPECT_EQ(c.celula(3, 130, 6, 3), "42");
        EXPECT_EQ(c.celula(41, 105, 21, 3), "            48.750,00");
    }
    {
        // 20 items: an estimate of one page never breaks.
        Cenario c;
        // With no break, item 20 lands on row 38 (18 + 20), the row that holds the carry-out line
        // when a page continues. At 21 items the form breaks after item 19 instead.
        const double chave = NotaNumerada(c, itens(20));
        imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
        ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 1u);
        EXPECT_EQ(c.celula(38, 33, 7), "ITEM 20");
    }
    {
        // The first 19 total 0: no carry-in above item 20, the carry-in follows once there is a total.
        Cenario c;
        std::vector<Item> lista = itens(21);
        // Only the totals of items 1 to 19 are cleared; items 20 and 21 keep 10,00 each, so the
        // running sum first leaves zero on page 2.
        for (int i = 0; i < 19; ++i) lista[i].total = 0;
        const double chave = NotaNumerada(c, lista);
        imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
        ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 2u);
        // The carry-out line prints even for a sum of zero, unlike the carry-in, which is left out
        // until there is an amount.
        EXPECT_EQ(c.celula(38, 32, 40), "A TRANSPORTAR....    0,00");
        EXPECT_EQ(c.celula(19, 33, 7, 2), "ITEM 20");
        // The late carry-in shows 10,00, the total of item 20 alone, and takes row 20 between the
        // two items. Item 21 therefore still ends up on row 21.
        EXPECT_EQ(c.celula(20, 32, 40, 2), "DE TRANSPORTE .....  10,00");
        EXPECT_EQ(c.celula(21, 33, 7, 2), "ITEM 21");
    }
}

TEST(PrintsDunavel, TheRuralPropertyOfThePrintReplacesTheCustomersAddress) {
    Cenario c;
    const double chave = NotaNumerada(c, itens(21));
    // The row states no neighbourhood, no city and no state registration. The blank cells and the
    // fallback to the producer's registration checked below depend on those gaps.
    database::Fixture(c.s()).row("KORVA_COOP.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 5},
                                                                  {"ENDERECO", "ESTRADA DO SOL KM 4"},
                                                                  {"CEP", "12345678"},
                                                                  {"UF", "MT"},
                                                                  {"INSCRICAO_PRODUTOR", "PR-998877"},
                                                                  {"CNPJ", "11222333000144"}});
    // The company bills by method A: the clerk types the property on the list's print options.
    ListaDoModulo lista(c, "ex_imprime_nota_entrada_dunavel");
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_A'");
    lista.localiza(NumeroDaNota(c, chave), chave);
    // The callback fills in the print options before the print goes on. Tab moves the focus off
    // the edit, as a clerk would after typing the property.
    lista.imprime([](ui::Form& d) {
        ui::user::type(d, "Edit_Propriedade", "5");
        ui::user::key(d, "Tab");
    });
    EXPECT_TRUE(c.agente.done());
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(lista.erros.empty()) << lista.erros.front();
    // The print goes through the list form, so the job is counted on that form's own RDprint and
    // not on the scenario's printer.
    ASSERT_EQ(lista.f->RDprint.UltimoTrabalho().pages.size(), 2u);
    for (int pagina : {1, 2}) {
        SCOPED_TRACE(pagina);
        EXPECT_EQ(c.celula(11, 101, 20, pagina), "11222333000144");
        EXPECT_EQ(c.celula(13, 24, 30, pagina), "ESTRADA DO SOL KM 4");
        EXPECT_EQ(c.celula(13, 81, 20, pagina), "") << "no neighbourhood";
        EXPECT_EQ(c.celula(15, 24, 20, pagina), "") << "no city";
        EXPECT_EQ(c.celula(15, 92, 2, pagina), "MT");
        EXPECT_EQ(c.celula(15, 102, 12, pagina), "PR-998877") << "the producer's registration without a state one";
    }
    // The pages differ in this cell: page 1 shows the eight digits as stored, while page 2 puts a
    // hyphen after the fifth. That is why the check stands outside the loop over both pages.
    EXPECT_EQ(c.celula(13, 109, 10, 1), "12345678");
    EXPECT_EQ(c.celula(13, 109, 10, 2), "12345-678");
    // The property typed for the print is also written to the note, so it outlasts the print
    // options.
    EXPECT_EQ(c.s().scalar("SELECT ID_PROPRIEDADE_RURAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                           {{"S", chave}}).asInt(),
              5);
    EXPECT_EQ(NumeroDaNota(c, chave), 42);
}

TEST(PrintsDunavel, NullRatesPrintThePercentSignAloneAndTheLaterVersionAddsIpi) {
    Cenario c;
    const double chave = NotaNumerada(c, itens(2));
    // Material 1001 loses both rates but keeps an IPI value, while 1002 keeps its ICMS of 12 and
    // gets an IPI rate of 5. One print thus shows the null and the filled case on neighbouring
    // rows.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET ICMS = NULL, IPI = NULL, VALOR_IPI = 1234.5 WHERE CODIGO_MATERIAL = 1001");
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET IPI = 5 WHERE CODIGO_MATERIAL = 1002");
    imprime_nota_entrada_dunavel(nullptr, &c.impressora, chave);
    // The rate cell is five wide and ends in the sign: 12 gives two blanks, "12" and "%", and null
    // gives four blanks and "%".
    EXPECT_EQ(c.celula(19, 133, 5), "    %");
    EXPECT_EQ(c.celula(20, 133, 5), "  12%");
    EXPECT_EQ(c.celula(19, 89, 1), "");
    // The same note is printed again on the later form, so from here the cells are those of the
    // second job.
    ImprimeNotaEntradaDunavelNovo(nullptr, &c.impressora, chave);
    // The ICMS rate has moved from column 133 to 123 and shrunk from five columns to three, so a
    // null leaves two blanks before the sign.
    EXPECT_EQ(c.celula(19, 123, 3), "  %");
    // The rate's last column is the value's first: the value's leading blank covers the sign.
    EXPECT_EQ(c.celula(19, 127, 2), "");
    // The value is right-aligned in nine columns: 1234.5 becomes the eight characters "1.234,50"
    // after one blank.
    EXPECT_EQ(c.celula(19, 129, 9), " 1.234,50");
    EXPECT_EQ(c.celula(20, 123, 3), "12%");
    EXPECT_EQ(c.celula(20, 127, 2), " 5");
    EXPECT_EQ(c.celula(20, 111, 11), "      10,00");
    // The first print already gave the note its number. A second one that drew a new number would
    // show 43 here.
    EXPECT_EQ(c.celula(3, 130, 6), "42") << "the reprint keeps the number";
}

}  // namespace
}  // namespace prints_teste
