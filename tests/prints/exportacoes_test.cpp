// The layouts through the module: the look-up of a configured export name, the exports of this build
// printing the demo's notes on the module's own session, and the exports whose layouts are not in it.
#include <gtest/gtest.h>

#include <string>

#include "database/demo/DemoData.h"
#include "module/Exports.h"
#include "module/LayoutsImpressao.h"
#include "platform/data/Errors.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/ScriptedAgent.h"
#include "prints/Familia.h"
#include "shell/RegistroLayouts.h"
#include "tests/module/ModuloTeste.h"

namespace prints_teste {
namespace {

using module::teste::ModuloCarregado;

// Routine names as the family table spells them, without the "ex_" prefix of the exports. The
// Telvar routine is absent because it has no export of its own. Order does not matter, since the
// list is only searched.
const char* const construidos[] = {"imprime_nota_entrada_quelmar", "imprime_nota_entrada_quelmar_continuo",
                                   "imprime_nota_entrada_quelmar_palvit", "imprime_nota_entrada_quelmar_sarnel",
                                   "imprime_nota_entrada_quelmar_ormeda", "imprime_nota_entrada_quelmar_vessim",
                                   "ImpressaoNotaEntradaCaldrisa", "imprime_nota_entrada_nortavalCP",
                                   "imprime_nota_entrada_pradomar", "imprime_nota_entrada_tiravel",
                                   "ImprimeNotaEntradaVellun", "imprime_nota_entrada_fenvara",
                                   "ImpressaoNotaEntradaLomeiraTesquel", "imprime_nota_entrada_selvara",
                                   "imprime_nota_entrada_ostrenga", "imprime_nota_entrada_dunavel",
                                   "ImprimeNotaEntradaDunavelNovo", "imprime_nota_entrada_bremonte"};

// Compares the text and not the pointers, because the names in the family table are separate
// literals. A name that differs in case or carries the prefix is not found.
bool construido(const std::string& rotina) {
    for (const char* c : construidos)
        if (rotina == c) return true;
    return false;
}

TEST(PrintsExportacoes, AConfiguredNameResolvesOnlyToAPrintExport) {
    ModuloCarregado m;
    for (const prints::LayoutFamilia& l : prints::Familia()) {
        // An empty export name marks a routine reached only through another layout. The test reads
        // the first character, so the table must hold an empty string there and not a null
        // pointer.
        if (!*l.exporta) continue;
        SCOPED_TRACE(l.exporta);
        EXPECT_NE(shell::BuscaExportacao(l.exporta), nullptr);
        // A configured name may have blanks around it: "  ex_... " must resolve to the very same
        // function as the bare name.
        EXPECT_EQ(shell::BuscaExportacao(std::string("  ") + l.exporta + " "), shell::BuscaExportacao(l.exporta));
    }
    // Comparing addresses proves that the look-up returns the right export, which a mere non-null
    // check would not show.
    EXPECT_EQ(shell::BuscaExportacao("ex_imprime_nota_entrada_quelmar"), &ex_imprime_nota_entrada_quelmar);
    // Names that must give null: empty or blank text, a routine without its prefix, names that are
    // no print layout, the bare prefix of the family, the right name in another case, and Telvar,
    // which has no export.
    for (const char* nome : {"", "   ", "imprime_nota_entrada_quelmar", "DBSync", "LibExit", "ex_imprime_nota_entrada",
                             "EX_IMPRIME_NOTA_ENTRADA_QUELMAR", "ex_imprime_nota_entrada_telvar"})
        EXPECT_EQ(shell::BuscaExportacao(nome), nullptr) << "\"" << nome << "\"";
}

TEST(PrintsExportacoes, TheExportsNotBuiltHereRaiseTheirName) {
    ModuloCarregado m;
    m.sincroniza();
    int indisponiveis = 0;
    for (const prints::LayoutFamilia& l : prints::Familia()) {
        if (!*l.exporta || construido(l.rotina)) continue;
        SCOPED_TRACE(l.exporta);
        ++indisponiveis;
        print::DotMatrixPrinter impressora;
        try {
            // The key need not belong to a note, since an export without a layout has to raise its
            // message instead of printing. A call that returns is reported on the next line.
            shell::BuscaExportacao(l.exporta)(nullptr, &impressora, 1);
            ADD_FAILURE() << "printed";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("O layout de impressão ") + l.rotina + " não está disponível nesta versão do módulo.");
        }
    }
    // Zero means that each family row with an export also stands in construidos. A new export must
    // therefore be added to that list as well, or this check fails.
    EXPECT_EQ(indisponiveis, 0) << "every layout of the family is built";
}

// Returns the highest note key that the demo data holds for a company and customer 601. It reads
// on the host's session and converts to double, the type in which the layouts take their key.
double notaDemo(ModuloCarregado& m, int empresa) {
    return m.host()
        .scalar("SELECT MAX(SEQUENCIAL_NOTA_ENTRADA) FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = :E"
                " AND CODIGO_CLIENTE = 601",
                {{"E", empresa}})
        .asDouble();
}

TEST(PrintsExportacoes, TheDemoNotesPrintThroughTheExports) {
    ModuloCarregado m;
    // The demo rows go in through the host before the module is synchronised, and both steps come
    // before the first export is called.
    database::loadDemoData(m.host());
    m.sincroniza();
    // Nothing is scripted on this agent, as none of the prints below is expected to open a dialog.
    ui::ScriptedAgent agente;
    print::DotMatrixPrinter impressora;
    // The callback receives each closed job and drops it. The job can still be inspected
    // afterwards through UltimoTrabalho.
    impressora.output = [](const print::DotMatrixJob&) {};
    const double empresa1 = notaDemo(m, 1);
    ex_imprime_nota_entrada_quelmar(nullptr, &impressora, empresa1);
    ASSERT_EQ(impressora.TrabalhosFechados(), 1);
    EXPECT_EQ(impressora.UltimoTrabalho().columns, 160);
    // Lines() counts from zero, so this is row 4 from column 117 on. As substr runs to the end of
    // the line, the check also proves that nothing follows the number.
    EXPECT_EQ(impressora.UltimoTrabalho().pages.at(0).Lines().at(3).substr(116), "007701");
    // The module prints on its own session, and the mark it leaves on the note must be visible
    // from the host's.
    EXPECT_EQ(m.host().scalar("SELECT USO_INTERNO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                              {{"S", empresa1}}).asString(),
              "I");

    // Company 4's note is printed on another form and the export then aborts. The abort is no
    // failure to print: the job count still rises to 2, and the 150 columns identify the form
    // used.
    EXPECT_THROW(ex_imprime_nota_entrada_quelmar_sarnel(nullptr, &impressora, notaDemo(m, 4)), data::EAbort);
    EXPECT_EQ(impressora.TrabalhosFechados(), 2);
    EXPECT_EQ(impressora.UltimoTrabalho().columns, 150) << "on the Palvit form";
    // Company 5's number ends row 2, starting at column 120.
    ex_imprime_nota_entrada_quelmar_ormeda(nullptr, &impressora, notaDemo(m, 5));
    EXPECT_EQ(impressora.UltimoTrabalho().pages.at(0).Lines().at(1).substr(119), "007705");
    EXPECT_TRUE(agente.done());
}

TEST(PrintsExportacoes, TheCustomerExportsPrintTheDemoNotes) {
    ModuloCarregado m;
    database::loadDemoData(m.host());
    m.sincroniza();
    ui::ScriptedAgent agente;
    print::DotMatrixPrinter impressora;
    impressora.output = [](const print::DotMatrixJob&) {};
    using Exportacao = void (*)(ui::Component*, print::TRDprint*, double);
    int impressos = 0;
    // The braces need one common type, so each export listed here must have exactly the signature
    // of Exportacao.
    for (Exportacao e : {&ex_ImpressaoNotaEntradaCaldrisa, &ex_imprime_nota_entrada_nortavalCP,
                         &ex_imprime_nota_entrada_pradomar, &ex_imprime_nota_entrada_tiravel,
                         &ex_ImprimeNotaEntradaVellun, &ex_imprime_nota_entrada_fenvara,
                         &ex_ImpressaoNotaEntradaLomeiraTesquel, &ex_imprime_nota_entrada_selvara,
                         &ex_imprime_nota_entrada_ostrenga}) {
        e(nullptr, &impressora, notaDemo(m, 1));
        // The counter is raised inside the comparison, so each export must close exactly one job.
        // One that closed none or two would fail under its own turn of the loop.
        EXPECT_EQ(impressora.TrabalhosFechados(), ++impressos);
    }
    // Company 3 goes to the Telvar form, and the caller gets the silent abort.
    EXPECT_THROW(ex_imprime_nota_entrada_selvara(nullptr, &impressora, notaDemo(m, 3)), data::EAbort);
    // Row 5, column 116 is where the Telvar form prints its number, so finding 007703 there shows
    // which form was used.
    EXPECT_EQ(impressora.UltimoTrabalho().pages.at(0).Lines().at(4).substr(115), "007703");
    EXPECT_TRUE(agente.done());
}

}  // namespace
}  // namespace prints_teste
