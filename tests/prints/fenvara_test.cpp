// The forms of the Fenvara group: golden pages; Fenvara's product and service boxes over pages;
// Lomeira-Tesquel's continued pages; Telvar's words and instalments; Selvara's hand-over of company 3;
// Ostrenga's list row, limit and item row.
#include <gtest/gtest.h>

#include "database/Fixture.h"
#include "platform/data/Errors.h"
#include "prints/LayoutsClientes.h"
#include "tests/prints/CenarioClientes.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_fenvara;
using prints::imprime_nota_entrada_ostrenga;
using prints::imprime_nota_entrada_selvara;
using prints::imprime_nota_entrada_telvar;
using prints::ImpressaoNotaEntradaLomeiraTesquel;
using Layout = void (*)(ui::Component*, print::TRDprint*, double);

// The default note with two observation lines, separated by CR LF as the layouts expect to split
// them.
Nota NotaPadrao() {
    Nota n;
    n.observacoes = "GADO PARA ABATE.\r\nGTA 123456 SERIE A.";
    return n;
}

// Products and services, in the order each box prints them.
Nota ProdutosServicos(int produtos, int servicos, Extras& e) {
    Nota n;
    // Without observations no text competes with the items for rows, so the page counts depend on
    // the items alone.
    n.observacoes.clear();
    n.numero = 1234;
    n.itens = itensNomeados("PRODUTO", produtos);
    // Services are worth 20 each against 10 for a product. The sums of the two boxes can therefore
    // be told apart.
    for (const Item& s : itensNomeados("SERVICO", servicos, 20)) n.itens.push_back(s);
    // The types run parallel to the items: assign writes the "P" entries and resize then fills
    // only the added places with "S". One product and two services give P, S, S.
    e.tipos.assign(static_cast<std::size_t>(produtos), "P");
    e.tipos.resize(static_cast<std::size_t>(produtos + servicos), "S");
    return n;
}

// Builds the expected item name with a two-digit number, such as "PRODUTO 01". The fixed width
// matters to the searches through whole pages, where "SERVICO 1" would also match "SERVICO 10".
std::string nome(const char* prefixo, int i) {
    char t[32];
    std::snprintf(t, sizeof t, "%s %02d", prefixo, i);
    return t;
}

TEST(PrintsFenvara, EachFormPrintsTheFixtureNoteAsItsGoldenPages) {
    struct Caso {
        const char* nome;
        Layout layout;
        int colunas, linhas;
    };
    for (const Caso& caso : {Caso{"fenvara.txt", imprime_nota_entrada_fenvara, 166, 88},
                             Caso{"lomeira_tesquel.txt", ImpressaoNotaEntradaLomeiraTesquel, 165, 88},
                             Caso{"telvar.txt", imprime_nota_entrada_telvar, 160, 86},
                             Caso{"selvara.txt", imprime_nota_entrada_selvara, 160, 86},
                             Caso{"ostrenga.txt", imprime_nota_entrada_ostrenga, 175, 96}}) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        Nota n = NotaPadrao();
        Extras e;
        // Only the Fenvara form separates products from services. Its note gets a third item, and
        // the three types go to the items in order, so one of them falls into the service box and
        // one has type M.
        if (caso.layout == imprime_nota_entrada_fenvara) {
            n.itens.push_back(Item{"FRETE INTERNO", 1, 350, 350, 0});
            e.tipos = {"P", "M", "S"};
            e.iss = 17.5;
        }
        const double chave = NotaCompleta(c, n, e);
        caso.layout(nullptr, &c.impressora, chave);
        ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
        const auto& job = c.impressora.UltimoTrabalho();
        EXPECT_EQ(job.columns, caso.colunas);
        EXPECT_EQ(job.lines, caso.linhas);
        // The message is built only on failure, so front() is not called while the list of
        // problems is empty.
        EXPECT_TRUE(job.problems.empty()) << job.problems.front().Describe();
        EXPECT_EQ(Paginas(c), Gabarito(caso.nome, Paginas(c)));
        // A finished print leaves the mark "I" on the note. The refused and failed prints further
        // down are checked for its absence.
        EXPECT_EQ(c.usoInterno(chave), "I");
    }
}

TEST(PrintsFenvara, TenProductsFillOnePage) {
    Cenario c;
    Extras e;
    Nota n = ProdutosServicos(10, 0, e);
    n.observacoes = "PRIMEIRA\r\nSEGUNDA";
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, n, e));
    ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 1u);
    // Ten products fill rows 26 to 35, and the observations follow directly on rows 36 and 37.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.celula(25 + i, 11, 10), nome("PRODUTO", i)) << i;
    EXPECT_EQ(c.celula(36, 2, 8), "PRIMEIRA");
    EXPECT_EQ(c.celula(37, 2, 7), "SEGUNDA");
    // The carry words are searched for in the text of the whole job, so they may not appear on any
    // row.
    EXPECT_EQ(Paginas(c).find("A TRANSPORTAR"), std::string::npos);
    EXPECT_EQ(Paginas(c).find("DE TRANSPORTE"), std::string::npos);
    EXPECT_EQ(c.celula(84, 87, 6), "001234");
    EXPECT_EQ(c.impressora.Tag, 0) << "no set-up, Tag untouched";
    EXPECT_EQ(c.setups, 0);
    EXPECT_TRUE(c.impressora.OpcoesPreview.Preview);
}

TEST(PrintsFenvara, ElevenProductsCarryOverToASecondPage) {
    Cenario c;
    Extras e;
    const double chave = NotaCompleta(c, ProdutosServicos(11, 0, e), e);
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 2u);
    // Index 35 is row 36, the row after the tenth product. Ten products of 10,00 make the 100,00
    // carried.
    EXPECT_EQ(c.pagina(1)[35].substr(27), "A TRANSPORTAR....    100,00");
    // Amounts known only at the end are replaced by asterisks on this page; the same cell holds
    // 48.750,00 on page 2.
    EXPECT_EQ(c.celula(58, 82, 6), "******");
    EXPECT_EQ(c.celula(63, 4, 16), "****************");
    EXPECT_EQ(c.celula(67, 85, 7), "*******");
    EXPECT_EQ(c.celula(84, 87, 6), "1234") << "the plain number on a page that continues";
    EXPECT_EQ(c.celula(53, 86, 6), "") << "no service fillers without services";
    EXPECT_EQ(c.pagina(2)[25].substr(1), "DE TRANSPORTE ..... 100,00");
    // The carry-in takes row 26, the first of the product box, so product 11 prints on row 27.
    EXPECT_EQ(c.celula(27, 11, 10, 2), nome("PRODUTO", 11));
    // The last page pads the number to six digits, whereas the page before it shows 1234 as it is.
    EXPECT_EQ(c.celula(84, 87, 6, 2), "001234");
    EXPECT_EQ(c.celula(58, 82, 10, 2), " 48.750,00") << "totals on the last page";
    EXPECT_EQ(c.usoInterno(chave), "I");
}

// The nature's name stops before its CFOP (a name of 38 characters used to run under the code), and the
// IPI box holds the IPI the item form computed (VALOR_IPI_NFE), not the goods' IPI value column.
TEST(PrintsFenvara, TheNatureStandsApartFromItsCfopAndTheIpiBoxHoldsTheItemsIpi) {
    Cenario c;
    const double chave = NotaCompleta(c, NotaPadrao());
    c.s().execute("UPDATE KORVA_MAT.NATUREZA_OPERACAO SET NOME = 'COMPRA DE MATERIAL PARA USO OU CONSUMO'"
                  " WHERE CODIGO_NATUREZA_OPERACAO = 1102");
    // The two columns get different values to show which one the box reads: two items of 37.5 give
    // 75,00, while the sum of VALOR_IPI would be 0.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET VALOR_IPI = 0, VALOR_IPI_NFE = 37.5 WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                  {{"N", chave}});
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, chave);
    // The name stops after "OU", its 30th character, and the code fills columns 33 to 36, which
    // leaves two blanks between them.
    EXPECT_EQ(c.celula(11, 1, 36), "COMPRA DE MATERIAL PARA USO OU  1102");
    EXPECT_EQ(c.celula(60, 70, 5), "75,00");
}

TEST(PrintsFenvara, ALongNumberKeepsItsLastSixDigitsOnAPageThatContinues) {
    Cenario c;
    Extras e;
    Nota n = ProdutosServicos(11, 0, e);
    // Seven digits do not fit the six columns used on a continuing page, so the first digit is
    // dropped there. The last page prints all seven.
    n.numero = 1234567;
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, n, e));
    EXPECT_EQ(c.celula(84, 87, 7, 1), "234567");
    EXPECT_EQ(c.celula(84, 87, 7, 2), "1234567");
}

TEST(PrintsFenvara, OneProductAndFiveServicesShareAPageWithTheirSums) {
    Cenario c;
    Extras e;
    e.iss = 3.5;
    Nota n = ProdutosServicos(1, 5, e);
    // Item 1 is the first service, after the single product. Its unit value is cleared but its
    // total of 20 stays, so only the unit cell may turn blank.
    n.itens[1].unitario = 0;
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, n, e));
    ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 1u);
    EXPECT_EQ(c.celula(26, 11, 10), nome("PRODUTO", 1));
    // The service box starts on row 42, so the five services take rows 42 to 46 while the product
    // stays in its own box on row 26.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(c.celula(41 + i, 5, 10), nome("SERVICO", i)) << i;
    EXPECT_EQ(c.celula(42, 65, 7), "") << "no unit value of 0";
    EXPECT_EQ(c.celula(42, 74, 10), "     20,00");
    // Five services of 20 make 100,00. The product's 10 is not part of this sum.
    EXPECT_EQ(c.celula(53, 84, 10), "    100,00") << "services total";
    EXPECT_EQ(c.celula(48, 84, 10), "      3,50") << "ISS";
}

TEST(PrintsFenvara, ServicesOnlyFlushThirteenAPage) {
    Cenario c;
    Extras e;
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, ProdutosServicos(0, 30, e), e));
    const auto& job = c.impressora.UltimoTrabalho();
    // Thirty services at thirteen a page give 13 + 13 + 4, hence three pages.
    ASSERT_EQ(job.pages.size(), 3u);
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(c.celula(41 + i, 5, 10, 1), nome("SERVICO", i)) << i;
    // Index 54 is row 55, right below the thirteenth service, and 13 services of 20 make 260,00.
    EXPECT_EQ(c.pagina(1)[54].substr(27), "A TRANSPORTAR....    260,00");
    // Unlike a note of products alone, this one has services, so the services total and the ISS
    // show asterisks while the note continues.
    EXPECT_EQ(c.celula(53, 86, 6, 1), "******");
    EXPECT_EQ(c.celula(48, 86, 6, 1), "******");
    EXPECT_EQ(c.pagina(2)[41].substr(1), "DE TRANSPORTE ..... 260,00");
    // The carry-in stands on row 42, so services start one row lower than on page 1: service 14 is
    // on row 43 and service 26 on row 55.
    for (int i = 14; i <= 26; ++i) EXPECT_EQ(c.celula(29 + i, 5, 10, 2), nome("SERVICO", i)) << i;
    // Page 3 also opens below a carry-in: service 27 is on row 43 and service 30 on row 46.
    for (int i = 27; i <= 30; ++i) EXPECT_EQ(c.celula(16 + i, 5, 10, 3), nome("SERVICO", i)) << i;
    EXPECT_EQ(c.celula(26, 2, 13, 3), "") << "no product carried";
    EXPECT_EQ(c.celula(53, 84, 10, 3), "    600,00");
}

TEST(PrintsFenvara, AWaitingProductStillPrintsWithEveryServiceOnce) {
    Cenario c;
    Extras e;
    // Twenty services exceed the thirteen a page holds, so the page turns for the services while
    // the only product has already been read.
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, ProdutosServicos(1, 20, e), e));
    const std::string todas = Paginas(c);
    for (int i = 1; i <= 20; ++i) {
        const std::string s = nome("SERVICO", i);
        const auto primeiro = todas.find(s);
        EXPECT_NE(primeiro, std::string::npos) << s;
        // The search resumes one character after the first match, so a second copy on any page is
        // found.
        EXPECT_EQ(todas.find(s, primeiro + 1), std::string::npos) << s << " printed twice";
    }
    // Equal first and last positions mean that the product is not printed twice. They would also
    // be equal if it were absent, which the cell check below rules out.
    EXPECT_EQ(todas.find("PRODUTO 01"), todas.rfind("PRODUTO 01"));
    const int paginas = static_cast<int>(c.impressora.UltimoTrabalho().pages.size());
    EXPECT_EQ(paginas, 2);
    // The product is expected in the first row of its box on the last page, not on the page where
    // the services ran over.
    EXPECT_EQ(c.celula(26, 11, 10, paginas), nome("PRODUTO", 1));
    EXPECT_EQ(c.celula(53, 84, 10, paginas), "    400,00") << "totals on the last page";
    EXPECT_EQ(c.celula(58, 82, 10, paginas), " 48.750,00");
}

TEST(PrintsFenvara, AZeroProductTotalAtAPageTurnStillRestartsTheCount) {
    Cenario c;
    Extras e;
    Nota n = ProdutosServicos(21, 0, e);
    // With all totals at 0 there is no amount to carry, which separates the restart of the row
    // count from the printing of the carry lines.
    for (Item& i : n.itens) i.total = 0;
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, NotaCompleta(c, n, e));
    const auto& job = c.impressora.UltimoTrabalho();
    ASSERT_EQ(job.pages.size(), 3u) << "ten products a page, no carry lines";
    EXPECT_EQ(c.celula(26, 11, 10, 2), nome("PRODUTO", 11));
    // With no carry-in to take row 26, page 2 has room for ten products, 11 to 20, and product 21
    // opens page 3.
    EXPECT_EQ(c.celula(35, 11, 10, 2), nome("PRODUTO", 20));
    EXPECT_EQ(c.celula(26, 11, 10, 3), nome("PRODUTO", 21));
    EXPECT_EQ(Paginas(c).find("A TRANSPORTAR"), std::string::npos);
    EXPECT_EQ(Paginas(c).find("DE TRANSPORTE"), std::string::npos);
}

TEST(PrintsFenvara, AnErrorStillClosesTheJobAndTheMarkComesBeforeTheClose) {
    {
        Cenario c;
        Extras e;
        const double chave = NotaCompleta(c, ProdutosServicos(1, 2, e), e);
        // The product records are read only once the job is open.
        c.s().execute("DROP TABLE \"KORVA_VEN.PRODUTO\"");
        // The table is gone by now, so the layout fails in the middle of its work. The checks
        // below expect the job to be closed all the same and the note to stay unmarked.
        EXPECT_ANY_THROW(imprime_nota_entrada_fenvara(nullptr, &c.impressora, chave));
        EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
        EXPECT_FALSE(c.impressora.Aberto());
        EXPECT_EQ(c.usoInterno(chave), "");
    }
    Cenario c;
    Extras e;
    const double chave = NotaCompleta(c, ProdutosServicos(2, 0, e), e);
    // The dash tells two failures apart: it stays if the callback is not run, while a mark written
    // too late would leave an empty text.
    std::string marcaAoFechar = "-";
    // The callback reads the note at the moment the job is handed over. It has to be set before
    // the print, as it is called during it.
    c.impressora.output = [&](const print::DotMatrixJob&) { marcaAoFechar = c.usoInterno(chave); };
    imprime_nota_entrada_fenvara(nullptr, &c.impressora, chave);
    EXPECT_EQ(marcaAoFechar, "I");
}

TEST(PrintsFenvara, LomeiraTesquelCarriesThirtyThreeItemsOverTwoPages) {
    Cenario c;
    Nota n;
    n.itens = itens(33);
    n.observacoes.clear();
    const double chave = NotaCompleta(c, n);
    // Seventy letters make the customer line longer than its 60 columns, so that its cut can be
    // checked on the last page.
    c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET NOME = :N", {{"N", std::string(70, 'N')}});
    ImpressaoNotaEntradaLomeiraTesquel(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.UltimoTrabalho().pages.size(), 2u);
    EXPECT_EQ(c.celula(24, 11, 7, 1), "ITEM 01");
    EXPECT_EQ(c.celula(55, 11, 7, 1), "ITEM 32");
    // Page 1 takes 32 items on rows 24 to 55, and 32 times 10,00 is the 320,00 carried on row 56.
    EXPECT_EQ(c.pagina(1)[55].substr(9), "A TRANSPORTAR....           320,00");
    EXPECT_EQ(c.celula(59, 17, 8, 1), "********");
    EXPECT_EQ(c.celula(83, 147, 6, 1), "004567") << "the number on every page";
    // The customer line in the stub is left blank on a page that continues; only the number is
    // printed there.
    EXPECT_EQ(c.celula(83, 35, 10, 1), "");
    EXPECT_EQ(c.pagina(2)[23].substr(9), "DE TRANSPORTE....           320,00");
    // The carry-in holds row 24, the first item row, so item 33 comes on row 25.
    EXPECT_EQ(c.celula(25, 11, 7, 2), "ITEM 33");
    EXPECT_EQ(c.celula(59, 145, 10, 2), " 48.750,00");
    // The lead-in takes 20 characters, so the cut at 60 keeps 40 of the 70 letters. The line then
    // ends at column 94, which is why column 95 must be blank.
    const std::string cliente = "Cliente: 00000601 - " + std::string(70, 'N');
    EXPECT_EQ(c.celula(83, 35, 60, 2), cliente.substr(0, 60));
    EXPECT_EQ(c.celula(83, 95, 5, 2), "") << "cut to 60";
    EXPECT_EQ(c.celula(83, 100, 30, 2), "Valor Total: 48.750,00");
    EXPECT_EQ(c.usoInterno(chave), "I");

    // 32 items and one observation piece: item 32 goes to page 2 with the observation.
    Cenario d;
    // Keeps the settings of the first note and changes only the items and the observation. It is
    // stored in a fresh scenario, so the pages read below belong to this print alone.
    Nota m = n;
    m.itens = itens(32);
    m.observacoes = "UMA LINHA";
    ImpressaoNotaEntradaLomeiraTesquel(nullptr, &d.impressora, NotaCompleta(d, m));
    ASSERT_EQ(d.impressora.UltimoTrabalho().pages.size(), 2u);
    EXPECT_EQ(d.celula(25, 11, 7, 2), "ITEM 32");
    EXPECT_EQ(d.celula(26, 11, 9, 2), "UMA LINHA");
}

TEST(PrintsFenvara, TelvarWordsInstalmentsAndLimit) {
    Cenario c;
    Nota n;
    // An amount whose wording is far longer than the space on the form. The cell is read 200
    // columns wide, so a length of 80 proves the text is cut and nothing else follows on the row.
    n.valorTotal = 777777777777.77;
    // Adds an instalment to those the default note already has. The form prints the first two, and
    // row 24 must stay empty.
    n.parcelas.push_back({"4567/4", 10});
    // Seventeen items fill rows 30 to 46, and the 240 characters of observation take three pieces
    // on rows 47 to 49, which makes 20 lines in all.
    n.itens = itens(17);
    n.observacoes = std::string(240, 'A');
    const double chave = NotaCompleta(c, n);
    imprime_nota_entrada_telvar(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    const std::string palavras = c.celula(22, 58, 200);
    EXPECT_EQ(palavras.size(), 80u);
    EXPECT_EQ(palavras.substr(0, 6), "SETECE");
    EXPECT_EQ(c.celula(22, 1, 6), "4567/1");
    EXPECT_EQ(c.celula(22, 22, 10), " 16.250,00");
    EXPECT_EQ(c.celula(22, 40, 10), "08/01/2026");
    EXPECT_EQ(c.celula(23, 1, 6), "4567/2");
    EXPECT_EQ(c.celula(24, 1, 6), "") << "only two instalments";
    EXPECT_EQ(c.celula(30, 11, 7), "ITEM 01");
    EXPECT_EQ(c.celula(30, 65, 4), "0102");
    EXPECT_EQ(c.celula(47, 11, 3), "AAA") << "the pieces right under the last item";
    EXPECT_EQ(c.celula(49, 11, 3), "AAA");

    Nota excede = n;
    // One item more gives 18 + 3 = 21 lines, and the form refuses the note.
    excede.itens = itens(18);
    const double recusada = NotaCompleta(c, excede);
    // The answer to the message has to be scripted before the call, because the dialog opens
    // during it.
    c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(imprime_nota_entrada_telvar(nullptr, &c.impressora, recusada), data::EAbort);
    // The count stays at the one job printed before, so the refusal opened and closed nothing.
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.usoInterno(recusada), "");
}

TEST(PrintsFenvara, SelvaraLinesAndLimit) {
    struct Caso {
        int itens;
        std::size_t observacao;
        bool imprime;
    };
    // Items and observation pieces count together against a limit of 20. The 200 characters take
    // two pieces: 20 + 0 and 18 + 2 print, while 19 + 2 = 21 is refused.
    for (const Caso& caso : {Caso{20, 0, true}, Caso{18, 200, true}, Caso{19, 200, false}}) {
        SCOPED_TRACE(caso.itens);
        Cenario c;
        Nota n;
        n.itens = itens(caso.itens);
        n.observacoes = std::string(caso.observacao, 'A');
        const double chave = NotaCompleta(c, n);
        if (!caso.imprime) {
            c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
            EXPECT_THROW(imprime_nota_entrada_selvara(nullptr, &c.impressora, chave), data::EAbort);
            EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
            EXPECT_EQ(c.usoInterno(chave), "");
            continue;
        }
        imprime_nota_entrada_selvara(nullptr, &c.impressora, chave);
        EXPECT_EQ(c.celula(6, 113, 6), "004567");
        EXPECT_EQ(c.celula(29, 22, 7), "ITEM 01");
        // Items start on row 29, so the last one is on row 28 plus their count: row 48 for 20
        // items and row 46 for 18.
        EXPECT_EQ(c.celula(28 + caso.itens, 22, 7), "ITEM " + std::to_string(caso.itens));
        if (caso.observacao) {
            // Row 47 stays empty between item 18 and the observation, which is split at 133
            // characters: 133 on row 48 and the other 67 on row 49.
            EXPECT_EQ(c.celula(47, 1, 160), "");
            EXPECT_EQ(c.celula(48, 22, 133), std::string(133, 'A'));
            EXPECT_EQ(c.celula(49, 22, 133), std::string(67, 'A'));
        }
        EXPECT_EQ(c.usoInterno(chave), "I");
    }
}

TEST(PrintsFenvara, SelvaraHandsCompanyThreeToTelvarWhateverItDoes) {
    Cenario c;
    // The note is about to name company 3, so that company is inserted before the note is stored.
    database::Fixture(c.s()).row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", "EMPRESA 3"}});
    Nota n = NotaPadrao();
    n.empresa = 3;
    const double chave = NotaCompleta(c, n);
    // Selvara aborts even though the other form printed well. A caller must not read this
    // exception as a failed print, and the job count below shows one closed job.
    EXPECT_THROW(imprime_nota_entrada_selvara(nullptr, &c.impressora, chave), data::EAbort);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(5, 116, 6), "004567") << "the Telvar form";
    // Selvara prints its number in this cell, so a blank here shows that its own form was not
    // used.
    EXPECT_EQ(c.celula(6, 113, 6), "");

    // Telvar refuses: nothing of Selvara follows.
    Nota grande = n;
    // With 21 items Telvar's own limit is exceeded. Its message appears once, the abort reaches
    // the caller, and the job count stays at 1.
    grande.itens = itens(21);
    const double recusada = NotaCompleta(c, grande);
    c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(imprime_nota_entrada_selvara(nullptr, &c.impressora, recusada), data::EAbort);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.usoInterno(recusada), "");
}

TEST(PrintsFenvara, OstrengaLimitObservationsAndItemRow) {
    Cenario c;
    Nota vinteUm;
    // One item over the limit of 20; the note must be refused before a job is opened and without
    // being marked.
    vinteUm.itens = itens(21);
    const double recusada = NotaCompleta(c, vinteUm);
    c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
    EXPECT_THROW(imprime_nota_entrada_ostrenga(nullptr, &c.impressora, recusada), data::EAbort);
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
    EXPECT_EQ(c.usoInterno(recusada), "");

    Nota vinte;
    vinte.itens = itens(20);
    std::string obs;
    // Joins fifteen lines with CR LF between them and none in front of the first, so no empty line
    // is printed.
    for (int k = 1; k <= 15; ++k) obs += (k > 1 ? "\r\n" : "") + std::string("LINHA ") + std::to_string(k);
    vinte.observacoes = obs;
    Extras e;
    e.ufCliente = "EX";
    const double chave = NotaCompleta(c, vinte, e);
    // Twenty items and fifteen observation lines are accepted, so on this form the observation
    // does not count towards the limit as it does on Telvar and Selvara.
    imprime_nota_entrada_ostrenga(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    // The observation lines run on into the totals' lines, as the form has no limit for them; the item
    // rows themselves hold no overlap.
    for (const print::TextProblem& p : c.impressora.UltimoTrabalho().problems)
        EXPECT_FALSE(p.row >= 32 && p.row <= 51) << p.Describe();
    EXPECT_EQ(c.celula(32, 11, 7), "ITEM 01");
    EXPECT_EQ(c.celula(51, 11, 7), "ITEM 20");
    EXPECT_EQ(c.celula(52, 2, 7), "LINHA 1");
    EXPECT_EQ(c.celula(66, 2, 8), "LINHA 15");
    EXPECT_EQ(c.celula(32, 100, 2), "CB");
    EXPECT_EQ(c.celula(32, 106, 10), "      1,00");
    EXPECT_EQ(c.celula(4, 125, 2), "XX");
    // The customer's state was set to "EX" above, and that is what empties this cell and the next
    // one.
    EXPECT_EQ(c.celula(17, 130, 10), "") << "no postal code for a foreign customer";
    EXPECT_EQ(c.celula(20, 103, 30), "") << "no state nor registration";
    EXPECT_EQ(c.celula(90, 151, 6), "004567");
    EXPECT_TRUE(c.impressora.OpcoesPreview.Preview);
    EXPECT_EQ(c.usoInterno(chave), "I");
}

}  // namespace
}  // namespace prints_teste
