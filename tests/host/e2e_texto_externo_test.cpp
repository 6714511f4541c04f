// Text from the database or from outside at the clerk's terminal: a title's observation holding
// terminal escape sequences (a new window title, a colour, backspaces over what was printed) is
// stored as typed and printed visibly, by the console when the title is opened and by the sql job;
// accents print as they are.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;

// What the observation holds: ESC ] 0;PWNED BEL, ESC [31m, three backspaces, a lone carriage return.
const std::string kObservacao = "Pagar ate \x1b]0;PWNED\x07 o dia \x1b[31m15\b\b\b30\rLIQUIDADO ação";

std::string bancoComObservacao(const shell::teste::PastaTemporaria& pasta) {
    const std::string banco = (pasta.caminho / "texto.db").string();
    const HostRun r = runHost("--db " + banco + " sql \"SELECT COUNT(*) FROM KORVA_FIS.EMPRESA\"");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto s = database::openOrCreate(banco);
    s->execute("UPDATE KORVA_FIN.TITULO_PAGAR SET OBSERVACAO = :O WHERE NUMERO_TITULO = '7701/1' AND CODIGO_EMPRESA = 1",
               {{"O", kObservacao}});
    return banco;
}

std::string observacaoGuardada(const std::string& banco) {
    auto s = database::openOrCreate(banco);
    return s->scalar("SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '7701/1' AND CODIGO_EMPRESA = 1")
        .asString();
}

void semControles(const std::string& saida) {
    for (char c : saida) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\t' && c != '\f') {
            ADD_FAILURE() << "raw control character " << int(u) << " in:\n" << saida;
            return;
        }
    }
}

TEST(TextoExterno, ATitleObservationWithEscapeSequencesPrintsVisiblyWhenTheTitleIsOpened) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoComObservacao(pasta);
    const std::string roteiro = (pasta.caminho / "titulo.script").string();
    std::ofstream(roteiro) << "type Word_Search 7701\n"
                              "press btnLocaliza\n"
                              "pick grd_NotasEntrada 1\n"
                              "press B_Altera\n"
                              "tab TabSheetCusto\n"
                              "press b_modifica_vencimento\n"
                              "tab tsObservacao\n";
    const HostRun r = runHost("--db " + banco + " --script " + roteiro);
    semControles(r.output);
    EXPECT_TRUE(has(r.output, "Pagar ate ^[]0;PWNED^G o dia ^[[31m15^H^H^H30")) << r.output;
    EXPECT_TRUE(has(r.output, "LIQUIDADO ação")) << r.output;
    EXPECT_EQ(observacaoGuardada(banco), kObservacao) << "what is stored stays as typed";
}

TEST(TextoExterno, TheSqlJobPrintsTheStoredTextVisibly) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoComObservacao(pasta);
    const HostRun r = runHost("--db " + banco +
                              " sql \"SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '7701/1'\"");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    semControles(r.output);
    EXPECT_TRUE(has(r.output, "^[]0;PWNED^G")) << r.output;
    EXPECT_TRUE(has(r.output, "LIQUIDADO ação")) << r.output;
    EXPECT_EQ(observacaoGuardada(banco), kObservacao);
}

}  // namespace
