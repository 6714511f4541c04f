// The group's single-page form: the golden page, the line limit, words and instalments, formats on the
// page, the set-up flag, the printed mark with the caller's transaction, and the plant hand-over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/data/Errors.h"
#include "prints/LayoutsQuelmar.h"
#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_quelmar;

// A file that cannot be opened gives an empty text, so a missing fixture shows up as a failed
// comparison with the page.
std::string Fixture(const std::string& nome) {
    std::ifstream f(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/prints/" + nome);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each line gets a line feed, the last one too, so the fixture file has to end with one as well.
std::string Texto(const std::vector<std::string>& linhas) {
    std::string t;
    for (const std::string& l : linhas) t += l + "\n";
    return t;
}

// Finds the run that starts exactly at this line and column; a position in the middle of a run
// does not match. The failure recorded at the end does not stop the test, so a normal font is
// returned to let it go on.
print::Fonte FonteEm(const print::TRDprint& p, int linha, int coluna) {
    for (const print::TextRun& r : p.UltimoTrabalho().pages.at(0).Runs())
        if (r.row == linha && r.column == coluna) return r.attrs;
    ADD_FAILURE() << "nothing at " << linha << "/" << coluna;
    return print::Fonte::normal;
}

TEST(PrintsQuelmar, TheFixtureNotePrintsTheGoldenPage) {
    Cenario c;
    Nota n;
    n.observacoes = "GADO PARA ABATE.\r\n  GTA 123456 SERIE A.";
    const double chave = c.nota(n);
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, chave);
    const auto& job = c.impressora.UltimoTrabalho();
    // Must stop the test when it fails, because the checks below read the first page.
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(job.columns, 160);
    EXPECT_EQ(job.lines, 86);
    EXPECT_EQ(job.linesPerInch, 8);
    EXPECT_EQ(job.defaultCpi, 20);
    EXPECT_TRUE(job.problems.empty()) << job.problems.front().Describe();
    EXPECT_EQ(c.celula(4, 117, 6), "004567");
    // Fonts are checked apart from the golden text, since the compared lines hold characters only.
    EXPECT_EQ(FonteEm(c.impressora, 4, 117), print::Fonte::expandido);
    EXPECT_EQ(c.celula(6, 116, 2), "XX");
    EXPECT_EQ(c.celula(63, 100, 7), "QAB1C23");
    EXPECT_EQ(FonteEm(c.impressora, 63, 100), print::Fonte::comp12);
    EXPECT_EQ(Texto(c.pagina()), Fixture("quelmar.txt"));
    EXPECT_EQ(c.usoInterno(chave), "I");
}

TEST(PrintsQuelmar, WithoutCarrierOrPlateTheNoteCarriesItself) {
    Cenario c;
    Nota n;
    // Without a carrier the form prints O Mesmo and the code 2, and with no plate on the note
    // either, DVS takes the plate's place.
    n.transportadora = false;
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, c.nota(n));
    EXPECT_EQ(c.celula(63, 2, 8), "O Mesmo");
    EXPECT_EQ(c.celula(63, 95, 1), "2");
    EXPECT_EQ(c.celula(63, 100, 3), "DVS");
    EXPECT_EQ(FonteEm(c.impressora, 63, 100), print::Fonte::comp12);
    EXPECT_EQ(c.celula(63, 126, 4), "..-") << "an empty carrier number keeps its punctuation";

    // The same note with a plate of its own: that plate now takes the place of DVS, still without
    // a carrier.
    Nota placa = n;
    placa.placaNota = "ABC1D23";
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, c.nota(placa));
    EXPECT_EQ(c.celula(63, 100, 7), "ABC1D23") << "the note's own plate";
}

TEST(PrintsQuelmar, TwentyLinesPrintTwentyOneAreRefused) {
    Cenario c;
    Nota vinte;
    vinte.itens = itens(19);
    vinte.observacoes = "UMA LINHA";
    const double cabe = c.nota(vinte);
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, cabe);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(33, 11, 7), "ITEM 01");
    EXPECT_EQ(c.celula(51, 11, 7), "ITEM 19");
    EXPECT_EQ(c.celula(52, 11, 9), "UMA LINHA");
    EXPECT_EQ(c.usoInterno(cabe), "I");

    Nota vinteUma = vinte;
    // The observations break after 80 characters, so the B makes a second piece and the note needs
    // 19 + 2 = 21 lines.
    vinteUma.observacoes = std::string(80, 'A') + "B";  // two pieces
    const double excede = c.nota(vinteUma);
    c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
    // The refusal comes as an exception after the message is answered. The caller sees the abort,
    // the job is never closed and the note keeps no mark.
    EXPECT_THROW(imprime_nota_entrada_quelmar(nullptr, &c.impressora, excede), data::EAbort);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1) << "nothing printed";
    EXPECT_EQ(c.usoInterno(excede), "");
    EXPECT_EQ(c.setups, 1);

    // The job left open is dropped by the next one on the same component.
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, cabe);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 2);
    EXPECT_EQ(c.impressora.UltimoTrabalho().pages.size(), 1u);
    EXPECT_EQ(c.celula(52, 11, 9), "UMA LINHA");
    EXPECT_EQ(c.celula(53, 11, 1), "");
}

TEST(PrintsQuelmar, WordsAndInstalmentsShareTheirLines) {
    struct Caso {
        double valor;
        int linhasPalavras;
        const char* inicio;
    };
    for (const Caso& caso : {Caso{777777777777.77, 3, "SETECE"}, Caso{48750, 1, "QUAREN"}}) {
        SCOPED_TRACE(caso.valor);
        Cenario c;
        Nota n;
        n.valorTotal = caso.valor;
        // A fourth instalment is added to the three the note has by default, to show that it is
        // left out.
        n.parcelas.push_back({"4567/4", 10});
        imprime_nota_entrada_quelmar(nullptr, &c.impressora, c.nota(n));
        const int ultima = 26 + caso.linhasPalavras;
        for (int l = 27; l <= 29; ++l) EXPECT_EQ(c.celula(l, 14, 1).empty(), l > ultima) << l;
        EXPECT_EQ(c.celula(27, 14, 6), caso.inicio);
        EXPECT_EQ(c.celula(ultima, 101, 6), "4567/1");
        EXPECT_EQ(c.celula(ultima + 1, 101, 6), "4567/2");
        EXPECT_EQ(c.celula(ultima + 2, 101, 6), "4567/3");
        EXPECT_EQ(c.celula(ultima, 123, 10), "08/01/2026");
        // The amount is the same for both totals, so it comes from the stored instalment and not
        // from dividing the total printed in words.
        EXPECT_EQ(c.celula(ultima, 145, 10), " 16.250,00");
        for (int l = 27; l <= 32; ++l) EXPECT_NE(c.celula(l, 101, 6), "4567/4") << "a fourth never prints";
    }
}

TEST(PrintsQuelmar, WordsWithoutAccentsInCapitals) {
    Cenario c;
    Nota n;
    // The amount is chosen for its words, which hold both ê and õ; they must come out as plain E
    // and O.
    n.valorTotal = 3000000.03;  // "três milhões de reais e três centavos"
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, c.nota(n));
    EXPECT_EQ(c.celula(27, 14, 60), "TRES MILHOES DE REAIS E TRES CENTAVOS");
}

TEST(PrintsQuelmar, TaxNumbersQuantitiesAndNegativeTotals) {
    struct Caso {
        const char* cnpj;
        const char* impresso;
    };
    // Numbers stored with punctuation print the same as they came in, without doubled dots, and
    // twelve bare digits still go into the CNPJ slots with the last two left empty.
    for (const Caso& caso : {Caso{"23.456.789/0001-55", "23.456.789/0001-55"}, Caso{"123.456.789-01", "123.456.789-01"},
                             Caso{"123456789012", "12.345.678/9012-"}}) {
        SCOPED_TRACE(caso.cnpj);
        Cenario c;
        Nota n;
        n.cnpjFornecedor = caso.cnpj;
        // Item A has zeros and a negative total, and all four of its number columns stay blank, so
        // a total below zero prints nothing rather than a minus sign. Item B is the ordinary case:
        // 2.5 at 1234.5 makes 3086.25, with a rate of 12.
        n.itens = {Item{"ITEM A", 0, 0, -5, 0}, Item{"ITEM B", 2.5, 1234.5, 3086.25, 12}};
        imprime_nota_entrada_quelmar(nullptr, &c.impressora, c.nota(n));
        EXPECT_EQ(c.celula(16, 96, 20), caso.impresso);
        // Item A: code, description and unit, nothing else.
        EXPECT_EQ(c.celula(33, 11, 6), "ITEM A");
        EXPECT_EQ(c.celula(33, 84, 2), "CB");
        EXPECT_EQ(c.celula(33, 97, 60), "") << "no quantity, unit value, total or rate";
        EXPECT_EQ(c.celula(34, 97, 6), "002,5");
        EXPECT_EQ(c.celula(34, 113, 10), "  1.234,50");
        EXPECT_EQ(c.celula(34, 135, 10), "  3.086,25");
        EXPECT_EQ(c.celula(34, 149, 4), "12,0");
    }
}

TEST(PrintsQuelmar, TheSetUpShowsOnTheComponentsFirstJobOnly) {
    Cenario c;
    const double chave = c.nota(Nota{});
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.setups, 1);
    // The first job leaves Tag at 1 on the component, and the second job then shows no set-up
    // dialog.
    EXPECT_EQ(c.impressora.Tag, 1);
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.setups, 1);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 2);
}

TEST(PrintsQuelmar, TheMarkCommitsWhatTheCallersTransactionHolds) {
    Cenario c;
    const double chave = c.nota(Nota{});
    // The scenario may still have a transaction open from writing the note. Ending it first makes
    // the one started next belong to this test alone.
    if (c.s().inTransaction()) c.s().commit();
    c.s().startTransaction();
    // This change is still uncommitted when the layout is called, so it stands for work the caller
    // has not finished. Marking the note as printed makes it permanent, and the caller can no
    // longer roll it back.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET OBSERVACOES = 'ALTERADA' WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                  {{"S", chave}});
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, chave);
    EXPECT_FALSE(c.s().inTransaction()) << "the block's COMMIT ended the caller's transaction";
    EXPECT_EQ(c.usoInterno(chave), "I");
    EXPECT_EQ(c.s().scalar("SELECT OBSERVACOES FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                           {{"S", chave}}).asString(),
              "ALTERADA");
}

TEST(PrintsQuelmar, AKeyWithoutANotePrintsAndMarksNothing) {
    Cenario c;
    c.nota(Nota{});
    imprime_nota_entrada_quelmar(nullptr, &c.impressora, 999);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
    // The layout gives up before it opens a job, so not even the set-up dialog appears.
    EXPECT_EQ(c.setups, 0);
    // Counts marks over the whole table, so it also covers the note that does exist.
    EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE USO_INTERNO IS NOT NULL").asInt(), 0);
}

TEST(PrintsQuelmar, PlantNotesComeOutOnTheirPlantsForm) {
    struct Caso {
        int empresa;
        int numeroLinha, numeroColuna;
    };
    for (const Caso& caso : {Caso{4, 3, 120}, Caso{5, 2, 120}}) {
        SCOPED_TRACE(caso.empresa);
        Cenario c;
        Nota n;
        n.empresa = caso.empresa;
        const double chave = c.nota(n);
        // The abort ends the group's layout after the plant form has printed, so the note does not
        // come out a second time on the group's form. Unlike the abort at the line limit, it
        // leaves one closed job and a marked note.
        EXPECT_THROW(imprime_nota_entrada_quelmar(nullptr, &c.impressora, chave), data::EAbort);
        EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
        // The plant forms are 150 columns by 96 lines, against 160 by 86 for the group's form, so
        // the size shows which layout set up the job.
        EXPECT_EQ(c.impressora.UltimoTrabalho().columns, 150);
        EXPECT_EQ(c.impressora.UltimoTrabalho().lines, 96);
        EXPECT_EQ(c.celula(caso.numeroLinha, caso.numeroColuna, 6), "004567");
        EXPECT_EQ(c.usoInterno(chave), "I");
    }
}

}  // namespace
}  // namespace prints_teste
