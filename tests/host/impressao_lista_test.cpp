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
    // The demo's note 7701 of company 1, with a customer and a carrier, is filed as a customer return,
    // which the list leaves out, and its carrier (no entity) and supplier (no state) are refused by the
    // record rules when the print options post the note; here it is an ordinary purchase, the newest
    // of the list, from an active supplier with an active carrier.
    const char* const preparo[] = {
        "UPDATE KORVA.CONFIG_KORVA SET IMPRIME_NOTA_ENTRADA = 'ex_imprime_nota_entrada_quelmar'",
        "DELETE FROM KORVA_VEN.DEVOLUCAO_CLIENTE WHERE ID_DEVOLUCAO_CLIENTE = 101",
        "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, ATIVA, TIPO_ENTIDADE) VALUES (70,"
        " 'TRANSPORTES RAPIDO OESTE LTDA', 1, 'J')",
        "UPDATE KORVA_VEN.TRANSPORTADORA SET ID_ENTIDADE = 70 WHERE SEQUENCIAL_TRANSPORTADORA = 701",
        "UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A' WHERE CODIGO_FORNECEDOR = 601",
    };
    HostRun r{};
    for (const char* sql : preparo) {
        r = runHost(db + "sql \"" + sql + "\"");
        ASSERT_EQ(r.exitCode, 0) << sql << "\n" << r.output;
    }

    r = runScript(pasta.caminho, "impressao",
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
