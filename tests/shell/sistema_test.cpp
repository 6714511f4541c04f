/*
 * Covers the routines that touch the machine: the station name, the scrambler constant, opening
 * and printing files, and loading libraries. Environment, computer name and shell are replaced
 * through process-wide settings, so each test puts them back at its end. RecordingShell keeps the
 * requests it receives, which lets the tests check what would have been launched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PastaTemporaria.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Shell.h"
#include "shell/ConstanteEmbaralhamento.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_Embaralha.h"
#include "shell/U_KORVA_Sistema.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using teste::PastaTemporaria;

// A usable client name is trimmed and put in capitals, accents included. Otherwise the computer
// name is used, in capitals and cut to 15 characters, which is why it ends at the second hyphen.
TEST(ShellSistema, NomeEstacaoCliente) {
    sys::setComputerName("estacao-fiscal-01-longa");
    const struct { std::optional<std::string> cliente; const char* esperado; } casos[] = {
        {"  tsclient42 ", "TSCLIENT42"},
        {"Console", "ESTACAO-FISCAL-"},
        {"MS Sans Serif", "ESTACAO-FISCAL-"},
        {"abc", "ESTACAO-FISCAL-"},
        {"ab?cd", "ESTACAO-FISCAL-"},
        {"abÿcd", "ESTACAO-FISCAL-"},
        {"", "ESTACAO-FISCAL-"},
        {"joão-pc", "JOÃO-PC"},
    };
    for (const auto& c : casos) {
        sys::setEnvironment("ClientName", c.cliente);
        EXPECT_EQ(NomeEstacaoCliente(), c.esperado) << c.cliente.value_or("(nenhum)");
    }
    sys::setEnvironment("ClientName", std::nullopt);
    sys::setComputerName(std::nullopt);
}

TEST(ShellSistema, ScramblerConstantIsTheSameEverywhereUnlessSet) {
    PastaTemporaria pasta;
    const fs::path arquivo = pasta.caminho / "zarvento" / "settings.conf";
    const std::string padrao = ConstanteEmbaralhamento(arquivo);
    EXPECT_EQ(padrao.size(), kTamanhoConstanteEmbaralhamento);
    // The default does not depend on the path given, even when neither file exists.
    EXPECT_EQ(ConstanteEmbaralhamento(pasta.caminho / "outra" / "settings.conf"), padrao);
    EXPECT_FALSE(fs::exists(arquivo));  // reading the default writes nothing

    sys::setEnvironment("ZARVENTO_CONSTANTE_EMBARALHAMENTO", "da-instalacao");
    EXPECT_EQ(ConstanteEmbaralhamento(arquivo), "da-instalacao");
    // Removed before the round trip below, so both sides work with the default.
    sys::setEnvironment("ZARVENTO_CONSTANTE_EMBARALHAMENTO", std::nullopt);

    // What one workstation scrambles, another unscrambles.
    std::string e, d;
    // \"E\" scrambles and \"D\" reverses it; the result goes into the last argument.
    EmbaralhaTexto("E", "1234-5", "chave", ConstanteEmbaralhamento(arquivo), e);
    EmbaralhaTexto("D", e, "chave", ConstanteEmbaralhamento(pasta.caminho / "outra" / "settings.conf"), d);
    EXPECT_EQ(d, "1234-5");
}

TEST(ShellSistema, FilesOpenAndPrintThroughTheShell) {
    PastaTemporaria pasta;
    const fs::path pdf = pasta.caminho / "nota.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    sys::RecordingShell gravador;
    // The shell is held by pointer to a local object, so it must be reset before the object goes
    // out of scope.
    sys::setShell(&gravador);
    EXPECT_TRUE(AbreArquivo(pdf.string()));
    EXPECT_TRUE(ImprimeArquivo(pdf.string()));
    EXPECT_FALSE(AbreArquivo((pasta.caminho / "falta.pdf").string()));
    EXPECT_FALSE(ImprimeArquivo(""));
    sys::setShell(nullptr);
    // The missing file and the empty path are refused before reaching the shell, so two requests
    // remain, in call order.
    ASSERT_EQ(gravador.requests().size(), 2u);
    EXPECT_EQ(gravador.requests()[0].verb, "open");
    EXPECT_EQ(gravador.requests()[0].show, sys::ShowWindow::Normal);
    EXPECT_EQ(gravador.requests()[1].verb, "print");
    EXPECT_EQ(gravador.requests()[1].show, sys::ShowWindow::Hidden);
    EXPECT_EQ(gravador.requests()[1].file, pdf.string());
}

TEST(ShellSistema, LibrariesAndTheMissingComServer) {
    EXPECT_TRUE(DLLCarregavel("libc.so.6"));
    EXPECT_FALSE(DLLCarregavel("PDFSplitMerge.DLL"));
    sys::RecordingShell gravador;
    sys::setShell(&gravador);
    InstalaPDFSplitMerge(true);
    RegistraDLL("", "PDFSplitMerge.DLL", true, true);
    EXPECT_FALSE(ExecutaElevado("regsvr32", "/s PDFSplitMerge.DLL"));
    sys::setShell(nullptr);
    // None of the install, register or elevated calls above may have launched anything.
    EXPECT_TRUE(gravador.requests().empty());
    EXPECT_EQ(CaminhoRegsvr32(), "");
    EXPECT_EQ(PastaDadosComuns(), "/var/lib");
    EXPECT_EQ(PastaEspecial(0x7F), "");
}

}  // namespace
}  // namespace shell
