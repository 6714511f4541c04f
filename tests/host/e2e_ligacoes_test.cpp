// The screens' wiring at the console, through the built host on a fresh demo database: a grid's menu is
// reached only on its grid (a right click, or the grid with the focus), not from anywhere on the
// screen; a fuel material typed into a new item shows the cost tab's fuel columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostRun.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;

HostRun roteiro(const std::filesystem::path& pasta, const std::string& banco, const std::string& nome, const std::string& texto) {
    const std::string arquivo = (pasta / (nome + ".script")).string();
    std::ofstream(arquivo) << texto;
    return runHost("--db " + banco + " --script " + arquivo);
}

TEST(HostLigacoes, AGridsMenuIsReachedOnItsGridAndAFuelMaterialShowsItsColumns) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "ligacoes.db").string();
    // The demo's category asks for cost objects by item and for the equipment; material 7001 is of the
    // companies' fuel group and family.
    for (const char* sql :
         {"UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1, INFORMAR_EQUIPAMENTO_ITEM = 1",
          "UPDATE KORVA_MAT.MATERIAL SET CODIGO_GRUPO = 9, CODIGO_FAMILIA = 9 WHERE CODIGO_MATERIAL = 7001",
          "INSERT INTO KORVA_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_GRUPO_COMBUSTIVEL, CODIGO_FAMILIA_COMBUSTIVEL)"
          " SELECT CODIGO_EMPRESA, 9, 9 FROM KORVA_FIS.EMPRESA"}) {
        const HostRun r = runHost("--db " + banco + " sql \"" + sql + "\"");
        ASSERT_EQ(r.exitCode, 0) << sql << "\n" << r.output;
    }
    const std::string cabecalho = "pick grd_NotasEntrada 1\npress B_Altera\n";
    // The orders grid's menu, with another control focused: refused.
    HostRun r = roteiro(pasta.caminho, banco, "fora", cabecalho + "press AdicionaOrdem1\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(has(r.output, "o item de menu 'AdicionaOrdem1' não está ao alcance")) << r.output;
    // Opened on its grid it asks, as the tab's button does; then a new item of the fuel material.
    r = roteiro(pasta.caminho, banco, "no_controle",
                cabecalho + "menu grdOrdemCompra\npress AdicionaOrdem1\nanswer Não\npress b_add_item\ntype DBEdit1 7001\nkey Tab\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?")) << r.output;
    const size_t material = r.output.find("> key Tab");
    ASSERT_NE(material, std::string::npos) << r.output;
    EXPECT_FALSE(has(r.output.substr(0, material), "Qtde. Comb"));
    EXPECT_TRUE(has(r.output.substr(material), "| Valor | Qtde. Comb | Km Atual |")) << r.output.substr(material);
}

}  // namespace
