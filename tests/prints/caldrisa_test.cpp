// The single-page forms of the Caldrisa group: golden pages, line limits, instalments, the NortavalCP
// next number, the Tiravel sales parameters and set-up, the Pradomar list row, and Vellun's hand-over of
// company 3 to the Telvar form.
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/Errors.h"
#include "prints/LayoutsClientes.h"
#include "tests/prints/CenarioClientes.h"

namespace prints_teste {
namespace {

using prints::ImpressaoNotaEntradaCaldrisa;
using prints::imprime_nota_entrada_nortavalCP;
using prints::imprime_nota_entrada_pradomar;
using prints::imprime_nota_entrada_tiravel;
using prints::ImprimeNotaEntradaVellun;
using Layout = void (*)(ui::Component*, print::TRDprint*, double);

// Finds the font of the text run that starts exactly at the given cell of the last job's first
// page. A cell in the middle of a run does not match. When nothing starts there the test is marked
// as failed and the normal font comes back, so the remaining checks still run.
print::Fonte FonteEm(const print::TRDprint& p, int linha, int coluna) {
    for (const print::TextRun& r : p.UltimoTrabalho().pages.at(0).Runs())
        if (r.row == linha && r.column == coluna) return r.attrs;
    ADD_FAILURE() << "nothing at " << linha << "/" << coluna;
    return print::Fonte::normal;
}

// The golden pages contain this two-line observation, so changing the text here changes what all
// five forms print against them.
Nota NotaPadrao() {
    Nota n;
    n.observacoes = "GADO PARA ABATE.\r\nGTA 123456 SERIE A.";
    return n;
}

TEST(PrintsCaldrisa, EachFormPrintsTheFixtureNoteAsItsGoldenPage) {
    struct Caso {
        const char* nome;
        Layout layout;
        int colunas, linhas;
    };
    for (const Caso& caso : {Caso{"caldrisa.txt", ImpressaoNotaEntradaCaldrisa, 160, 66},
                             Caso{"nortavalcp.txt", imprime_nota_entrada_nortavalCP, 96, 66},
                             Caso{"pradomar.txt", imprime_nota_entrada_pradomar, 83, 72},
                             Caso{"tiravel.txt", imprime_nota_entrada_tiravel, 170, 72},
                             Caso{"vellun.txt", ImprimeNotaEntradaVellun, 160, 100}}) {
        SCOPED_TRACE(caso.nome);
        // A new scenario for each form keeps the job count at one and the note unmarked before its
        // print.
        Cenario c;
        const double chave = NotaCompleta(c, NotaPadrao());
        caso.layout(nullptr, &c.impressora, chave);
        ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
        const auto& job = c.impressora.UltimoTrabalho();
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_EQ(job.columns, caso.colunas);
        EXPECT_EQ(job.lines, caso.linhas);
        EXPECT_EQ(Paginas(c), Gabarito(caso.nome, Paginas(c)));
        EXPECT_EQ(c.usoInterno(chave), "I");
    }
}

TEST(PrintsCaldrisa, PinnedCellsOfTheNumbersAndMarks) {
    Cenario c;
    const double chave = NotaCompleta(c, NotaPadrao());
    // The note is marked as printed beforehand so that NortavalCP prints its own 4567; an unmarked
    // note would get the company's next number instead. The three layouts then share one
    // component, and celula reads its last job, so each group of checks has to stay right after
    // its own print.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I' WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}});

    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(4, 144, 6), "004567");
    EXPECT_EQ(c.celula(62, 144, 6), "004567");
    EXPECT_EQ(FonteEm(c.impressora, 4, 144), print::Fonte::comp12);
    EXPECT_EQ(FonteEm(c.impressora, 62, 144), print::Fonte::comp12);
    EXPECT_EQ(c.celula(4, 124, 2), "XX");
    EXPECT_FALSE(c.impressora.UsaGerenciadorImpr) << "left off on the component";

    imprime_nota_entrada_tiravel(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(7, 150, 6), "004567");
    EXPECT_EQ(c.celula(68, 107, 6), "004567");
    EXPECT_EQ(FonteEm(c.impressora, 7, 150), print::Fonte::comp12);
    // NortavalCP has already left this flag false on the shared component, so what is shown here
    // is that Tiravel does not turn it back on.
    EXPECT_FALSE(c.impressora.UsaGerenciadorImpr) << "Tiravel keeps the component's print manager";

    ImprimeNotaEntradaVellun(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(1, 127, 6), "004567");
    EXPECT_EQ(FonteEm(c.impressora, 1, 127), print::Fonte::expandido);
    // The search covers the whole page text, so the mark may not appear at any position.
    EXPECT_EQ(Paginas(c).find("XX"), std::string::npos);
}

// Lines of items and observation each layout prints, and the first it refuses.
TEST(PrintsCaldrisa, LineLimitsRefuseWithTheNoteUnmarkedAndNothingPrinted) {
    struct Caso {
        const char* nome;
        Layout layout;
        int itens;
        std::size_t observacao;
        bool imprime;
    };
    // The cases sit on both sides of each limit. Caldrisa counts items and observation together:
    // 90 characters take two lines of up to 80, so 11 + 2 = 13 lines print and 12 + 2 = 14 are
    // refused. Vellun does the same with 20 lines, 18 + 2 against 19 + 2. NortavalCP and Tiravel
    // take 13 items even with 240 characters of observation and refuse 14 with none, so there the
    // observation does not use up item lines. Pradomar stops at 11 items.
    for (const Caso& caso : {Caso{"caldrisa 11+2", ImpressaoNotaEntradaCaldrisa, 11, 90, true},
                             Caso{"caldrisa 12+2", ImpressaoNotaEntradaCaldrisa, 12, 90, false},
                             Caso{"nortaval 13", imprime_nota_entrada_nortavalCP, 13, 240, true},
                             Caso{"nortaval 14", imprime_nota_entrada_nortavalCP, 14, 0, false},
                             Caso{"pradomar 11", imprime_nota_entrada_pradomar, 11, 0, true},
                             Caso{"pradomar 12", imprime_nota_entrada_pradomar, 12, 0, false},
                             Caso{"tiravel 13", imprime_nota_entrada_tiravel, 13, 240, true},
                             Caso{"tiravel 14", imprime_nota_entrada_tiravel, 14, 0, false},
                             Caso{"vellun 18+2", ImprimeNotaEntradaVellun, 18, 200, true},
                             Caso{"vellun 19+2", ImprimeNotaEntradaVellun, 19, 200, false}}) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        Nota n;
        n.itens = itens(caso.itens);
        n.observacoes = std::string(caso.observacao, 'A');
        const double chave = NotaCompleta(c, n);
        if (caso.imprime) {
            caso.layout(nullptr, &c.impressora, chave);
            EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
            EXPECT_EQ(c.usoInterno(chave), "I");
            // NortavalCP is exempt from the demand for a job without problems. The failure text
            // calls front(), which is fine on an empty list because gtest evaluates the streamed
            // part only when the expectation fails, and then the list has an entry.
            EXPECT_TRUE(c.impressora.UltimoTrabalho().problems.empty() || caso.layout == imprime_nota_entrada_nortavalCP)
                << c.impressora.UltimoTrabalho().problems.front().Describe();
        } else {
            // The refusal is a message followed by an abort, so the answer has to be scripted
            // before the layout runs; done() then confirms that the message was really shown.
            c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
            EXPECT_THROW(caso.layout(nullptr, &c.impressora, chave), data::EAbort);
            EXPECT_TRUE(c.agente.done());
            EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
            // An empty mark means the refused note still counts as not printed.
            EXPECT_EQ(c.usoInterno(chave), "");
        }
    }
}

TEST(PrintsCaldrisa, CaldrisaItemsAndObservationOnThirteenLines) {
    Cenario c;
    Nota n;
    n.itens = itens(11);
    n.observacoes = std::string(80, 'A') + std::string(10, 'B');
    ImpressaoNotaEntradaCaldrisa(nullptr, &c.impressora, NotaCompleta(c, n));
    EXPECT_EQ(c.celula(22, 9, 7), "ITEM 01");
    EXPECT_EQ(c.celula(32, 9, 7), "ITEM 11");
    EXPECT_EQ(c.celula(33, 9, 80), std::string(80, 'A'));
    EXPECT_EQ(c.celula(34, 9, 80), std::string(10, 'B'));
    EXPECT_EQ(c.celula(21, 96, 9), "131234567") << "the registration below the instalments";
}

// Each instalment starts 40 columns after the one before, at 1, 41 and 81. A fourth would start at
// column 121, so it moves to the start of the next line.
TEST(PrintsCaldrisa, CaldrisaInstalmentsFlowAlongTheLines) {
    Cenario c;
    Nota n;
    // "4567/01  08/01/2026  16.250,00": 30 characters each.
    n.parcelas = {{"4567/01", 16250}, {"4567/02", 16250}, {"4567/03", 16250}, {"4567/04", 16250}};
    ImpressaoNotaEntradaCaldrisa(nullptr, &c.impressora, NotaCompleta(c, n));
    EXPECT_EQ(c.celula(18, 1, 30), "4567/01  08/01/2026  16.250,00");
    EXPECT_EQ(c.celula(18, 41, 7), "4567/02");
    EXPECT_EQ(c.celula(18, 81, 7), "4567/03");
    EXPECT_EQ(c.celula(18, 121, 10), "");
    EXPECT_EQ(c.celula(19, 1, 7), "4567/04");
}

TEST(PrintsCaldrisa, NortavalNumbersANeverPrintedNoteWithTheCompanysNext) {
    Cenario c;
    // The company's rows: the highest of its species and series, a higher return and a higher row
    // without origin, which do not count, and another species whose highest is lower.
    Nota n;
    // Number 0 keeps the note itself from raising the highest number the layout looks for.
    n.numero = 0;
    const double chave = NotaCompleta(c, n, Extras{"MT", {}, 0, "M", "2"});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ESPECIE = 'NFE' WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}});
    struct Outra {
        double numero;
        const char* especie;
        const char* serie;
        const char* origem;
    };
    database::Fixture f(c.s());
    int chaveOutra = 900;
    // Just one row should count for species NFE and series 2: number 120, with origin M. The 500
    // fails on its origin, the 600 on having none, the 80 on its species and the 900 on its
    // series. If a condition were dropped from the layout's search, the printed number would show
    // which one.
    for (const Outra& o : {Outra{120, "NFE", "2", "M"}, Outra{500, "NFE", "2", "D"}, Outra{600, "NFE", "2", nullptr},
                           Outra{80, "NF", "1", "M"}, Outra{900, "NFE", "3", "M"}})
        f.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", ++chaveOutra},
                                         {"CODIGO_EMPRESA", 1},
                                         {"NOTA_ENTRADA", o.numero},
                                         {"ESPECIE", o.especie},
                                         {"SERIE", o.serie},
                                         {"ORIGEM", o.origem ? db::Value(o.origem) : db::Value()}});
    // The parameters name species NFE and series 2, so the highest number that counts is 120 and
    // the form prints 121.
    Parametros(c, 1, 1, "NFE", "2", 0);
    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(4, 144, 6), "000121");
    EXPECT_EQ(c.celula(62, 144, 6), "000121");
    EXPECT_EQ(c.usoInterno(chave), "I");
    EXPECT_EQ(c.s().scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                           {{"S", chave}}).asDouble(),
              0) << "the number is printed only";
    // The first print left the mark 'I' on the note, and a marked note prints its stored number,
    // here 0 padded to six digits.
    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(4, 144, 6), "000000") << "printed before: the note's own number";

    // Without the control, the highest of species 'NF'.
    c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 0");
    // Clearing the mark makes the layout treat the note as not yet printed, so that it looks for
    // the next number again. The highest of species NF is 80, which gives 81.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}});
    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(4, 144, 6), "000081");

    // A company without parameters.
    c.s().execute("DELETE FROM KORVA_VEN.PARAMETROS");
    // The mark set by the previous print has to go once more, or the zeros expected below would
    // merely repeat the reprint case.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}});
    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(4, 144, 6), "000000");
}

TEST(PrintsCaldrisa, NortavalPrintsTheCarriersNamePlainAndTheObservationOnItsThreeLines) {
    Cenario c;
    Nota n;
    // The text breaks at 80 and at 160 characters. What remains for the third line has blanks on
    // both sides, and finding CCC right at column 7 shows that the leading ones are cut.
    n.observacoes = std::string(80, 'A') + std::string(80, 'B') + "  CCC  ";
    const double chave = NotaCompleta(c, n);
    // The name carries a tilde, a cedilla and an acute accent, and the form must print the bare
    // letters in their place.
    c.s().execute("UPDATE KORVA_VEN.TRANSPORTADORA SET RAZAO_SOCIAL = 'TRANSPORTES SÃO JOÃO AÇAÍ'");
    imprime_nota_entrada_nortavalCP(nullptr, &c.impressora, chave);
    EXPECT_EQ(c.celula(44, 3, 30), "TRANSPORTES SAO JOAO ACAI");
    EXPECT_EQ(c.celula(33, 7, 80), std::string(80, 'A'));
    EXPECT_EQ(c.celula(34, 7, 80), std::string(80, 'B'));
    EXPECT_EQ(c.celula(35, 7, 5), "CCC");
    EXPECT_EQ(c.celula(39, 138, 10), " 48.750,00") << "the products total, not the net amount";
}

TEST(PrintsCaldrisa, TiravelMarksTheTypeOfNoteAsTheSalesParametersAsk) {
    for (int tipo : {0, 1, 2, 3}) {
        SCOPED_TRACE(tipo);
        Cenario c;
        const double chave = NotaCompleta(c, Nota{});
        // Type 0 writes no parameters at all, so the loop also covers a company without them. Like
        // type 1 it leaves the cell blank, while 2 and 3 mark it.
        if (tipo) Parametros(c, 1, 0, "NF", "1", tipo);
        imprime_nota_entrada_tiravel(nullptr, &c.impressora, chave);
        EXPECT_EQ(c.celula(8, 119, 2), tipo >= 2 ? "XX" : "");
    }
}

TEST(PrintsCaldrisa, TiravelItemsInstalmentsAndSetUp) {
    Cenario c;
    Nota n;
    // The first item is all zeros, to show that zero amounts and rates print as 0,00 and are not
    // left blank.
    n.itens = {Item{"ITEM A", 0, 0, 0, 0}, Item{"ITEM B", 2, 7.5, 15, 12}};
    n.parcelas = {};
    const double semParcelas = NotaCompleta(c, n);
    // The two unit prices are made to differ: item B has 7,50 in VALOR_UNITARIO_ITEM and now 15,00
    // in VALOR_UNITARIO, so the printed 15,00 rules out the first column.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = VALOR_UNITARIO_ITEM * 2");
    imprime_nota_entrada_tiravel(nullptr, &c.impressora, semParcelas);
    // The count adds up over the whole scenario. This first print finds Tag at 0 and sets up
    // twice; the next one finds it at 1 and adds a single set-up, which makes three.
    EXPECT_EQ(c.setups, 2) << "after Abrir, and at the end while Tag is 0";
    EXPECT_EQ(c.celula(24, 1, 60), "");
    EXPECT_EQ(c.celula(28, 18, 6), "ITEM A");
    EXPECT_EQ(c.celula(28, 110, 3), "000");
    EXPECT_EQ(c.celula(28, 148, 10), "      0,00");
    EXPECT_EQ(c.celula(28, 159, 4), "0,00");
    EXPECT_EQ(c.celula(29, 122, 10), "     15,00") << "the item's VALOR_UNITARIO";
    EXPECT_EQ(c.celula(29, 159, 5), "12,00");

    Nota duas;
    duas.parcelas = {{"4567/1", 100}, {"4567/2", 200}};
    imprime_nota_entrada_tiravel(nullptr, &c.impressora, NotaCompleta(c, duas));
    EXPECT_EQ(c.setups, 3) << "Tag is 1: the set-up after Abrir only";
    // Instalments are joined on one line with two blanks between them, each as number, due date
    // and amount, here with due dates 30 days apart.
    EXPECT_EQ(c.celula(24, 9, 80), "4567/1 - 08/01/2026 - 100,00  4567/2 - 07/02/2026 - 200,00");
}

TEST(PrintsCaldrisa, PradomarPrintsTheCustomerAndCarrierOfTheListRow) {
    Cenario c;
    Nota semTransportadora = NotaPadrao();
    semTransportadora.transportadora = false;
    semTransportadora.observacoes = "UM\r\nDOIS\r\nTRES\r\nQUATRO\r\nCINCO\r\nSEIS";
    semTransportadora.itens = itens(3);
    const double chave = NotaCompleta(c, semTransportadora);
    // The carrier of another note stands on the list row.
    Nota outra;
    // This second note is there to bring its carrier into the database; its key is not needed.
    const double comTransportadora = NotaCompleta(c, outra);
    (void)comTransportadora;
    auto* lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    data::Query& q = lista->Q_Nota_Entrada;
    // The form's own open handlers are removed because the query gets a reduced SELECT, without
    // the columns of the list's real one.
    q.BeforeOpen = nullptr;
    q.AfterOpen = nullptr;
    // The row names carrier 2 as a constant while the note itself has none, so a printed carrier
    // can come from the list row alone. The literal 101 must be the key of the scenario's first
    // note, the one being printed.
    q.SQL().SetText("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_CLIENTE, 2 SEQUENCIAL_TRANSPORTADORA"
                    "  FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 101");
    q.Open();
    imprime_nota_entrada_pradomar(lista, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_TRUE(c.impressora.OpcoesPreview.Preview) << "left on";
    EXPECT_EQ(c.celula(14, 2, 40), "AGROPECUARIA SAO JOSE LTDA");
    EXPECT_EQ(c.celula(52, 2, 40), "TRANSPORTES RAPIDO OESTE LTDA") << "the list row's carrier";
    EXPECT_EQ(c.celula(52, 50, 1), "2");
    EXPECT_EQ(c.celula(25, 8, 7), "ITEM 01");
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(c.celula(28 + k, 8, 6).empty()) << k;
    EXPECT_EQ(c.celula(28, 8, 2), "UM");
    EXPECT_EQ(c.celula(33, 8, 4), "SEIS");
    EXPECT_EQ(c.usoInterno(chave), "I");

    // A list row without a customer code prints nothing.
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL");
    // The query is closed before its text is replaced. The mark was cleared just above, so an
    // empty mark after the call proves that this print did nothing, together with a job count that
    // stays at one.
    q.Close();
    q.SQL().SetText("SELECT SEQUENCIAL_NOTA_ENTRADA, NULL CODIGO_CLIENTE, NULL SEQUENCIAL_TRANSPORTADORA"
                    "  FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 101");
    q.Open();
    imprime_nota_entrada_pradomar(lista, &c.impressora, chave);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.usoInterno(chave), "");

    // No carrier on the note nor on the row: the note carries itself.
    q.Close();
    // The customer code is back and only the carrier is null, so the form prints again and falls
    // back to "O Mesmo".
    q.SQL().SetText("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_CLIENTE, NULL SEQUENCIAL_TRANSPORTADORA"
                    "  FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 101");
    q.Open();
    imprime_nota_entrada_pradomar(lista, &c.impressora, chave);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 2);
    EXPECT_EQ(c.celula(52, 2, 10), "O Mesmo");
    // The form was created without an owner, so the test has to free it.
    lista->Free();
}

TEST(PrintsCaldrisa, PradomarForeignCustomerAndTheNotesOwnPartiesWithoutAList) {
    Cenario c;
    Extras e;
    // State EX stands for a customer abroad, for whom the form leaves out postal code, state and
    // registration.
    e.ufCliente = "EX";
    const double chave = NotaCompleta(c, NotaPadrao(), e);
    // With no list as owner, the layout takes customer and carrier from the note itself.
    imprime_nota_entrada_pradomar(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(14, 2, 40), "AGROPECUARIA SAO JOSE LTDA") << "the note's own customer";
    EXPECT_EQ(c.celula(52, 2, 40), "TRANSPORTES RAPIDO OESTE LTDA") << "and carrier";
    EXPECT_EQ(c.celula(16, 50, 10), "") << "no postal code";
    EXPECT_EQ(c.celula(18, 58, 20), "") << "no state nor registration";
    EXPECT_EQ(c.celula(25, 2, 5), " 1001") << "the code padded to 5";
    EXPECT_EQ(c.celula(25, 36, 4), "9902") << "the product's classification";
}

TEST(PrintsCaldrisa, VellunHandsCompanyThreeToTheTelvarForm) {
    Cenario c;
    // Company 3 is added here before a note is created for it.
    database::Fixture(c.s()).row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", "EMPRESA 3"}});
    Nota n = NotaPadrao();
    n.empresa = 3;
    const double chave = NotaCompleta(c, n);
    // The abort is the expected way out and not a failure: it leaves the Vellun form after the
    // Telvar form has printed. That is why one closed job and the mark 'I' are still expected
    // below.
    EXPECT_THROW(ImprimeNotaEntradaVellun(nullptr, &c.impressora, chave), data::EAbort);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.impressora.UltimoTrabalho().lines, 86) << "the Telvar grid";
    EXPECT_EQ(c.celula(5, 116, 6), "004567");
    // Vellun prints its number at this cell, so a blank here shows that its own page was not
    // printed as well.
    EXPECT_EQ(c.celula(1, 127, 6), "");
    EXPECT_EQ(c.usoInterno(chave), "I");
}

}  // namespace
}  // namespace prints_teste
