// The list's print command through zarvento-host on the demo database: the print options, the NF-e
// category warning of a company that issues NF-e in homologation, then the configured customer layout
// on the list's own dot-matrix printer.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

TEST(HostImpressaoLista, ThePrintCommandRunsTheConfiguredLayoutOnTheListsPrinter) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "impressao.db").string();
    const std::string db = "--db " + banco + " ";
    // The demo's note 7701 of company 1, an ordinary purchase with a customer and a carrier, found on
    // the list by its number.
    HostRun r = runHost(db + "sql \"UPDATE KORVA.CONFIG_KORVA SET IMPRIME_NOTA_ENTRADA = 'ex_imprime_nota_entrada_quelmar'\"");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    r = runScript(pasta.caminho, "impressao",
                  "type Word_Search 7701\n"
                  "press btnLocaliza\n"
                  "pick grd_NotasEntrada 1\n"
                  "press b_imprime_nota\n"
                  "press B_OK\n"
                  "answer OK\n"
                  "answer PDF\n"
                  "close\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "=== TF_Nota_Entrada_Impressao \"Impressão\" ===")) << r.output;
    // Category 1 does not print its notes as NF-e: the warning, and then the layout all the same.
    EXPECT_TRUE(has(r.output, "A opção Imprime notas do cadastro de Categoria de nota de entrada, codigo 1, deve ser marcada."))
        << r.output;
    // The layout's set-up on the list's dot-matrix component: the printer choice.
    EXPECT_TRUE(has(r.output, "--- impressora ---\n  PDF\n> answer PDF\n")) << r.output;

    auto session = database::openOrCreate(banco);
    EXPECT_EQ(session->scalar("SELECT USO_INTERNO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 7701 AND CODIGO_EMPRESA = 1")
                  .asString(),
              "I")
        << "the layout ran to its end and marked the note printed";
}

}  // namespace
