// Typing into a grid cell of the module's screens through zarvento-host's console, from a script.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;

using hosttest::runScript;

TEST(HostGrid, TheCellCommandTypesIntoTheInboxsSelectionCell) {
    shell::teste::PastaTemporaria folder;
    const std::string inbox = "tab tsImportacaoXML\npress btnLocaliza\n";
    HostRun r = runScript(folder.caminho, "marca", inbox + "cell grd_ImportacaoXml 2 check 1\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t typed = r.output.find("> cell grd_ImportacaoXml 2 check 1");
    ASSERT_NE(typed, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(typed), "2.*   | [x]   |")) << r.output;
    // A read-only cell keeps its text and the run goes on; a row not written as a number ends it.
    r = runScript(folder.caminho, "erro", inbox + "cell grd_ImportacaoXml 2 Situação x\ncell grd_ImportacaoXml 2x check 1\n");
    // A script line that does not fit the screen ends the run as the script's fault.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(has(r.output, "roteiro: linha 4: '2x' não é um número de linha")) << r.output;
    const size_t readOnly = r.output.find("> cell grd_ImportacaoXml 2 Situação x");
    ASSERT_NE(readOnly, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(readOnly), "2.*   | [ ]   | AUTORIZADA |")) << r.output;
}

}  // namespace
