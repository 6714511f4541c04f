// The plant forms: two instalments a line, the item list repeated at the foot of the Palvit form, the
// district on the Ormeda form, and no company check of their own.
#include <gtest/gtest.h>

#include "platform/data/Errors.h"
#include "prints/LayoutsQuelmar.h"
#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {
namespace {

using prints::imprime_nota_entrada_quelmar_ormeda;
using prints::imprime_nota_entrada_quelmar_palvit;

// Six instalments, P1 to P6 at 100 to 600, are one more than the Palvit form prints and two more
// than the Ormeda form prints, so both limits show.
std::vector<Parcela> seis() {
    std::vector<Parcela> v;
    for (int i = 1; i <= 6; ++i) v.push_back({"P" + std::to_string(i), 100.0 * i});
    return v;
}

TEST(PrintsPlantas, PalvitPrintsFiveOfSixInstalmentsTwoALine) {
    Cenario c;
    Nota n;
    n.parcelas = seis();
    imprime_nota_entrada_quelmar_palvit(nullptr, &c.impressora, c.nota(n));
    struct Caso {
        int linha, numero, vencimento, valor;
        const char *texto, *quantia;
    };
    for (const Caso& p : {Caso{17, 12, 38, 57, "P1", "    100,00"}, Caso{17, 79, 104, 123, "P2", "    200,00"},
                          Caso{18, 12, 38, 57, "P3", "    300,00"}, Caso{18, 79, 104, 123, "P4", "    400,00"},
                          Caso{19, 79, 104, 123, "P5", "    500,00"}}) {
        SCOPED_TRACE(p.texto);
        EXPECT_EQ(c.celula(p.linha, p.numero, 2), p.texto);
        // Only the presence of a due date is checked here, by its first two characters.
        EXPECT_EQ(c.celula(p.linha, p.vencimento, 2).size(), 2u);
        EXPECT_EQ(c.celula(p.linha, p.valor, 10), p.quantia);
    }
    EXPECT_EQ(c.celula(19, 1, 70), "") << "the fifth stands alone on the right";
    for (const std::string& l : c.pagina()) EXPECT_EQ(l.find("P6"), std::string::npos);
    EXPECT_EQ(c.celula(27, 14, 10), "") << "no amount in words";
    EXPECT_EQ(c.celula(66, 118, 6), "004567");
}

TEST(PrintsPlantas, PalvitRepeatsEighteenItemsAtTheFoot) {
    Cenario c;
    Nota n;
    n.itens = itens(18);
    n.observacoes = std::string(122, 'O') + "P";  // two pieces: twenty lines
    const double chave = c.nota(n);
    imprime_nota_entrada_quelmar_palvit(nullptr, &c.impressora, chave);
    ASSERT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(22, 16, 7), "ITEM 01");
    EXPECT_EQ(c.celula(39, 16, 7), "ITEM 18");
    EXPECT_EQ(c.celula(40, 16, 3), "OOO");
    EXPECT_EQ(c.celula(41, 16, 1), "P");
    for (int i = 1; i <= 18; ++i) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "ITEM %02d", i);
        EXPECT_EQ(c.celula(71 + i, 17, 7), nome);
        EXPECT_EQ(c.celula(71 + i, 101, 3), "001");
        EXPECT_EQ(c.celula(71 + i, 122, 10), "     10,00");
    }
    EXPECT_EQ(c.celula(90, 1, 150), "");
    EXPECT_TRUE(c.impressora.UltimoTrabalho().problems.empty());
    EXPECT_EQ(c.usoInterno(chave), "I");
}

TEST(PrintsPlantas, OrmedaPrintsFourInstalmentsAndTheDistrict) {
    Cenario c;
    Nota n;
    n.parcelas = seis();
    imprime_nota_entrada_quelmar_ormeda(nullptr, &c.impressora, c.nota(n));
    EXPECT_EQ(c.celula(13, 81, 10), "ZONA RURAL");
    EXPECT_EQ(c.celula(17, 12, 2), "P1");
    EXPECT_EQ(c.celula(17, 79, 2), "P2");
    EXPECT_EQ(c.celula(18, 12, 2), "P3");
    EXPECT_EQ(c.celula(18, 79, 2), "P4");
    // P5 and P6 have no place on this form, so the line after the fourth instalment stays empty.
    EXPECT_EQ(c.celula(19, 1, 150), "");
    EXPECT_EQ(c.celula(2, 85, 2), "XX");
    EXPECT_EQ(c.celula(64, 118, 6), "004567");
    EXPECT_EQ(c.celula(21, 16, 9), "BOI GORDO");
    EXPECT_EQ(c.celula(21, 72, 3), "015");
}

TEST(PrintsPlantas, APlantLayoutMakesNoCompanyCheck) {
    Cenario c;
    Nota n;
    n.empresa = 5;
    imprime_nota_entrada_quelmar_palvit(nullptr, &c.impressora, c.nota(n));
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(c.celula(3, 100, 2), "XX") << "on the Palvit form";
}

TEST(PrintsPlantas, ThePlantsLineLimitIsTheFrames) {
    Cenario c;
    Nota n;
    // Twenty items and one line of observations make twenty-one lines, one over the limit.
    n.itens = itens(20);
    n.observacoes = "MAIS UMA";
    const double chave = c.nota(n);
    c.agente.expectMessage(ui::mtInformation, "A nota possui mais itens que o permitido!", {ui::mrOk}, ui::mrOk);
    // The agent is told to expect this message and answers it. The abort that follows must leave
    // no closed job and no mark, so the note can still be corrected and printed.
    EXPECT_THROW(imprime_nota_entrada_quelmar_palvit(nullptr, &c.impressora, chave), data::EAbort);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.impressora.TrabalhosFechados(), 0);
    EXPECT_EQ(c.usoInterno(chave), "");
}

}  // namespace
}  // namespace prints_teste
