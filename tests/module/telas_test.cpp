// Screens opened by the entry points: the server-clock check of a modal opening, non-modal openings,
// global instances that never name a freed form, and the screens and layouts not in this build.
#include <gtest/gtest.h>

#include "module/Exports.h"
#include "platform/print/DotMatrixPrinter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/RegistroLayouts.h"
#include "shell/RegistroTelas.h"
#include "tests/module/ModuloTeste.h"

namespace module::teste {
namespace {

// Plays the part of an area's global instance: the registered creator sets it and the registered
// clearing callback puts it back to null.
ui::Form* F_Lista = nullptr;

// A list screen as an area registers it.
struct TelaRegistrada {
    // The creator captures this and reads classe_ when a screen opens, so the object must outlive
    // its registration. It reads the member, not the parameter, which has been moved from.
    explicit TelaRegistrada(std::string classe) : classe_(std::move(classe)) {
        shell::RegistraTela({classe_,
                      [this](ui::Component* o) -> ui::Form* { return F_Lista = new ui::Form(o, classe_); },
                      [] { F_Lista = nullptr; }});
    }
    // Takes the registration out before the object it points to goes away, then frees a form the
    // test left open. F_Lista is null when the form was freed earlier, so nothing is freed twice.
    ~TelaRegistrada() {
        shell::RemoveTela(classe_);
        if (F_Lista) F_Lista->Free();
    }
    std::string classe_;
};

// Clock offsets are in days, so a second is 1/86400.
constexpr double umSegundo = 1.0 / 86400;

TEST(ModuleTelas, ModalOpeningChecksTheServerClock) {
    struct Caso {
        double diferenca;
        bool mostra;
    };
    // The limit is 0.125 day, which is 3 hours, in either direction and inclusive: 10800 seconds
    // still opens the screen, 10801 seconds brings the warning instead.
    for (const Caso& c : {Caso{0.125, true}, Caso{-0.125, true}, Caso{0, true}, Caso{0.125 + umSegundo, false},
                          Caso{-0.125 - umSegundo, false}}) {
        SCOPED_TRACE(c.diferenca);
        ModuloCarregado m;
        m.sincroniza();
        m.modulo().setClockOffset(c.diferenca);
        TelaRegistrada tela("TF_Nota_Entrada_Novo");
        ui::ScriptedAgent agente;
        // Only compared with null once the export has returned, never dereferenced: the form is
        // freed by then.
        ui::Form* visto = nullptr;
        if (c.mostra)
            agente.expectForm("TF_Nota_Entrada_Novo", [&](ui::Form& f) {
                visto = &f;
                EXPECT_EQ(F_Lista, &f);
                // A modal result ends the modal loop; without it the export below would not
                // return.
                f.SetModalResult(ui::mrOk);
            });
        else
            agente.expectMessage(ui::mtWarning, "Data/hora do servidor é muito diferente do computador local.",
                                 {ui::mrOk}, ui::mrOk);
        Ex_F_Nota_Entrada_Novo(nullptr, true);
        // Holds only if the expected form or message did come up; on failure the number still
        // pending is printed.
        EXPECT_TRUE(agente.done()) << agente.pending().size();
        EXPECT_EQ(visto != nullptr, c.mostra);
        EXPECT_EQ(F_Lista, nullptr) << "the freed form's global instance is cleared";
    }
}

TEST(ModuleTelas, NonModalOpeningReturnsWithTheFormAlive) {
    ModuloCarregado m;
    m.sincroniza();
    // A whole day is far beyond the 3 hours a modal opening accepts, so the form coming up shows
    // that this path does not compare the clocks.
    m.modulo().setClockOffset(1);  // no clock check without waiting
    TelaRegistrada tela("TF_Nota_Entrada");
    ui::ScriptedAgent agente;
    executa_nota_entrada(nullptr, false);
    ASSERT_NE(F_Lista, nullptr);
    EXPECT_TRUE(F_Lista->Visible());
    EXPECT_EQ(F_Lista->ClassName(), "TF_Nota_Entrada");
    // The export was given a null owner, and the application takes its place.
    EXPECT_EQ(F_Lista->Owner(), &ui::application());
    // Freeing the form must run the registered clearing callback, which the next check sees. It
    // also leaves the destructor of tela nothing to free.
    F_Lista->Free();
    EXPECT_EQ(F_Lista, nullptr);
}

TEST(ModuleTelas, AClockQueryFailureReachesTheHostAndFreesTheForm) {
    ModuloCarregado m;  // no hand-over: no database to ask
    TelaRegistrada tela("TF_Nota_Entrada_Novo");
    ui::ScriptedAgent agente;
    // The exception must cross the export to its caller, and F_Lista must not be left naming a
    // form afterwards.
    EXPECT_THROW(Ex_F_Nota_Entrada_Novo(nullptr, true), std::exception);
    EXPECT_EQ(F_Lista, nullptr);
}

TEST(ModuleTelas, ScreensNotInThisBuildRaise) {
    ModuloCarregado m;
    m.sincroniza();
    // Every entry point's list is in this build now; one whose area registers none stands for them.
    shell::RemoveTela("TF_Nota_Entrada");
    struct Caso {
        void (*exporta)(void*, bool);
        const char* classe;
    };
    for (const Caso& c : {Caso{executa_nota_entrada, "TF_Nota_Entrada"}}) {
        // Both ways of opening must raise the same message, which names the screen's class.
        // ADD_FAILURE lets the loop go on to the other way if one of them opens.
        for (bool modal : {true, false}) {
            try {
                c.exporta(nullptr, modal);
                ADD_FAILURE() << c.classe << " opened";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("A tela ") + c.classe + " não está disponível nesta versão do módulo.");
            }
        }
    }
}

// Pairs an export with the name its layout is registered under, which is also the name its error
// message carries.
struct Exportacao {
    PrintProc exporta;
    const char* layout;
};

// The layout name is the export's name without the "ex_" prefix. An export is covered by the test
// below only if it has a row here.
const Exportacao exportacoes[] = {
    {ex_ImpressaoNotaEntradaCaldrisa, "ImpressaoNotaEntradaCaldrisa"},
    {ex_imprime_nota_entrada_fenvara, "imprime_nota_entrada_fenvara"},
    {ex_ImpressaoNotaEntradaLomeiraTesquel, "ImpressaoNotaEntradaLomeiraTesquel"},
    {ex_imprime_nota_entrada_dunavel, "imprime_nota_entrada_dunavel"},
    {ex_ImprimeNotaEntradaDunavelNovo, "ImprimeNotaEntradaDunavelNovo"},
    {ex_imprime_nota_entrada_quelmar, "imprime_nota_entrada_quelmar"},
    {ex_imprime_nota_entrada_quelmar_continuo, "imprime_nota_entrada_quelmar_continuo"},
    {ex_imprime_nota_entrada_quelmar_palvit, "imprime_nota_entrada_quelmar_palvit"},
    {ex_imprime_nota_entrada_quelmar_sarnel, "imprime_nota_entrada_quelmar_sarnel"},
    {ex_imprime_nota_entrada_quelmar_ormeda, "imprime_nota_entrada_quelmar_ormeda"},
    {ex_imprime_nota_entrada_quelmar_vessim, "imprime_nota_entrada_quelmar_vessim"},
    {ex_imprime_nota_entrada_nortavalCP, "imprime_nota_entrada_nortavalCP"},
    {ex_imprime_nota_entrada_selvara, "imprime_nota_entrada_selvara"},
    {ex_imprime_nota_entrada_pradomar, "imprime_nota_entrada_pradomar"},
    {ex_ImprimeNotaEntradaVellun, "ImprimeNotaEntradaVellun"},
    {ex_imprime_nota_entrada_ostrenga, "imprime_nota_entrada_ostrenga"},
    {ex_imprime_nota_entrada_tiravel, "imprime_nota_entrada_tiravel"},
    {ex_imprime_nota_entrada_bremonte, "imprime_nota_entrada_bremonte"},
};

TEST(ModuleImpressao, EachExportRunsItsLayoutWithTheArgumentsUnchanged) {
    ui::Component dono;
    print::DotMatrixPrinter impressora;
    for (const auto& e : exportacoes) {
        SCOPED_TRACE(e.layout);
        // A module loaded earlier in the process registered the build's own layouts: they are put
        // back once this export has been seen without one and with the test's.
        const shell::LayoutImpressao* antes = shell::LayoutRegistrado(e.layout);
        // Copied before the removal, because antes points at the registered layout and is not to
        // be used after RemoveLayout. With nothing registered, proprio stays empty.
        const shell::LayoutImpressao proprio = antes ? *antes : shell::LayoutImpressao{};
        shell::RemoveLayout(e.layout);
        try {
            // With no layout registered the call must raise and name the layout, not return
            // quietly.
            e.exporta(&dono, &impressora, 42);
            ADD_FAILURE() << "a layout not in this build printed";
        } catch (const std::exception& ex) {
            EXPECT_EQ(std::string(ex.what()), std::string("O layout de impressão ") + e.layout +
                                                  " não está disponível nesta versão do módulo.");
        }
        std::vector<std::string> vistos;
        // The lambda holds vistos and the other locals by reference, so it has to leave the
        // registry before this turn of the loop ends.
        shell::RegistraLayout(e.layout, [&](ui::Component* o, print::TRDprint* i, double n) {
            EXPECT_EQ(o, &dono);
            EXPECT_EQ(i, &impressora);
            EXPECT_EQ(n, 1234567.0);
            vistos.push_back(e.layout);
            // The layout ends in an error of its own, to show that the export hands it to the
            // caller with its text unchanged.
            throw std::runtime_error("ORA-20001: nota sem itens");
        });
        try {
            e.exporta(&dono, &impressora, 1234567.0);
            ADD_FAILURE() << "the layout's error was swallowed";
        } catch (const std::exception& ex) {
            EXPECT_STREQ(ex.what(), "ORA-20001: nota sem itens");
        }
        shell::RemoveLayout(e.layout);
        // An empty function is not registered, so a name that had no layout before has none
        // afterwards.
        if (proprio) shell::RegistraLayout(e.layout, proprio);
        // Exactly one run: the first call came before the registration and cannot have counted.
        EXPECT_EQ(vistos.size(), 1u);
    }
}

}  // namespace
}  // namespace module::teste
