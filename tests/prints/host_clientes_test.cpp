// The customer layouts through zarvento-host, as the demo prints them: the demo's notes of the demo
// company (31) and of company 3 (34), without an invoice list behind the print.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/HostRun.h"

namespace prints_teste {
namespace {

using hosttest::has;
using hosttest::runHost;

struct Pasta {
    std::filesystem::path caminho;
    Pasta() {
        caminho = std::filesystem::temp_directory_path() /
                  ("zv-prints-host-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(caminho);
        std::filesystem::create_directories(caminho);
    }
    ~Pasta() { std::filesystem::remove_all(caminho); }
    std::string arquivo(const std::string& nome) const { return (caminho / nome).string(); }
};

TEST(PrintsHost, EveryCustomerExportPrintsTheDemoNote) {
    Pasta p;
    const std::string db = " --db " + p.arquivo("c.db");
    struct Caso {
        const char* layout;
        const char* numero;  // the number the form prints
    };
    // One database for all: the note is marked by the first print, so NortavalCP shows its own number.
    for (const Caso& caso : {Caso{"ImpressaoNotaEntradaCaldrisa", "007701"},
                             Caso{"imprime_nota_entrada_nortavalCP", "007701"},
                             Caso{"imprime_nota_entrada_pradomar", "007701"},
                             Caso{"imprime_nota_entrada_tiravel", "007701"},
                             Caso{"ImprimeNotaEntradaVellun", "007701"},
                             Caso{"imprime_nota_entrada_fenvara", "007701"},
                             Caso{"ImpressaoNotaEntradaLomeiraTesquel", "007701"},
                             Caso{"imprime_nota_entrada_selvara", "007701"},
                             Caso{"imprime_nota_entrada_ostrenga", "007701"}}) {
        SCOPED_TRACE(caso.layout);
        const hosttest::HostRun r = runHost(std::string("print ") + caso.layout + " 31" + db);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "impresso: ")) << r.output;
        EXPECT_FALSE(has(r.output, "não está disponível")) << r.output;
        EXPECT_TRUE(has(r.output, caso.numero)) << r.output;
    }
    // Without a list, Pradomar prints the note's own customer and carrier.
    const hosttest::HostRun r = runHost("print imprime_nota_entrada_pradomar 31" + db);
    EXPECT_TRUE(has(r.output, "TRANSPORTES RAPIDO OESTE LTDA")) << r.output;
}

TEST(PrintsHost, ACompanyThreeNoteComesOutOnTheTelvarForm) {
    Pasta p;
    const std::string db = " --db " + p.arquivo("t.db");
    for (const char* layout : {"ImprimeNotaEntradaVellun", "imprime_nota_entrada_selvara"}) {
        SCOPED_TRACE(layout);
        const hosttest::HostRun r = runHost(std::string("print ") + layout + " 34" + db);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "impresso: 1 página(s)\n")) << r.output;
        EXPECT_TRUE(has(r.output, "\n" + std::string(115, ' ') + "007703\n")) << "the number at 5/116: " << r.output;
    }
}

TEST(PrintsHost, TheDunavelFormNumbersTheDemoNoteOnceAndThenReprintsIt) {
    Pasta p;
    const std::string db = " --db " + p.arquivo("d.db");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const hosttest::HostRun r = runHost("print imprime_nota_entrada_dunavel 31" + db);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "impresso: ")) << r.output;
        EXPECT_TRUE(has(r.output, "X" + std::string(17, ' ') + "88001")) << "the company's next number at 3/130: " << r.output;
    }
    // Bremonte numbers a note of the same company with the number after it.
    const hosttest::HostRun r = runHost("print imprime_nota_entrada_bremonte 31" + db);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "88002")) << "the note printed before keeps its number and prints none: " << r.output;
}

}  // namespace
}  // namespace prints_teste
