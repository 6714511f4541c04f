// The family table as compiled: every routine of the module's exports is in it with its grid, the
// layouts of this build are registered under their routine names, and a layout's grid changes only
// what it states.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "prints/Familia.h"
#include "prints/Motor.h"
#include "prints/RegistroArea.h"
#include "prints/Rotinas.h"
#include "shell/RegistroLayouts.h"

namespace prints_teste {
namespace {

TEST(PrintsFamilia, NineteenRoutinesEighteenExports) {
    // Sets keep one copy of each name, so the sizes checked below count distinct names and a
    // duplicated row in the table cannot make up for a missing one.
    std::set<std::string> rotinas, exportacoes;
    for (const prints::LayoutFamilia& l : prints::Familia()) {
        rotinas.insert(l.rotina);
        if (*l.exporta) {
            exportacoes.insert(l.exporta);
            // The export name is the routine name with "ex_" in front, letter case included, as in
            // ex_ImprimeNotaEntradaVellun.
            EXPECT_EQ(std::string(l.exporta), std::string("ex_") + l.rotina);
        }
    }
    EXPECT_EQ(rotinas.size(), 19u);
    EXPECT_EQ(exportacoes.size(), 18u);
    const prints::LayoutFamilia* telvar = prints::LayoutDaFamilia("imprime_nota_entrada_telvar");
    // LayoutDaFamilia answers with a pointer that may be null. ASSERT stops the test here, before
    // the next check dereferences it.
    ASSERT_NE(telvar, nullptr);
    EXPECT_STREQ(telvar->exporta, "") << "reached only through other layouts";
}

TEST(PrintsFamilia, GridsAndPagingAsTheTableStates) {
    // One expected row of the table. limite applies to the one-page layouts, while orcamento and
    // primeira apply to the continued ones; the fields that do not apply are expected to be 0.
    struct Caso {
        const char* rotina;
        int colunas, linhas;
        bool gerenciador;
        prints::Paginacao paginacao;
        int limite, orcamento, primeira;
    };
    using P = prints::Paginacao;
    // For example, Pradomar is a single page of at most 11 with no budget, while the continued
    // Quelmar form has no limit but a budget of 25 and a first line of 27.
    for (const Caso& c : {Caso{"imprime_nota_entrada_quelmar", 160, 86, true, P::UmaPagina, 20, 0, 0},
                          Caso{"imprime_nota_entrada_quelmar_palvit", 150, 96, true, P::UmaPagina, 20, 0, 0},
                          Caso{"imprime_nota_entrada_quelmar_ormeda", 150, 96, true, P::UmaPagina, 20, 0, 0},
                          Caso{"imprime_nota_entrada_quelmar_continuo", 160, 88, true, P::Continua, 0, 25, 27},
                          Caso{"imprime_nota_entrada_quelmar_sarnel", 165, 88, true, P::Continua, 0, 24, 27},
                          Caso{"imprime_nota_entrada_quelmar_vessim", 165, 88, false, P::Continua, 0, 25, 25},
                          Caso{"imprime_nota_entrada_pradomar", 83, 72, true, P::UmaPagina, 11, 0, 0}}) {
        SCOPED_TRACE(c.rotina);
        const prints::LayoutFamilia& l = prints::Layout(c.rotina);
        EXPECT_EQ(l.grade.colunas, c.colunas);
        EXPECT_EQ(l.grade.linhas, c.linhas);
        // The print manager setting is optional in a grid. It has to be present before the next
        // line reads it, since dereferencing an empty optional is undefined.
        ASSERT_TRUE(l.grade.gerenciador.has_value());
        EXPECT_EQ(*l.grade.gerenciador, c.gerenciador);
        EXPECT_EQ(l.paginacao, c.paginacao);
        EXPECT_EQ(l.limite, c.limite);
        EXPECT_EQ(l.orcamento, c.orcamento);
        EXPECT_EQ(l.primeiraLinha, c.primeira);
    }
}

TEST(PrintsFamilia, AGridLeavesWhatItDoesNotStateAsTheCallerSetIt) {
    print::TRDprint impressora;
    // The caller's own settings, chosen so that a change shows: the Dunavel grid must replace the
    // six lines per inch and leave the print manager and the port alone.
    impressora.UsaGerenciadorImpr = false;
    impressora.TamanhoQteLPP = print::LinhasPorPolegada::Seis;
    impressora.Porta = "LPT2";
    prints::AplicaGrade(impressora, prints::Layout("imprime_nota_entrada_dunavel").grade);
    EXPECT_EQ(impressora.TamanhoQteColunas, 80);
    EXPECT_EQ(impressora.TamanhoQteLinhas, 68);
    EXPECT_EQ(impressora.TamanhoQteLPP, print::LinhasPorPolegada::Oito);
    EXPECT_EQ(impressora.FonteTamanhoPadrao, print::TamanhoFonte::S17cpp);
    EXPECT_FALSE(impressora.UsaGerenciadorImpr) << "the print manager is not the layout's";
    EXPECT_EQ(impressora.Porta, "LPT2");
    // A second grid goes onto the same printer without a reset. This one does state the print
    // manager, so the caller's false becomes true, and the font moves from 17 to 20 cpp.
    prints::AplicaGrade(impressora, prints::Layout("imprime_nota_entrada_quelmar").grade);
    EXPECT_TRUE(impressora.UsaGerenciadorImpr);
    EXPECT_EQ(impressora.FonteTamanhoPadrao, print::TamanhoFonte::S20cpp);
}

TEST(PrintsFamilia, TheAreaRegistersTheGroupsSixLayoutsOnceHoweverOftenItRuns) {
    // The second call must add nothing. Registration can then be requested from more than one
    // place without listing a layout twice.
    prints::RegistraArea();
    prints::RegistraArea();
    std::set<std::string> registrados;
    for (const std::string& n : shell::LayoutsRegistrados()) registrados.insert(n);
    // The registered list may hold duplicates but the set cannot, so equal sizes mean that no name
    // was registered twice.
    EXPECT_EQ(shell::LayoutsRegistrados().size(), registrados.size());
    for (const char* n : {"imprime_nota_entrada_quelmar", "imprime_nota_entrada_quelmar_continuo",
                          "imprime_nota_entrada_quelmar_palvit", "imprime_nota_entrada_quelmar_sarnel",
                          "imprime_nota_entrada_quelmar_ormeda", "imprime_nota_entrada_quelmar_vessim"}) {
        // Each name is checked on both sides: registered with the shell and described in the
        // family table.
        EXPECT_TRUE(registrados.count(n)) << n;
        EXPECT_NE(prints::LayoutDaFamilia(n), nullptr) << n;
    }
    for (const prints::LayoutConstruido& l : prints::LayoutsConstruidos()) {
        // The forms that number the note place their cells in code (the carry lines and the number
        // stub follow their own paging).
        if (std::string(prints::Layout(l.rotina).grupo) == "numeracao") continue;
        // The check fails only when both blocks are empty, so a layout passes with either an
        // "item" or a "produto" block.
        EXPECT_FALSE(prints::Bloco(l.rotina, "item").empty() && prints::Bloco(l.rotina, "produto").empty())
            << l.rotina << " has its item cells (Fenvara: its product box)";
    }
}

}  // namespace
}  // namespace prints_teste
