// The wrong results a person met on the demo's roads, each taken again by the console commands a person
// types, on a fresh demo database: a value too long for its field, a payable title without a due date,
// the payables of an invoice above its total, the remaining amount after an import, the list's search
// after an import, one NF-e imported first or after a typed invoice, the header's buttons after a
// reopening and a closing, and a header without items or titles at its closing.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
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
                                "answer OK\n"
                                "type edtSerie ABCDEFGHIJ\n"
                                "answer OK\n"
                                "type edtSerie 1\n" +
                                cabecalho("8811").substr(std::string("press B_Novo\n").size()) +
                                "press b_add_item\n"
                                "type DBEdit1 2001\n"
                                "key Tab\n"
                                "type DBMemo1 " + detalhes + "\n"
                                "answer OK\n" +
                                std::string(kItem).substr(std::string("press b_add_item\ntype DBEdit1 2001\nkey Tab\n").size()) +
                                "press B_Sair\nanswer Não\nclose\n";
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

}  // namespace
