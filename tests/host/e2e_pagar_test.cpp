// A payable title's PIX payment taken at the console on a fresh demo database through the built host:
// the telephone key typed as a clerk types it gets the country code the form puts in front, and is
// stored so with the modality.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

// Invoice 7701's first title, a new modality through Itaú paying by a PIX transfer to the key typed,
// saved with the title and the invoice.
std::string pixItau(const std::string& tipo, const std::string& chave) {
    return "type Word_Search 7701\n"
           "press btnLocaliza\n"
           "pick grd_NotasEntrada 1\n"
           "press B_Altera\n"
           "tab TabSheetCusto\n"
           "press b_modifica_vencimento\n"
           "tab TabSheet4\n"
           "press SpeedButton1\n"
           "type DBEdit2 341\n"
           "key Tab\n"
           "type dbFormaLancamentoItau \"PIX TRANSFERÊNCIA\"\n"
           "type cxTipoChave \"" + tipo + "\"\n"
           "type memoChave \"" + chave + "\"\n"
           "key Tab\n"
           "type cxDBRG_itau_pix Fornecedores\n"
           "press B_Grava\n"
           "press B_Grava\n"
           "press B_Grava\n"
           "close\n"
           "press B_Sair\n";
}

TEST(EstradasPagar, APixKeyTypedAtTheConsoleTakesTheShapeTheFormGivesIt) {
    struct Caso {
        const char* tipo;
        const char* digitado;
        const char* gravado;
    };
    for (const Caso& k : {Caso{"Telefone", "11987654321", "+5511987654321"},
                          Caso{"Telefone", "(11) 98765-4321", "+5511987654321"},
                          Caso{"CPF/CNPJ", "123.456.789-01", "12345678901"},
                          Caso{"E-mail", "fulano@empresa.com", "FULANO@EMPRESA.COM"}}) {
        shell::teste::PastaTemporaria pasta;
        const std::string banco = (pasta.caminho / "pix.db").string();
        HostRun r = runScript(pasta.caminho, "pix", pixItau(k.tipo, k.digitado));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto s = database::openOrCreate(banco);
        const auto m = s->query(
            "SELECT M.MODALIDADE_PAGAMENTO, M.CHAVE_PIX FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T"
            " WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1' AND T.CODIGO_EMPRESA = 1");
        ASSERT_EQ(m.rows.size(), 1u) << k.digitado << "\n" << r.output;
        EXPECT_EQ(m.rows[0][0].asString(), "45");
        EXPECT_EQ(m.rows[0][1].asString(), k.gravado) << k.digitado;
    }
}

}  // namespace
