// The wrong results a person met on the demo's roads, each taken again by the console commands a person
// types, on a fresh demo database: a value too long for its field, a payable title without a due date,
// the payables of an invoice above its total, the remaining amount after an import, the list's search
// after an import, one NF-e imported first or after a typed invoice, the header's buttons after a
// reopening and a closing, a header without items or titles at its closing, and a receivable's stored
// slip that cannot be opened.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

// Two days before today: an emission the entry of today always follows.
std::string anteontem() {
    const std::time_t t = std::time(nullptr) - 2 * 86400;
    std::tm d{};
    localtime_r(&t, &d);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &d);
    return texto;
}

// The header of a purchase of consumables from supplier 102, number `numero`.
std::string cabecalho(const std::string& numero, const std::string& total = "1575") {
    return "press B_Novo\n"
           "type DBEdit28 4\n"
           "type edtCodigoFornecedor 102\n"
           "type edtNotaEntrada " + numero + "\n"
           "type edtDataEmissao " + anteontem() + "\n"
           "type edtTotalProdutos " + (total == "1575" ? std::string("1500") : total) + "\n" +
           (total == "1575" ? "type edtValorIpi 75\n" : "") +
           "type edtValorTotal " + total + "\n";
}

// One item of packaging boxes worth 1.500,00 with ICMS, IPI and PIS/COFINS, through the item form.
const char* const kItem =
    "press b_add_item\n"
    "type DBEdit1 2001\n"
    "key Tab\n"
    "type DBEdit13 60\n"
    "type DBEdit3 25\n"
    "type DBEdit18 2556\n"
    "type DBEdit20 000\n"
    "type DBEdit4 12\n"
    "key Tab\n"
    "tab TS_IPI\n"
    "type DBEdit38 00\n"
    "type DBEdit5 5\n"
    "key Tab\n"
    "tab TS_PISCOFINS\n"
    "type DBEdit51 50\n"
    "key Tab\n"
    "type DBEdit53 1,65\n"
    "key Tab\n"
    "type DBEdit54 7,6\n"
    "key Tab\n"
    "press B_Grava\n";

db::Value valor(const std::string& banco, const std::string& sql) {
    auto s = database::openOrCreate(banco);
    return s->scalar(sql);
}

std::string banco(const shell::teste::PastaTemporaria& pasta, const char* nome) {
    return (pasta.caminho / (std::string(nome) + ".db")).string();
}

// A number of 30 digits in "Número", ten letters in "Série" and 5.599 characters in the item's
// "Detalhes" are each refused as they are typed, on that field and by its caption; the road goes on
// and the invoice is stored with what fitted.
TEST(EstradaDesvios, AValueThatDoesNotFitIsRefusedOnItsFieldByItsCaptionAndTheRoadGoesOn) {
    shell::teste::PastaTemporaria pasta;
    const std::string detalhes(5599, 'd');
    const std::string roteiro = "press B_Novo\n"
                                "type edtNotaEntrada 123456789012345678901234567890\n"
                                "press OK\n"
                                "type edtSerie ABCDEFGHIJ\n"
                                "press OK\n"
                                "type edtSerie 1\n" +
                                cabecalho("8811").substr(std::string("press B_Novo\n").size()) +
                                "press b_add_item\n"
                                "type DBEdit1 2001\n"
                                "key Tab\n"
                                "type DBMemo1 " + detalhes + "\n"
                                "press OK\n" +
                                std::string(kItem).substr(std::string("press b_add_item\ntype DBEdit1 2001\nkey Tab\n").size()) +
                                "press B_Sair\nclose\n";
    const HostRun r = runScript(pasta.caminho, "campos", roteiro);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "'123456789012345678901234567890' não cabe: no máximo 10 dígitos inteiros para o campo 'Número'"))
        << r.output;
    EXPECT_TRUE(has(r.output, "O texto tem 10 caracteres; cabem no máximo 3 para o campo 'Série'")) << r.output;
    EXPECT_TRUE(has(r.output, "O texto tem 5599 caracteres; cabem no máximo 255 para o campo 'Detalhes'")) << r.output;
    EXPECT_FALSE(has(r.output, "ORA-")) << r.output;
    EXPECT_FALSE(has(r.output, "E29")) << r.output;
    const std::string b = banco(pasta, "campos");
    EXPECT_EQ(valor(b, "SELECT SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8811").asString(), "1");
    EXPECT_EQ(valor(b, "SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N WHERE"
                       " I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 8811 AND I.DETALHES IS NULL")
                  .asInt(),
              1)
        << r.output;
}

// The titles of a typed invoice through the payable title form: "Adiciona" of the modality tab on a new
// title without due dates is refused by the title's own checks and stores nothing ("Sair", "Não" leave
// nothing behind); with its due dates the title is stored before its modality; a second "Adiciona" on
// the financial tab proposes nothing more, the invoice being covered; the closing then closes it.
TEST(EstradaDesvios, NoTitleWithoutDueDateAndNoTitleBeyondTheInvoicesTotal) {
    shell::teste::PastaTemporaria pasta;
    const std::string roteiro = cabecalho("8801") + kItem +
                                "tab TabSheetCusto\n"
                                "press b_add_vencimento\n"
                                "tab TabSheet4\n"
                                "press SpeedButton1\n"
                                "answer OK\n"
                                "press B_Sair\n"
                                "answer Não\n"
                                "press b_add_vencimento\n"
                                "type DBDateEdit2 15/01/2099\n"
                                "key Tab\n"
                                "type DBDateEdit3 15/01/2099\n"
                                "key Tab\n"
                                "tab TabSheet4\n"
                                "press SpeedButton1\n"
                                "press B_Sair\n"
                                "answer Não\n"
                                "press B_Sair\n"
                                "press b_add_vencimento\n"
                                "press B_Grava\n"
                                "close\n";
    const HostRun r = runScript(pasta.caminho, "titulos", roteiro);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "O campo \"Vencimento Original\" precisa ser preenchido! O título não foi gravado.")) << r.output;
    const std::string b = banco(pasta, "titulos");
    const std::string daNota =
        " FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
        " AND N.NOTA_ENTRADA = 8801";
    EXPECT_EQ(valor(b, "SELECT COUNT(*)" + daNota + " AND (T.DATA_VENCIMENTO IS NULL OR T.DATA_VENCIMENTO_ORIGINAL IS NULL)").asInt(),
              0);
    EXPECT_EQ(valor(b, "SELECT COUNT(*)" + daNota).asInt(), 1) << r.output;
    EXPECT_DOUBLE_EQ(valor(b, "SELECT SUM(T.VALOR)" + daNota).asDouble(), 1575);
    EXPECT_EQ(valor(b, "SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8801").asString(), "F") << r.output;
}

// The inbox's NF-e 50003 through the mapping screen: the category, the entry date and the one material
// the supplier has not taught yet; "Importar" stores and closes it and the header comes up.
std::string importa50003() {
    const std::time_t t = std::time(nullptr);
    std::tm d{};
    localtime_r(&t, &d);
    char hoje[16];
    std::strftime(hoje, sizeof hoje, "%d/%m/%Y", &d);
    return std::string("tab tsImportacaoXML\n"
                       "press btnLocaliza\n"
                       "check grd_ImportacaoXml 4 check\n"
                       "press b_importa_nota\n"
                       "type edt_Data ") + hoje + "\n"
           "type edt_CategoriaEntrada 1\n"
           "key Tab\n"
           "edit cxGrid1 2 ProdutoPara 8102\n"
           "press B_Grava\n"
           "answer OK\n";
}

// What an import stored for NF-e 50003: its items' costs, credits and taxes, its tax lines and its titles.
std::string gravado(const std::string& b) {
    auto s = database::openOrCreate(b);
    std::string texto;
    const std::string nota = "(SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003)";
    for (const std::string& sql :
         {"SELECT CODIGO_MATERIAL, VALOR_UNITARIO, CREDITA_ICMS, CREDITA_IPI, CREDITA_PIS, CREDITA_COFINS, VALOR_TOTAL,"
          " VALOR_ICMS_NFE, VALOR_IPI_NFE, VALOR_PIS_NFE, VALOR_COFINS_NFE, SITUACAO_TRIBUTARIA_PIS"
          " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota + " ORDER BY CODIGO_MATERIAL",
          "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, IMPOSTO_CREDITADO FROM KORVA_MAT.TRIBUTACAO_ENTRADA"
          " WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota + " ORDER BY 1, 2, 3, 4",
          "SELECT NUMERO_TITULO, VALOR, TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') FROM KORVA_FIN.TITULO_PAGAR"
          " WHERE SEQUENCIAL_NOTA_ENTRADA = " + nota + " ORDER BY 1",
          std::string("SELECT SITUACAO, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003")}) {
        for (const auto& linha : s->query(sql).rows) {
            for (const auto& v : linha) texto += v.asString() + " | ";
            texto += "\n";
        }
        texto += "--\n";
    }
    return texto;
}

// One NF-e imported first in a session, or after a typed invoice in the same session, stores the same
// costs, credits, taxes and titles (the item form the typed invoice used kept that item's tax codes and
// laid their credits over the imported salt). After the import the list finds the other invoices again,
// and the reopened imported invoice proposes no further title: its two titles cover it.
TEST(EstradaDesvios, OneNfeStoresTheSameWhateverTheSessionDidBeforeAndTheListSearchesAsBefore) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = runScript(pasta.caminho, "primeira", importa50003() + "press B_Sair\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string primeira = gravado(banco(pasta, "primeira"));
    EXPECT_TRUE(has(primeira, "8101 | 35.4375 | 1 | ")) << primeira;
    EXPECT_TRUE(has(primeira, "F | 2941.2 | ")) << primeira;

    r = runScript(pasta.caminho, "depois",
                  cabecalho("8801") + kItem +
                      "tab TabSheetCusto\npress b_add_vencimento\ntype DBDateEdit2 15/01/2099\nkey Tab\n"
                      "type DBDateEdit3 15/01/2099\nkey Tab\npress B_Grava\npress B_Grava\n" +
                      importa50003() +
                      // Its financial tab's "Adiciona" finds nothing left to owe; reopened, its access key is
                      // still there.
                      "tab TabSheetCusto\n"
                      "press b_add_vencimento\n"
                      "press b_conferir_nota\n"
                      "press b_add_vencimento\n"
                      "press B_Sair\n"
                      // The list's search is its own again: the typed invoice is found by its number.
                      "tab tsNotasEntrada\n"
                      "press CkbFechadas\n"
                      "type Word_Search 8801\n"
                      "press btnLocaliza\n"
                      "pick grd_NotasEntrada 1\n"
                      "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string b = banco(pasta, "depois");
    std::string depois = gravado(b);
    // The reopening is the only difference the second session made on purpose.
    const auto aberta = depois.find("A | 2941.2 | ");
    ASSERT_NE(aberta, std::string::npos) << depois;
    depois.replace(aberta, 1, "F");
    EXPECT_EQ(depois, primeira);
    EXPECT_DOUBLE_EQ(valor(b, "SELECT SUM(VALOR) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA ="
                              " (SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003)")
                         .asDouble(),
                     2941.2);
    EXPECT_FALSE(has(r.output.substr(r.output.rfind("> press b_add_vencimento")), "TF_Titulo_Pagar_Detalhe")) << r.output;
    const std::string busca = r.output.substr(r.output.rfind("> press btnLocaliza"));
    EXPECT_TRUE(has(busca, "| 8801 ")) << busca;
}

// After "Reabrir Nota" the header is open ("Fechar Nota", its item buttons enabled); after "Fechar Nota"
// it is closed again: "Reabrir Nota" and the item buttons disabled, without leaving the screen.
TEST(EstradaDesvios, TheHeadersButtonsFollowTheStatusAfterEachReopeningAndClosing) {
    shell::teste::PastaTemporaria pasta;
    const HostRun r = runScript(pasta.caminho, "botoes",
                                cabecalho("8801") + kItem +
                                    "tab TabSheetCusto\npress b_add_vencimento\ntype DBDateEdit2 15/01/2099\nkey Tab\n"
                                    "type DBDateEdit3 15/01/2099\nkey Tab\npress B_Grava\npress B_Grava\n"
                                    "press CkbFechadas\ntype Word_Search 8801\npress btnLocaliza\npick grd_NotasEntrada 1\n"
                                    "press B_Altera\n"
                                    "tab TabSheetItens\n"
                                    "press b_conferir_nota\n"
                                    "show\n"
                                    "press b_conferir_nota\n"
                                    "show\n"
                                    "press B_Sair\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto reaberta = r.output.rfind("> show");
    const auto primeiro = r.output.rfind("> show", reaberta - 1);
    ASSERT_NE(primeiro, std::string::npos) << r.output;
    const std::string aberta = r.output.substr(primeiro, reaberta - primeiro), fechada = r.output.substr(reaberta);
    EXPECT_TRUE(has(aberta, "botão b_conferir_nota \"Fechar Nota\"")) << aberta;
    EXPECT_TRUE(has(aberta, "botão b_add_item \"Adiciona\"\n")) << aberta;
    EXPECT_TRUE(has(fechada, "botão b_conferir_nota \"Reabrir Nota\"")) << fechada;
    EXPECT_TRUE(has(fechada, "botão b_add_item \"Adiciona\" (desabilitado)")) << fechada;
    EXPECT_EQ(valor(banco(pasta, "botoes"), "SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8801").asString(),
              "F");
}

// A header with a products total and neither items nor titles does not close: its closing finds the
// missing items mandatory, and the invoice is left with its divergences, not closed.
TEST(EstradaDesvios, AHeaderWithoutItemsOrTitlesDoesNotClose) {
    shell::teste::PastaTemporaria pasta;
    const HostRun r = runScript(pasta.caminho, "vazia",
                                cabecalho("8802", "100") + "press B_Grava\n"
                                "type Word_Search 8802\npress btnLocaliza\npick grd_NotasEntrada 1\npress B_Altera\n"
                                "press b_conferir_nota\npress B_Sair\npress B_Sair\nanswer Sim\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Nota de Entrada sem itens")) << r.output;
    EXPECT_EQ(valor(banco(pasta, "vazia"), "SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8802").asString(),
              "D");
}

// The customer print of the road's invoice: its IPI and total in their boxes, the nature and its CFOP
// apart on their line.
TEST(EstradaDesvios, TheFenvaraPrintShowsTheInvoicesIpiAndTotalAndTheNatureApartFromItsCfop) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = runScript(pasta.caminho, "impressa",
                          cabecalho("8801") + kItem +
                              "tab TabSheetCusto\npress b_add_vencimento\ntype DBDateEdit2 15/01/2099\nkey Tab\n"
                              "type DBDateEdit3 15/01/2099\nkey Tab\npress B_Grava\npress B_Grava\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string b = banco(pasta, "impressa");
    const std::string chave = valor(b, "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 8801").asString();
    const std::string nome = valor(b, "SELECT NOME FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 2556").asString();
    r = runHost("--db " + b + " print imprime_nota_entrada_fenvara " + chave);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Line 11: the nature's name from column 1, its CFOP from column 33, a blank between them.
    const std::string linha11 = nome.substr(0, 31) + std::string(32 - std::min<std::size_t>(nome.size(), 31), ' ') + "2556";
    EXPECT_TRUE(has(r.output, linha11)) << linha11 << "\n" << r.output;
    // Line 60: the freight at column 8, the IPI at column 70, the invoice's total right-aligned from 82.
    const auto totais = r.output.find("\n       0,00            0,00 ");
    ASSERT_NE(totais, std::string::npos) << r.output;
    const std::string linha60 = r.output.substr(totais + 1, r.output.find('\n', totais + 1) - totais - 1);
    EXPECT_EQ(linha60.substr(69, 5), "75,00") << linha60;
    EXPECT_EQ(linha60.substr(81), "  1.575,00") << linha60;
}

// A receivable's stored slip that is no PDF cannot be merged nor opened: the slip job says so and ends
// with 1, not as a slip shown.
TEST(EstradaDesvios, ASlipThatCannotBeOpenedEndsTheSlipJobWithAnError) {
    shell::teste::PastaTemporaria pasta;
    const std::string b = banco(pasta, "boleto");
    HostRun r = runHost("--db " + b + " boleto 101");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(has(r.output, "arquivo aberto: ")) << r.output;
    database::openOrCreate(b)->execute(
        "UPDATE KORVA_FIN.TITULO_RECEBER_BOLETO SET BOLETO_IMPRESSO = :B WHERE SEQUENCIAL_TITULO_RECEBER = 101",
        {{"B", db::Value::blob(db::Blob{'n', 'a', 'o', ' ', 'p', 'd', 'f'})}});
    r = runHost("--db " + b + " boleto 101");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "erro: O boleto do título 101 não pôde ser aberto.")) << r.output;
    EXPECT_FALSE(has(r.output, "arquivo aberto: ")) << r.output;
    EXPECT_FALSE(has(r.output, "linha digitável: ")) << r.output;
}

}  // namespace
