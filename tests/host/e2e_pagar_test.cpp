// Payables roads taken at the console on a fresh demo database through the built host: a title's PIX
// payment, whose telephone key typed as a clerk types it gets the country code the form puts in front
// and is stored so with the modality; the bank register reached from the modality, a bank's cheque
// positions and a statement mapping onto the demo's bank histories; a cost row of a title distributed
// and removed with its totals; an advance's compensation.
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

namespace {

// The bank register opened from the Bradesco sheet's "Cadastrar Bancos" of invoice 7701's first title,
// Bradesco's record form altered, then `passos`.
std::string registroBradesco(const std::string& passos) {
    return "type Word_Search 7701\n"
           "press btnLocaliza\n"
           "pick grd_NotasEntrada 1\n"
           "press B_Altera\n"
           "tab TabSheetCusto\n"
           "press b_modifica_vencimento\n"
           "tab TabSheet4\n"
           "press SpeedButton1\n"
           "type DBEdit2 237\n"
           "key Tab\n"
           "press SpeedButton7\n"
           "pick DBGrid1 5\n"
           "press B_Altera\n" +
           passos;
}

}  // namespace

// The clerk sets the cheque's year and due-date positions, then maps a statement text onto the demo's
// bank histories: a debit history refused as the credit one, the mapping stored with the bank saved
// before it.
TEST(EstradasPagar, ABanksChequePositionsAndAStatementMappingAreStoredFromTheRegister) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "registro.db").string();
    HostRun r = runScript(pasta.caminho, "registro",
                          registroBradesco("tab TabCheque\n"
                                           "press btnAno\n"
                                           "type Linha 12\n"
                                           "type Coluna 40\n"
                                           "type \"Qtd. Caracteres\" \"2 - AA\"\n"
                                           "press B_Sair\n"
                                           "press btnVencimento\n"
                                           "type Linha 3\n"
                                           "type Descrição \"BOM PARA DIA \"\n"
                                           "press B_Sair\n"
                                           "tab TabExtrato\n"
                                           "press B_AdicionaExtrato\n"
                                           "type Descrição \"ted recebida\"\n"
                                           "type \"Histórico Bancário Crédito\" 201\n"
                                           "key Tab\n"
                                           "answer OK\n"
                                           "type \"Histórico Bancário Crédito\" 101\n"
                                           "key Tab\n"
                                           "type \"Histórico Bancário Débito\" 201\n"
                                           "key Tab\n"
                                           "type \"Forma Busca\" \"Texto Iniciado Por\"\n"
                                           "press B_Grava\n"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(hosttest::has(r.output, "Histórico Bancário não é do tipo 'Crédito'.")) << r.output;
    auto s = database::openOrCreate(banco);
    const auto m = s->query(
        "SELECT CODIGO_BANCO, HISTORICO_CORRESPONDENTE, CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO,"
        " FORMA_BUSCA_HIST_BANCARIO FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO");
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asInt(), 237);
    EXPECT_EQ(l[1].asString(), "TED RECEBIDA");
    EXPECT_EQ(l[2].asInt(), 101);
    EXPECT_EQ(l[3].asInt(), 201);
    EXPECT_EQ(l[4].asInt(), 1);
    EXPECT_EQ(l[5].asInt(), 1);
    const auto b = s->query(
        "SELECT LINHA_ANO, COLUNA_ANO, ANO_QUANTIDADE_CASAS, LINHA_VENCIMENTO, DESCRICAO_VENCIMENTO FROM KORVA_FIN.BANCO"
        " WHERE CODIGO_BANCO = 237");
    ASSERT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.rows[0][0].asInt(), 12);
    EXPECT_EQ(b.rows[0][1].asInt(), 40);
    EXPECT_EQ(b.rows[0][2].asInt(), 2);
    EXPECT_EQ(b.rows[0][3].asInt(), 3);
    EXPECT_EQ(b.rows[0][4].asString(), "BOM PARA DIA ");
}

// The clerk distributes part of invoice 7701's first title to the demo's expense item and cost object:
// the totals show what is distributed and what is still to distribute in the currency's mask; the row
// removed again leaves the whole value to distribute.
TEST(EstradasPagar, ACostRowIsDistributedAndRemovedWithItsTotals) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = (pasta.caminho / "custos.db").string();
    const std::string abre =
        "type Word_Search 7701\n"
        "press btnLocaliza\n"
        "pick grd_NotasEntrada 1\n"
        "press B_Altera\n"
        "tab TabSheetCusto\n"
        "press b_modifica_vencimento\n"
        "tab TabSheet2\n";
    HostRun r = runScript(pasta.caminho, "custos",
                          abre + "press b_adiciona\n"
                                 "type Valor 10000\n"
                                 "type Empenho 3101\n"
                                 "key Tab\n"
                                 "type \"Objeto Custo\" 10\n"
                                 "key Tab\n"
                                 "press B_Grava\n"
                                 "show\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string tela = r.output.substr(r.output.rfind("> show"));
    EXPECT_TRUE(hosttest::has(tela, "| 10.000,00 | ABATE        | (3101) COMPRA DE GADO |")) << tela;
    EXPECT_TRUE(hosttest::has(tela, "rótulo DBText11 \"10.000,00\"")) << "distributed\n" << tela;
    EXPECT_TRUE(hosttest::has(tela, "rótulo DBText12 \"6.250,00\"")) << "still to distribute\n" << tela;
    {
        auto s = database::openOrCreate(banco);
        const auto c = s->query(
            "SELECT C.VALOR, C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T"
            " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1'");
        ASSERT_EQ(c.rows.size(), 1u) << r.output;
        EXPECT_DOUBLE_EQ(c.rows[0][0].asDouble(), 10000);
        EXPECT_EQ(c.rows[0][1].asInt(), 3101);
        EXPECT_EQ(c.rows[0][2].asInt(), 10);
    }
    r = runScript(pasta.caminho, "custos", abre + "pick DBGrid2 1\npress b_exclui\nanswer Sim\nanswer OK\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(hosttest::has(r.output, "Atenção! Faltam 16250 a serem distribuídos na apuração dos custos!!!")) << r.output;
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(s->scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T"
                        " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1'")
                  .asInt(),
              0)
        << r.output;
}

// The supplier's advance used up on its closed invoice 1306: the advance's invoice tab is its
// compensation, the invoice it was compensated on with the advance's part, the title the advance paid,
// and the advance's value, what is compensated and nothing left.
TEST(EstradasPagar, AnAdvanceShowsItsCompensationOnItsInvoiceTab) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = runScript(pasta.caminho, "adiantamento",
                          "press CkbFechadas\n"
                          "type Word_Search 1306\n"
                          "press btnLocaliza\n"
                          "pick grd_NotasEntrada 1\n"
                          "press B_Altera\n"
                          "tab TabSheetCusto\n"
                          "press b_modifica_vencimento\n"
                          "tab TabSheet6\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string tela = r.output.substr(r.output.rfind("> tab TabSheet6"));
    EXPECT_TRUE(hosttest::has(tela, "aba TabSheet6 \"Compensação\"")) << tela;
    // The demo's dates follow the day it is made: the rows are checked beside them.
    EXPECT_TRUE(hosttest::has(tela, "| 1 - COMPRA DE MATERIA-PRIMA | 22.222,08   | 3.000,00   | 3.000,00           |")) << tela;
    EXPECT_TRUE(hosttest::has(tela, "| 9102  | 1306/1 | AGROPECUARIA VALE VERDE |")) << tela;
    EXPECT_TRUE(hosttest::has(tela, "| 2.000,00   |")) << tela;
    for (const char* total : {"rótulo DBText30 \"5.000,00\"", "rótulo DBText31 \"5.000,00\"", "rótulo DBText32 \"0,00\"",
                              "rótulo DBText33 \"0,00\""})
        EXPECT_TRUE(hosttest::has(tela, total)) << total << "\n" << tela;
}
