// The screens' wiring at the console, through the built host on a fresh demo database: a grid's menu is
// reached only on its grid (a right click, or the grid with the focus), not from anywhere on the
// screen, and its shortcuts while the grid has the focus; a fuel material typed into a new item shows
// the cost tab's fuel columns; a look-up list prints the choices it offers and takes one by caption; a
// click on a list's column title sorts the list by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostRun.h"
#include "database/Database.h"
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
    HostRun r = roteiro(pasta.caminho, banco, "fora", cabecalho + "press Adiciona1\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(has(r.output, "o item de menu 'Adiciona1' não está ao alcance")) << r.output;
    // Opened on its grid it asks, as the tab's button does; then a new item of the fuel material.
    r = roteiro(pasta.caminho, banco, "no_controle",
                cabecalho + "menu grdOrdemCompra\npress Adiciona1\nanswer Não\npress b_add_item\ntype DBEdit1 7001\nkey Tab\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?")) << r.output;
    const size_t material = r.output.find("> key Tab");
    ASSERT_NE(material, std::string::npos) << r.output;
    EXPECT_FALSE(has(r.output.substr(0, material), "Qtde. Comb"));
    EXPECT_TRUE(has(r.output.substr(material), "| Valor | Qtde. Comb | Km Atual |")) << r.output.substr(material);
}

// The header's sub-grids answer their menus' keys while they have the focus: on the export-invoice
// grid Ctrl+Del removes the focused line after the question and Ins starts a line, whose invoice comes
// from its search and which the next Ins stores; on the due-date grid Ctrl+Del removes the title and
// Ins opens a new one.
TEST(HostLigacoes, InsAndCtrlDelOnTheHeadersSubGridsReachTheirMenus) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "atalhos.db").string();
    for (const char* sql :
         {"UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
          "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')",
          "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10')",
          "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (11, 1, 'INV-11')",
          "INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
          " VALUES (900, 1, 10, 5)"}) {
        const HostRun r = runHost("--db " + banco + " sql \"" + sql + "\"");
        ASSERT_EQ(r.exitCode, 0) << sql << "\n" << r.output;
    }
    HostRun r = roteiro(pasta.caminho, banco, "invoices",
                        "pick grd_NotasEntrada 1\npress B_Altera\ntab TabInvoice\npick grdInvoice 1\n"
                        "key Ctrl+Del\nanswer Sim\n"
                        "key Ins\nbutton grdInvoice 1 \"Número Invoice\"\npick DBGrid1 2\npress B_OK\n"
                        "cell grdInvoice 1 \"Valor Despesa\" 1235,06\nkey Ins\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "> key Ctrl+Del\n--- [Confirmação] Confirmação ---\nDeseja excluir registro?")) << r.output;
    auto s = database::openOrCreate(banco);
    auto linhas = s->query("SELECT ID_INVOICE, VALOR FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    ASSERT_EQ(linhas.rows.size(), 1u) << r.output;
    EXPECT_EQ(linhas.rows[0][0].asInt(), 11);
    EXPECT_DOUBLE_EQ(linhas.rows[0][1].asDouble(), 1235.06);

    r = roteiro(pasta.caminho, banco, "titulos",
                "type Word_Search 7701\npress btnLocaliza\npick grd_NotasEntrada 1\npress B_Altera\ntab TabSheetCusto\n"
                "pick grdTitulos 1\nkey Ctrl+Del\nanswer Sim\nkey Ins\npress B_Sair\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const auto titulos = s->query("SELECT T.NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N"
                                  " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 7701"
                                  " ORDER BY T.NUMERO_TITULO");
    ASSERT_EQ(titulos.rows.size(), 2u) << r.output;
    EXPECT_EQ(titulos.rows[0][0].asString(), "7701/2");
    // The farm's open advance is offered first; leaving it goes on to the new title.
    EXPECT_TRUE(has(r.output.substr(r.output.find("> key Ins")), "=== TF_Nota_Entrada_Detalhe_Titulo_Adiantamento")) << r.output;
    EXPECT_TRUE(has(r.output.substr(r.output.find("> press B_Sair")), "=== TF_Titulo_Pagar_Detalhe \"Título Pagar Detalhe\" ===")) << r.output;
}

// The first-generation header at the console: the freight-modality combo of the open CT-e 1034 offers
// the modalities' descriptions and stores the code of the one the clerk types; the freight grid of a
// new invoice carries its menu, "Adiciona" (Ins) and "Exclui" (Ctrl+Del), and Ins on the grid runs the
// add, which saves the header first (a blank header is refused by its save).
TEST(HostLigacoes, TheFirstGenerationFreightComboShowsDescriptionsAndItsGridAnswersIns) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "frete_v1.db").string();
    for (const char* sql : {"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
                            "UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM_FRETE = 9001, DESTINO_FRETE = 9002"
                            " WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 1034 AND ESPECIE = 'CTE'"}) {
        const HostRun r = runHost("--db " + banco + " sql \"" + sql + "\"");
        ASSERT_EQ(r.exitCode, 0) << sql << "\n" << r.output;
    }
    const std::string arquivo = (pasta.caminho / "frete_v1.script").string();
    std::ofstream(arquivo) << "pick DBGrid1 24\npress B_Altera\ntab tbsTransporte\n"
                              "type DBComboModalidadeFrete \"1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)\"\n"
                              "key Tab\npress B_Grava\nanswer OK\n";
    HostRun r = runHost("--db " + banco + " --script " + arquivo + " open-list-v1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(has(r.output, "[DBEdit4]: \"1034\"")) << r.output;
    EXPECT_TRUE(has(r.output, "lista Modalidade Frete [DBComboModalidadeFrete]: \"0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)\"\n"
                              "                opções: 0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF) | "
                              "1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB) | 2 - CONTRATACAO DO FRETE POR CONTA DE TERCEIROS | "
                              "3 - TRANSPORTE PROPRIO POR CONTA DO REMETENTE | 4 - TRANSPORTE PROPRIO POR CONTA DO DESTINATARIO | "
                              "9 - SEM OCORRENCIA DE TRANSPORTE\n"))
        << r.output;
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(s->scalar("SELECT TIPO_FRETE FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 1034"
                        " AND ESPECIE = 'CTE'")
                  .asString(),
              "F")
        << r.output;

    std::ofstream(arquivo) << "press B_Novo\ntab TabSheetFrete\nmenu DBGrid6\nkey Ins\nanswer OK\n";
    r = runHost("--db " + banco + " --script " + arquivo + " open-list-v1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "  menu de DBGrid6:\n    Adiciona (Ins) [Adiciona4]\n    Exclui (Ctrl+Del) [Exclui4]\n")) << r.output;
    const size_t ins = r.output.find("> key Ins");
    ASSERT_NE(ins, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(ins), "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada")) << r.output;
}

// A look-up list prints the rows it offers, as its drop-down shows them, and takes one by its caption
// in any case: the Safra modality of invoice 7701's first title, paying by a credit to an account.
TEST(HostLigacoes, ALookUpListPrintsItsChoicesAndTakesOneByItsCaption) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "safra.db").string();
    const HostRun r = roteiro(pasta.caminho, banco, "safra",
                              "type Word_Search 7701\npress btnLocaliza\npick grd_NotasEntrada 1\npress B_Altera\n"
                              "tab TabSheetCusto\npress b_modifica_vencimento\ntab TabSheet4\npress SpeedButton1\n"
                              "type DBEdit2 422\nkey Tab\ntype cmbSafraModalidade \"crédito em conta\"\n"
                              "press B_Grava\npress B_Grava\npress B_Grava\nclose\npress B_Sair\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "lista Forma de Lançamento [cmbSafraModalidade]: \"\"\n"
                              "        opções: Cobrança Outros Bancos | Cobrança Safra | Crédito em Conta | DOC | TED\n"))
        << r.output;
    auto s = database::openOrCreate(banco);
    const auto m = s->query(
        "SELECT M.MODALIDADE_PAGAMENTO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1' AND T.CODIGO_EMPRESA = 1");
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    EXPECT_EQ(m.rows[0][0].asString(), "CC");
}

// A grid cell with a drop-down list prints its entries under the grid and takes one by its caption in
// any case: the retained-ST format of NF-e 50003's first row on the NF-e 4.00 mapping screen.
TEST(HostLigacoes, AGridsDropDownCellPrintsItsChoicesAndTakesOneByItsCaption) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "formato.db").string();
    const HostRun criado = roteiro(pasta.caminho, banco, "cria", "close\n");
    ASSERT_EQ(criado.exitCode, 0) << criado.output;
    const std::string hoje =
        database::openOrCreate(banco)->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    const HostRun r = roteiro(pasta.caminho, banco, "formato",
                              "tab tsImportacaoXML\npress btnLocaliza\ncheck grd_ImportacaoXml 4 check\npress b_importa_nota\n"
                              "type edt_Data " + hoje + "\ntype edt_CategoriaEntrada 1\nkey Tab\n"
                              "edit cxGrid1 1 \"ICMS ST/Formato\" \"icms retido por st\"\nshow cxGrid1\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string opcoes =
        "    opções de ICMS ST/Formato: \"\" | ICMS Retido por ST | ICMS/ST Apurado no Momento da Entrada no Estabelecimento\n";
    const std::size_t editado = r.output.find("> edit cxGrid1 1 \"ICMS ST/Formato\"");
    ASSERT_NE(editado, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(0, editado), opcoes)) << r.output;
    const std::string grade = r.output.substr(r.output.find("> show cxGrid1"));
    const std::string primeira = grade.substr(grade.find("    1.* | "), grade.find('\n', grade.find("    1.* | ")) - grade.find("    1.* | "));
    EXPECT_TRUE(has(primeira, "| ICMS Retido por ST |")) << grade;
    EXPECT_TRUE(has(grade, opcoes)) << grade;
}

// The advances linked to invoice 7701, by number.
std::vector<std::string> adiantamentosDa7701(const std::string& banco) {
    auto s = database::openOrCreate(banco);
    std::vector<std::string> numeros;
    for (const auto& row : s->query("SELECT T.NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N"
                                    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 7701"
                                    " AND T.ORIGEM = 'A' ORDER BY T.NUMERO_TITULO")
                              .rows)
        numeros.push_back(row[0].asString());
    return numeros;
}

// The supplier's advances are chosen as a person chooses rows of the list: a click on the first, a
// Ctrl+click on the third (the console's select); "Adiciona no Vencimento" links those two to the
// invoice and the list offers only the one left.
TEST(HostLigacoes, SeveralAdvancesAreSelectedAndAddedToTheDueDates) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "adiantamentos.db").string();
    // A run of the job makes the database with the demo road's invoice 7701.
    const HostRun criado = roteiro(pasta.caminho, banco, "cria", "close\n");
    ASSERT_EQ(criado.exitCode, 0) << criado.output;
    ASSERT_EQ(hosttest::moreAdvancesOfFarm601(banco), "");
    const HostRun r = roteiro(pasta.caminho, banco, "adiantamentos",
                              "type Word_Search 7701\npress btnLocaliza\npick grd_NotasEntrada 1\npress B_Altera\n"
                              "tab TabSheetCusto\npick grdTitulos 1\nkey Ins\n"
                              "pick cxGrid1DBTableView1 1\nselect cxGrid1DBTableView1 3\npress \"Adiciona no Vencimento\"\n"
                              "press B_Sair\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string escolhidas = r.output.substr(r.output.find("> select cxGrid1DBTableView1 3"));
    EXPECT_TRUE(has(escolhidas, "    1. + | 1       |")) << escolhidas;
    EXPECT_TRUE(has(escolhidas, "    3.*+ | 1       |")) << escolhidas;
    EXPECT_TRUE(has(escolhidas, "legenda: * linha atual; + linha selecionada")) << escolhidas;
    EXPECT_EQ(adiantamentosDa7701(banco), (std::vector<std::string>{"AD-9103", "AD-9105"})) << r.output;
    const std::string depois = r.output.substr(r.output.find("> press \"Adiciona no Vencimento\""));
    EXPECT_TRUE(has(depois, "AD-9104")) << depois;
    EXPECT_FALSE(has(depois.substr(0, depois.find("> press B_Sair")), "AD-9105")) << depois;
}

// A column of the list's rows as `show DBGrid1` printed them after `command`, in the rows' order.
std::vector<std::string> colunaMostrada(const std::string& saida, const std::string& command, const std::string& titulo) {
    const std::size_t inicio = saida.find("> show DBGrid1\n", saida.find("> " + command + "\n"));
    std::istringstream linhas(saida.substr(inicio, saida.find("\n> ", inicio + 1) - inicio));
    const auto celulas = [](const std::string& linha) {
        std::vector<std::string> out;
        std::istringstream in(linha);
        for (std::string c; std::getline(in, c, '|');) out.push_back(std::regex_replace(c, std::regex("^\\s+|\\s+$"), ""));
        return out;
    };
    static const std::regex linha(R"(^\s+\d+\.)");
    std::vector<std::string> valores;
    std::size_t coluna = 0;
    for (std::string l; std::getline(linhas, l);) {
        const std::vector<std::string> c = celulas(l);
        if (!coluna) {
            if (const auto t = std::find(c.begin(), c.end(), titulo); t != c.end()) coluna = std::size_t(t - c.begin());
        } else if (std::regex_search(l, linha) && coluna < c.size()) {
            valores.push_back(c[coluna]);
        }
    }
    return valores;
}

// The first-generation list sorts by the column whose title is clicked, named by its caption or field.
TEST(HostLigacoes, AClickOnTheListsColumnTitleSortsTheListByIt) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "titulo.db").string();
    const HostRun desligada = runHost("--db " + banco + " sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"");
    ASSERT_EQ(desligada.exitCode, 0) << desligada.output;
    const std::string arquivo = (pasta.caminho / "titulo.script").string();
    std::ofstream(arquivo) << "press b_executa\ntitle DBGrid1 \"Razão Social\"\nshow DBGrid1\n"
                              "title DBGrid1 VALOR_TOTAL\nshow DBGrid1\nclose\n";
    const HostRun r = runHost("--db " + banco + " --script " + arquivo + " open-list-v1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> nomes = colunaMostrada(r.output, "title DBGrid1 \"Razão Social\"", "Razão Social");
    ASSERT_GT(nomes.size(), 10u) << r.output;
    EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end())) << r.output;
    std::vector<double> valores;
    for (std::string v : colunaMostrada(r.output, "title DBGrid1 VALOR_TOTAL", "Valor Total"))
        valores.push_back(std::stod(std::regex_replace(std::regex_replace(v, std::regex("\\."), ""), std::regex(","), ".")));
    EXPECT_EQ(valores.size(), nomes.size());
    EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end())) << r.output;
}

}  // namespace
