// The roads of the demo beside the typed invoice, each as a person takes it at the console on a fresh
// demo database through the built host: a payable title paid by a typed slip line through its payment
// modality; the document manager sending, consulting, printing and cancelling an NF-e against the
// demo's document server, previewing it, printing on the server's printer and voiding a range, and
// the server refusing an NF-e without its recipient or totals; the manager when no server answers;
// both CT-e of the inbox mapped and closed with their titles in one session; an inbox import after a
// search of the list, and the line that says when the search text hides every row; a second conclusive
// manifest refused; the slip of each demo receivable; the first-generation list opening an invoice with
// its items; a customer print whose totals are the invoice's; and every road one after another in one
// session.
// The library's build has OpenSSL support: its declarations must say so too.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>

#include "HostRun.h"
#include "fiscalxml/nfe400.h"
#include "platform/xml/bind/BoundDocument.h"
#include "database/Database.h"
#include "host/demo/ServidorDocumentosDemo.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;

// A fresh demo database in the folder, made by the host as scripts/demo makes it; `porta` points the
// company's document-server setting at a server on 127.0.0.1 (0: left as the demo has it).
std::string bancoDemo(const std::filesystem::path& pasta, const std::string& nome, int porta = 0) {
    const std::string banco = (pasta / (nome + ".db")).string();
    HostRun r = runHost("--db " + banco + " sql \"SELECT COUNT(*) FROM KORVA_FIS.EMPRESA\"");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (porta) {
        r = runHost("--db " + banco + " sql \"UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = " +
                    std::to_string(porta) + " WHERE CODIGO_EMPRESA = 1\"");
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    return banco;
}

HostRun roteiro(const std::filesystem::path& pasta, const std::string& banco, const std::string& nome,
                const std::string& texto, const std::string& extra = "") {
    const std::string arquivo = (pasta / (nome + ".script")).string();
    std::ofstream(arquivo) << texto;
    return runHost("--db " + banco + " --script " + arquivo + (extra.empty() ? "" : " " + extra));
}

// -- payables: a title paid by a slip of another bank ------------------------------------------------

// Those columns of the modality rows of invoice 7701's first title.
db::ResultSet modalidade7701(const std::string& banco, const std::string& colunas) {
    return database::openOrCreate(banco)->query("SELECT " + colunas +
                                                " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T"
                                                " WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR"
                                                " AND T.NUMERO_TITULO = '7701/1' AND T.CODIGO_EMPRESA = 1");
}

// Modulo 10 of a field of the typeable line (weights 2 and 1 from the right, digits of a product summed).
int modulo10(const std::string& s) {
    int soma = 0, peso = 2;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        const int p = (*it - '0') * peso;
        soma += p / 10 + p % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

// Modulo 11 of the bar code without its check digit (weights 2 to 9; 0, 1 and 10 give 1).
int modulo11(const std::string& s) {
    int soma = 0, peso = 2;
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = 11 - soma % 11;
    return r == 0 || r == 1 || r >= 10 ? 1 : r;
}

// The typeable line of an Itaú slip of 16.250,00 due on factor 1694 (17/01/2027), built by the
// FEBRABAN rules: three fields of the free field with their check digits, the general check digit,
// the factor and the value.
std::string linhaItau() {
    const std::string banco = "3419", livre = "1091234567811234123456000", fator = "1694", valor = "0001625000";
    const int geral = modulo11(banco + fator + valor + livre);
    const std::string c1 = banco + livre.substr(0, 5), c2 = livre.substr(5, 10), c3 = livre.substr(15, 10);
    return c1 + std::to_string(modulo10(c1)) + c2 + std::to_string(modulo10(c2)) + c3 + std::to_string(modulo10(c3)) +
           std::to_string(geral) + fator + valor;
}

// The bar code of that slip: bank and currency, general check digit, factor, value, free field.
std::string codigoItau() {
    const std::string l = linhaItau();
    return l.substr(0, 4) + l.substr(32, 1) + l.substr(33, 14) + l.substr(4, 5) + l.substr(10, 10) + l.substr(21, 10);
}

// Invoice 7701, its first title, a new modality paid through Bradesco (CNAB 240) as a slip of another
// bank (Itaú, 341) typed as its line; the modality, the title and the invoice saved.
std::string modalidade(const std::string& linha) {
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
           "type DBCBFormaLancamentoBradesco \"Pagamento de Títulos de Outros Bancos\"\n"
           "type dbtCodBancoFornBradesco 341\n"
           "key Tab\n"
           "type rgTipoLayoutBradesco \"Linha Digitável\"\n"
           "type edtCodBarBradesco " + linha + "\n"
           "key Tab\n";
}

const char* const kGravaModalidade =
    "press B_Grava\n"
    "press B_Grava\n"
    "press B_Grava\n"
    "close\n"
    "press B_Sair\n";

TEST(EstradasDemo, APayableTitleIsPaidByATypedSlipLineThroughItsModality) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "modalidade");
    const std::string linha = linhaItau();
    ASSERT_EQ(linha.size(), 47u);
    HostRun r = roteiro(pasta.caminho, banco, "modalidade", modalidade(linha) + kGravaModalidade);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* recusa : {"Banco não Localizado", "não possui direitos", "[Erro]", "Incorreta"})
        EXPECT_FALSE(has(r.output, recusa)) << recusa << "\n" << r.output;
    // The grid of the slip's fields shows the pieces cut from the line.
    EXPECT_TRUE(has(r.output, "| Descrição Campo     | Valor")) << r.output;
    EXPECT_TRUE(has(r.output, "| Fator de Vencimento | 1694")) << r.output;
    EXPECT_TRUE(has(r.output, "| Valor do Documento  | 16250")) << "the value read from the line, as from a bar code\n" << r.output;

    auto s = database::openOrCreate(banco);
    const auto m = s->query(
        "SELECT M.CODIGO_BANCO_MODALIDADE, M.MODALIDADE_PAGAMENTO, M.CODIGO_BANCO_FORNECEDOR, M.ID_TIPO_CODBAR,"
        " M.CODIGO_BANCO, M.MOEDA, M.FATOR_VENCIMENTO, M.VALOR_DOCUMENTO, M.CAMPO_LIVRE, M.DIGITO_CODIGO_BARRA, M.VALOR"
        " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR ="
        " M.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1' AND T.CODIGO_EMPRESA = 1");
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asInt(), 237);
    EXPECT_EQ(l[1].asString(), "31") << "a slip of another bank";
    EXPECT_EQ(l[2].asInt(), 341);
    EXPECT_EQ(s->scalar("SELECT CODIGO_BANCO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :T", {{"T", l[3]}}).asInt(), 341)
        << "the issuing bank's default bar-code type";
    EXPECT_EQ(l[4].asString(), "341");
    EXPECT_EQ(l[5].asString(), "9");
    EXPECT_EQ(l[6].asString(), "1694") << "the due date's factor read from the line";
    EXPECT_DOUBLE_EQ(l[7].asDouble(), 16250) << "the value read from the line";
    EXPECT_EQ(l[8].asString(), "1091234567811234123456000");
    EXPECT_EQ(l[9].asString(), linha.substr(32, 1));
    EXPECT_DOUBLE_EQ(l[10].asDouble(), 16250);
    // The slip read is kept whole, as its bar code and as its line.
    const auto slip = modalidade7701(banco, "M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO");
    ASSERT_EQ(slip.rows.size(), 1u);
    EXPECT_EQ(slip.rows[0][0].asString(), codigoItau());
    EXPECT_EQ(slip.rows[0][1].asString(), linha);
}

// The credit in an account at Banco do Brasil the clerk types on the Bradesco (CNAB 240) tab: bank 001,
// agency 1234-5, account 98765-4.
const char* const kCreditoBB =
    "type DBCBFormaLancamentoBradesco \"Crédito em Conta Corrente\"\n"
    "type dbeCodBancoFornBradesco 001\n"
    "key Tab\n"
    "type dbAgFornBradesco 1234\n"
    "key Tab\n"
    "type dbDigAgFornBradesco 5\n"
    "key Tab\n"
    "type dbCcFornBradesco 98765\n"
    "key Tab\n"
    "type dbDigCcFornBradesco 4\n"
    "key Tab\n";

db::ResultSet contaEBoletoGravados(const std::string& banco) {
    return modalidade7701(banco,
                          "M.MODALIDADE_PAGAMENTO, M.CODIGO_BANCO_FORNECEDOR, M.CODIGO_AGENCIA_FORNECEDOR, M.DIGITO_AGENCIA_FORNECEDOR,"
                          " M.CONTA_CORRENTE_FORNECEDOR, M.DIGITO_CONTA_FORNECEDOR, M.TIPO_CONTA, M.CODIGO_BARRA_BOLETO,"
                          " M.LINHA_DIGITAVEL_BOLETO, M.CAMPO_LIVRE, M.VALOR_DOCUMENTO, M.FATOR_VENCIMENTO, M.VALOR");
}

bool vazio(const db::Value& v) { return v.isNull() || v.asString().empty(); }

// The clerk types a credit in an account, then pays the title by an Itaú slip instead: the row is the
// slip's, with its bar code and line, and carries no account of the credit left behind (the farm has
// none registered).
TEST(EstradasDemo, AModalitySwitchedFromACreditInAccountToASlipStoresOnlyTheSlip) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "credito-boleto");
    const std::string linha = linhaItau();
    std::string texto = modalidade(linha);
    const std::string banco237 = "type DBEdit2 237\nkey Tab\n";
    texto.insert(texto.find(banco237) + banco237.size(), kCreditoBB);
    HostRun r = roteiro(pasta.caminho, banco, "credito-boleto", texto + kGravaModalidade);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "[Erro]")) << r.output;
    const auto m = contaEBoletoGravados(banco);
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asString(), "31");
    EXPECT_EQ(l[1].asInt(), 341) << "the slip's bank";
    // The farm has no account registered: none is left once the credit's goes.
    for (int i : {2, 3, 4, 5}) EXPECT_TRUE(vazio(l[size_t(i)])) << i << ": " << l[size_t(i)].asString();
    EXPECT_EQ(l[7].asString(), codigoItau());
    EXPECT_EQ(l[8].asString(), linha);
    EXPECT_EQ(l[9].asString(), "1091234567811234123456000");
    EXPECT_DOUBLE_EQ(l[10].asDouble(), 16250);
    EXPECT_EQ(l[11].asString(), "1694");
}

// The reverse: a slip read, then a credit in an account typed instead; the row is the credit's, the
// digits as typed, and carries nothing of the slip.
TEST(EstradasDemo, AModalitySwitchedFromASlipToACreditInAccountStoresOnlyTheAccount) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "boleto-credito");
    HostRun r = roteiro(pasta.caminho, banco, "boleto-credito", modalidade(linhaItau()) + kCreditoBB + kGravaModalidade);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "[Erro]")) << r.output;
    const auto m = contaEBoletoGravados(banco);
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asString(), "01");
    EXPECT_EQ(l[1].asInt(), 1);
    EXPECT_EQ(l[2].asString(), "1234");
    EXPECT_EQ(l[3].asString(), "5");
    EXPECT_EQ(l[4].asString(), "98765");
    EXPECT_EQ(l[5].asString(), "4");
    for (int i : {7, 8, 9, 11}) EXPECT_TRUE(vazio(l[size_t(i)])) << i << ": " << l[size_t(i)].asString();
    EXPECT_TRUE(vazio(l[10]) || l[10].asDouble() == 0) << l[10].asString();
    EXPECT_DOUBLE_EQ(l[12].asDouble(), 16250);
}

// A utility bill of 234,56 due on 17/01/2027 (a collection bar code: product 8, segment 3, value by
// modulo 10), its general check digit in the fourth place.
std::string contaConsumo() {
    const std::string resto = "00000023456" "0001" "20270117" "12345678901234567";
    return "836" + std::to_string(modulo10("836" + resto)) + resto;
}

// Invoice 7701's first title, a new modality through Bradesco paying that bill by its bar code, with
// the payment date typed where the sheet shows it. The form of payment is typed as the list shows it:
// the entry itself ends in a tab no screen shows.
std::string modalidadeConta() {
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
           "type DBCBFormaLancamentoBradesco \"Pagamento de Contas e Tributos com Código de Barras\"\n"
           "type edtCodBarraBradescoCtaTriComCodigoBarra " + contaConsumo() + "\n"
           "key Tab\n"
           "type edtDataPagamentoCtaTriComCodigoBarra 10/01/2027\n"
           "key Tab\n";
}

db::ResultSet modalidadeGravada(const std::string& banco) {
    return modalidade7701(banco,
                          "M.MODALIDADE_PAGAMENTO, M.VALOR, M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO, M.DATA_VENCIMENTO_BOLETO,"
                          " M.DATA_PAGAMENTO_BOLETO, M.CODIGO_BANCO_FORNECEDOR, M.FATOR_VENCIMENTO, M.VALOR_DOCUMENTO, M.CAMPO_LIVRE,"
                          " M.DESCRICAO_MODALIDADE");
}

// Every field the clerk types into on the modality form is printed with its caption.
bool semCampoSemRotulo(const std::string& saida, std::string& achado) {
    std::istringstream linhas(saida);
    std::string l;
    while (std::getline(linhas, l)) {
        const size_t i = l.find_first_not_of(' ');
        if (i == std::string::npos) continue;
        for (const std::string tipo : {"campo ", "data ", "lista ", "grupo de opções "}) {
            if (l.compare(i, tipo.size(), tipo) != 0) continue;
            const std::string resto = l.substr(i + tipo.size());
            const size_t fim = resto.find(": ");
            if (fim != std::string::npos && resto.substr(0, fim).find('[') == std::string::npos) {
                achado = l;
                return false;
            }
        }
    }
    return true;
}

TEST(EstradasDemo, AUtilityBillReadFromItsBarCodeIsSavedWithItsPaymentDate) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "conta");
    HostRun r = roteiro(pasta.caminho, banco, "conta", modalidadeConta() + "show\n" + kGravaModalidade);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "É obrigatório")) << r.output;
    EXPECT_TRUE(has(r.output, "data Data Pagamento [edtDataPagamentoCtaTriComCodigoBarra]")) << r.output;
    // The modality form as `show` printed it whole.
    const size_t ini = r.output.rfind("=== TF_Titulo_Pagar_Detalhe_Modalidade");
    ASSERT_NE(ini, std::string::npos);
    const std::string tela = r.output.substr(ini, r.output.find("\n=== ", ini + 1) - ini);
    std::string achado;
    EXPECT_TRUE(semCampoSemRotulo(tela, achado)) << achado;
    const auto m = modalidadeGravada(banco);
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asString(), "11");
    EXPECT_DOUBLE_EQ(l[1].asDouble(), 234.56) << "the bill's value read from its bar code";
    EXPECT_EQ(l[2].asString(), contaConsumo());
    EXPECT_EQ(l[3].asString().size(), 48u);
    EXPECT_EQ(l[4].asString(), "17/01/2027");
    EXPECT_EQ(l[5].asString(), "10/01/2027");
    // The entry the clerk meant, stored as the list holds it.
    EXPECT_EQ(l[10].asString(), "Pagamento de Contas e Tributos com Código de Barras\t");
}

// The clerk reads the bill, then picks a slip of another bank instead and types its line: only the
// slip is stored, with the title's value again and no bar code, line or dates of the bill.
TEST(EstradasDemo, AModalitySwitchedFromAUtilityBillToAnItauSlipStoresOnlyTheSlip) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "troca");
    const std::string linha = linhaItau();
    HostRun r = roteiro(pasta.caminho, banco, "troca",
                        modalidadeConta() +
                            "type DBCBFormaLancamentoBradesco \"Pagamento de Títulos de Outros Bancos\"\n"
                            "type dbtCodBancoFornBradesco 341\n"
                            "key Tab\n"
                            "type rgTipoLayoutBradesco \"Linha Digitável\"\n"
                            "type edtCodBarBradesco " + linha + "\n"
                            "key Tab\n" + kGravaModalidade);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto m = modalidadeGravada(banco);
    ASSERT_EQ(m.rows.size(), 1u) << r.output;
    const auto& l = m.rows[0];
    EXPECT_EQ(l[0].asString(), "31");
    EXPECT_DOUBLE_EQ(l[1].asDouble(), 16250) << "the title's value, not the bill's";
    // The slip's own bar code and line, none of the bill's, and no date of the bill.
    EXPECT_EQ(l[2].asString(), codigoItau());
    EXPECT_EQ(l[3].asString(), linha);
    for (int i : {4, 5}) EXPECT_TRUE(vazio(l[size_t(i)])) << i << ": " << l[size_t(i)].asString();
    EXPECT_EQ(l[6].asInt(), 341);
    EXPECT_EQ(l[7].asString(), "1694");
    EXPECT_DOUBLE_EQ(l[8].asDouble(), 16250);
    EXPECT_EQ(l[9].asString(), "1091234567811234123456000");
}

// A line with one digit typed wrong is refused on leaving the entry, and nothing is cut from it.
// A demo title in reais is a title in the national currency: no exchange closing to fill, and its
// payment history names the currencies by their symbols. Also the slip's due date beside the grid.
TEST(EstradasDemo, ADemoTitleInReaisShowsTheNationalCurrencyAndASlipItsDueDate) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "moeda");
    HostRun r = roteiro(pasta.caminho, banco, "moeda",
                        "type Word_Search 7701\n"
                        "press btnLocaliza\n"
                        "pick grd_NotasEntrada 1\n"
                        "press B_Altera\n"
                        "tab TabSheetCusto\n"
                        "press b_modifica_vencimento\n"
                        "tab TabSheet3\n"
                        "press B_Sair\n"
                        "press B_Sair\n"
                        "close\n");
    const std::size_t detalhe = r.output.find("=== TF_Titulo_Pagar_Detalhe");
    ASSERT_NE(detalhe, std::string::npos) << r.output;
    const std::string tela = r.output.substr(detalhe);
    EXPECT_FALSE(has(tela, "pnlFechamentoCambio")) << "a title in reais has no exchange closing\n" << tela;
    EXPECT_TRUE(has(tela, "rótulo lbMoedaNacional \"Moeda Nacional (R$) \"")) << tela;
    EXPECT_TRUE(has(tela, "grupo de opções Origem [RG_Origem]: \"Notas de Entradas\"") ||
                has(tela, "grupo de opções RG_Origem: \"Notas de Entradas\"")) << "an invoice's title\n" << tela;

    // The clerk renumbers the title by an occurrence of the demo's catalogue, then opens a cost row.
    r = roteiro(pasta.caminho, banco, "ocorrencia",
                "type Word_Search 7701\n"
                "press btnLocaliza\n"
                "pick grd_NotasEntrada 1\n"
                "press B_Altera\n"
                "tab TabSheetCusto\n"
                "press b_modifica_vencimento\n"
                "tab TabSheet5\n"
                "press b_add_ocorrencia\n"
                "type Ocorrência 3\n"
                "key Tab\n"
                "type Observação \"Renumerado a pedido do fornecedor\"\n"
                "type Complemento 7701-A\n"
                "press B_Grava\n"
                "tab TabSheet2\n"
                "press b_adiciona\n"
                "show\n");
    EXPECT_TRUE(has(r.output, "=== TF_Titulo_Pagar_Detalhe_Custo")) << "the demo user may distribute\n" << r.output;
    EXPECT_FALSE(has(r.output, "não possui permissão")) << r.output;
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(s->scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '7701-A'").asInt(), 1) << r.output;
    EXPECT_EQ(s->scalar("SELECT COMPLEMENTO FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE ID_OCORRENCIA_PAGAR = 3").asString(), "7701-A");

    r = roteiro(pasta.caminho, banco, "vencimento", modalidade(linhaItau()) + "close\npress B_Sair\n");
    EXPECT_TRUE(has(r.output, "rótulo lblVencimentoBoleto_DBEdit157 \"Data de Vencimento: 17/01/2027\""))
        << "the due date of factor 1694, read from the typed line\n" << r.output;
}

TEST(EstradasDemo, ASlipLineWithAWrongDigitIsRefusedAtTheConsole) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "digito");
    struct Caso {
        const char* nome;
        std::size_t posicao;  // 0-based, in the 47 digits
    };
    for (const Caso& c : {Caso{"campo 1", 6}, Caso{"campo 3", 26}}) {
        std::string linha = linhaItau();
        linha[c.posicao] = linha[c.posicao] == '9' ? '0' : char(linha[c.posicao] + 1);
        HostRun r = roteiro(pasta.caminho, banco, "digito", modalidade(linha) + "answer OK\nshow\n");
        EXPECT_TRUE(has(r.output, "Atenção! Linha Digitável Incorreta!")) << c.nome << "\n" << r.output;
        EXPECT_TRUE(has(r.output, "Dac´s da Linha Digitável não conferem!")) << c.nome;
        EXPECT_FALSE(has(r.output, "| Fator de Vencimento      | 1694")) << c.nome << ": nothing cut\n" << r.output;
    }
    auto s = database::openOrCreate(banco);
    EXPECT_EQ(s->scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE").asInt(), 0);
}

// -- the inbox's CT-e, mapped and saved with their payable titles -------------------------------------------

// The inbox's CT-e `linha` through the mapping screen into freight category 2: the freight service
// material and the entry codes typed into the cells of their columns, named by band and caption (the
// PARA captions repeat) or by field.
std::string importaCte(int linha, const std::string& hoje) {
    return "press btnLocaliza\n"
           "check grd_ImportacaoXml " + std::to_string(linha) + " check\n"
           "press b_importa_nota\n"
           "type edt_Data " + hoje + "\n"
           "type edt_CategoriaEntrada 2\n"
           "key Tab\n"
           "show cxGrid1\n"
           "edit cxGrid1 1 ProdutoPara 2010\n"
           "edit cxGrid1 1 ICMS/PARA 000\n"
           "edit cxGrid1 1 IPI/PARA 03\n"
           "edit cxGrid1 1 PIS/COFINS/PARA 98\n"
           "press B_Grava\n"
           "answer OK\n"
           "press B_Sair\n";
}

// The clerk looks invoice 1017 up in the list, clears the field, goes to the inbox and imports NF-e
// 50003 (its fourth row) into category 1, its open row mapped to material 8102.
std::string buscaEImporta50003(const std::string& hoje) {
    return "type Word_Search 1017\n"
           "press btnLocaliza\n"
           "type Word_Search \"\"\n"
           "tab tsImportacaoXML\n"
           "press btnLocaliza\n"
           "check grd_ImportacaoXml 4 check\n"
           "press b_importa_nota\n"
           "type edt_Data " + hoje + "\n"
           "type edt_CategoriaEntrada 1\n"
           "key Tab\n"
           "edit cxGrid1 2 ProdutoPara 8102\n"
           "press B_Grava\n"
           "answer OK\n"
           "press B_Sair\n";
}

// Both in one session, as a clerk takes the inbox: the first CT-e teaches the category its freight
// parameter, which maps the second; each closes with its title and the ICMS the document carries, and
// no box but the report's comes up.
TEST(EstradasDemo, BothDemoCteAreImportedWithTheirTitleTheCstCellsTypedByColumn) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "cte");
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    // 50005 is the inbox's second row; once it is imported, 50006 is the first.
    HostRun r = roteiro(pasta.caminho, banco, "cte", "tab tsImportacaoXML\n" + importaCte(2, hoje) + importaCte(1, hoje));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "ICMS/PARA = IcmsPara")) << "show names the columns' fields\n" << r.output;
    for (const char* numero : {"50005", "50006"})
        EXPECT_TRUE(has(r.output, std::string("Documento ") + numero + " - Dados Importados com sucesso.")) << r.output;
    EXPECT_FALSE(has(r.output, "--- [Erro]")) << r.output;
    EXPECT_FALSE(has(r.output, "=== TF_Erro")) << r.output;
    const auto n = s->query(
        "SELECT N.NOTA_ENTRADA, N.SITUACAO, N.VALOR_TOTAL, N.ESPECIE, I.CODIGO_MATERIAL, I.CODIGO_NATUREZA_OPERACAO,"
        " I.CODIGO_SITUACAO_TRIBUTARIA, I.ICMS, (SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_PAGAR T"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), I.VALOR_ICMS_NFE"
        " FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I"
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA IN (50005, 50006)"
        " ORDER BY N.NOTA_ENTRADA");
    ASSERT_EQ(n.rows.size(), 2u);
    const double valores[] = {4902.0, 5882.4}, icms[] = {588.24, 705.89};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& l = n.rows[i];
        SCOPED_TRACE(l[0].asString());
        EXPECT_EQ(l[1].asString(), "F") << "closed";
        EXPECT_NEAR(l[2].asDouble(), valores[i], 0.005);
        EXPECT_EQ(l[3].asString(), "CTe");
        EXPECT_EQ(l[4].asInt(), 2010);
        EXPECT_EQ(l[5].asInt(), 2353) << "the category's pair of the document's CFOP 6353";
        EXPECT_EQ(l[6].asString(), "000");
        EXPECT_NEAR(l[7].asDouble(), 12, 0.001);
        EXPECT_NEAR(l[8].asDouble(), valores[i], 0.005) << "the payable title";
        EXPECT_NEAR(l[9].asDouble(), icms[i], 0.005) << "the document's ICMS";
    }
}

// A script line refused on the header the CT-e import opens ends the run there, with that line's
// failure: the import does not take it for one of its own nor show it in its error window. The
// invoice the import committed before the header opened stays whole and is stored once.
TEST(EstradasDemo, ALineRefusedOnTheHeaderAnImportOpenedEndsTheScriptWithItsLine) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "recusa");
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    std::string texto = "tab tsImportacaoXML\n" + importaCte(2, hoje);
    // The header's origin city is locked on a closed invoice; the lines after it must not run.
    texto.replace(texto.find("press B_Sair\n"), std::string::npos, "type edtCidadeOrigem X\npress SpeedButton1\n");
    HostRun r = roteiro(pasta.caminho, banco, "recusa", texto);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(has(r.output, "roteiro: linha 15: o controle 'edtCidadeOrigem' está desabilitado ou invisível")) << r.output;
    EXPECT_FALSE(has(r.output, "Erro ao importar nota")) << r.output;
    EXPECT_FALSE(has(r.output, "> press SpeedButton1")) << r.output;
    const auto n = s->query(
        "SELECT N.SITUACAO, (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = "
        "N.SEQUENCIAL_NOTA_ENTRADA), (SELECT SUM(T.VALOR) FROM KORVA_FIN.TITULO_PAGAR T"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
        " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = 50005");
    ASSERT_EQ(n.rows.size(), 1u) << "stored once";
    EXPECT_EQ(n.rows[0][0].asString(), "F") << "closed, as the import left it";
    EXPECT_EQ(n.rows[0][1].asInt(), 1);
    EXPECT_NEAR(n.rows[0][2].asDouble(), 4902.0, 0.005) << "its payable title";
}

// The clerk looks an invoice up in the list, clears the field and goes to the inbox: NF-e 50003 is
// closed as on a fresh session, its header opens on it, and a CT-e imported after it in the same
// session closes too.
TEST(EstradasDemo, AfterAListSearchTwoInboxImportsOfOneSessionCloseTheirInvoices) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "busca");
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    HostRun r = roteiro(pasta.caminho, banco, "busca",
                        buscaEImporta50003(hoje) +
                        importaCte(2, hoje));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Documento 50003 - Dados Importados com sucesso.")) << r.output;
    EXPECT_TRUE(has(r.output, "Documento 50005 - Dados Importados com sucesso.")) << r.output;
    EXPECT_FALSE(has(r.output, "Importado com inconsistências")) << r.output;
    EXPECT_FALSE(has(r.output, "=== TF_Erro")) << r.output;
    // The report's box answered, the header is the screen, on the imported invoice.
    const std::string cabecalho = r.output.substr(r.output.find("> answer OK"));
    EXPECT_TRUE(has(cabecalho.substr(0, cabecalho.find("> press B_Sair")), "[edtNotaEntrada]: \"50003\"")) << cabecalho;
    const auto n = s->query("SELECT NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA IN (50003, 50005)"
                            " ORDER BY NOTA_ENTRADA");
    ASSERT_EQ(n.rows.size(), 2u);
    for (const auto& l : n.rows) EXPECT_EQ(l[1].asString(), "F") << l[0].asString();
}

// The list's search text also filters the inbox: with invoice 1017's number still in it the inbox shows
// no document and says why, on the screen, without a box; cleared, the documents are back and the line
// goes. The list says so too when its own search finds nothing.
TEST(EstradasDemo, ASearchTextThatHidesEveryRowSaysAFilterIsSet) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "filtro");
    HostRun r = roteiro(pasta.caminho, banco, "filtro",
                        "type Word_Search 1017\n"
                        "press btnLocaliza\n"
                        "tab tsImportacaoXML\n"
                        "type Word_Search \"\"\n"
                        "press btnLocaliza\n"
                        "tab tsNotasEntrada\n"
                        "type Word_Search 999999\n"
                        "press btnLocaliza\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto trecho = [&r](const std::string& de, const std::string& ate) {
        const auto i = r.output.find(de);
        return i == std::string::npos ? std::string() : r.output.substr(i, r.output.find(ate, i + 1) - i);
    };
    const std::string linha = "rótulo lbFiltroPesquisa \"Nenhum registro atende ao filtro da pesquisa: Documento = ";
    EXPECT_FALSE(has(trecho("> press btnLocaliza", "> tab"), "lbFiltroPesquisa")) << "1017 is listed\n" << r.output;
    const std::string caixa = trecho("> tab tsImportacaoXML", "> type Word_Search");
    EXPECT_TRUE(has(caixa, linha + "1017.\"")) << caixa;
    EXPECT_FALSE(has(caixa, "| 50003 ")) << caixa;
    EXPECT_FALSE(has(caixa, "---")) << "no box\n" << caixa;
    const std::string limpa = trecho("> type Word_Search \"\"", "> tab");
    EXPECT_TRUE(has(limpa, "| 50003 ")) << limpa;
    EXPECT_TRUE(has(limpa, "(não aparece mais) lbFiltroPesquisa")) << limpa;
    EXPECT_TRUE(has(r.output.substr(r.output.rfind("> press btnLocaliza")), linha + "999999.\"")) << r.output;
}

// A closed invoice searched by its number while "Fechadas" is not ticked (as the list opens): the line
// says the search found it under that box, not that nothing answers; a write-off of divergences makes
// an invoice a closed one too; with the box ticked it is listed and the line goes.
TEST(EstradasDemo, ASearchHiddenByAnUntickedStatusBoxSaysWhichBox) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "situacao");
    HostRun r = roteiro(pasta.caminho, banco, "situacao",
                        "type Word_Search 1289\n"
                        "press btnLocaliza\n"
                        "type Word_Search 1119\n"
                        "press btnLocaliza\n"
                        "press CkbFechadas\n"
                        "press btnLocaliza\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto depois = [&r](const std::string& de, int vez) {
        std::size_t i = 0;
        for (int n = 0; n < vez; ++n) i = r.output.find(de, i + 1);
        return i == std::string::npos ? std::string() : r.output.substr(i, r.output.find("\n> ", i + 1) - i);
    };
    const std::string linha = "rótulo lbFiltroPesquisa \"Nenhum registro atende ao filtro da pesquisa: Documento = ";
    const std::string fechada = depois("> press btnLocaliza", 1);
    EXPECT_TRUE(has(fechada, linha + "1289. 1 nota está em situação não marcada: Fechadas.\"")) << fechada;
    const std::string baixada = depois("> press btnLocaliza", 2);
    EXPECT_TRUE(has(baixada, linha + "1119. 1 nota está em situação não marcada: Fechadas.\"")) << baixada;
    const std::string marcada = depois("> press btnLocaliza", 3);
    EXPECT_TRUE(has(marcada, "| 1119 ")) << marcada;
    EXPECT_TRUE(has(marcada, "(não aparece mais) lbFiltroPesquisa")) << marcada;
}

// The inbox's NF-e 50003 (its fourth row) on the mapping screen, for category 1.
std::string abreMapeamento50003(const std::string& hoje) {
    return "tab tsImportacaoXML\n"
           "press btnLocaliza\n"
           "check grd_ImportacaoXml 4 check\n"
           "press b_importa_nota\n"
           "type edt_Data " + hoje + "\n"
           "type edt_CategoriaEntrada 1\n"
           "key Tab\n";
}

// The mapping grid shows a unit price with the decimals the document gave it (NF-e 50003's bag at
// 1,1412, so that 1.000 of them make the 1.141,20 beside it), and two where it has no more (45,00).
TEST(EstradasDemo, TheMappingGridShowsAUnitPriceWithTheDecimalsItHas) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "unitario");
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    HostRun r = roteiro(pasta.caminho, banco, "unitario", abreMapeamento50003(hoje));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto linha = [&r](const std::string& codigo) {
        const auto i = r.output.rfind("| " + codigo + " ");
        return i == std::string::npos ? std::string() : r.output.substr(i, r.output.find('\n', i) - i);
    };
    const std::string saco = linha("EMB-3040"), sal = linha("SAL-25");
    EXPECT_TRUE(has(saco, "| 1.000,00 | UN  | 1,1412   | 1.141,20 ")) << saco;
    EXPECT_TRUE(has(sal, "| 40,00    | SC  | 45,00    | 1.800,00 ")) << sal;
}

// An imported invoice the list cannot show (its category asks for a permission the clerk lacks) is
// stored and left open, the report says why, and no header opens on no invoice.
TEST(EstradasDemo, AnImportTheListCannotShowIsReportedOpenAndOpensNoEmptyHeader) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "oculta");
    auto s = database::openOrCreate(banco);
    s->execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_PERMISSAO_USUARIO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    HostRun r = roteiro(pasta.caminho, banco, "oculta",
                        abreMapeamento50003(hoje) +
                        "edit cxGrid1 2 ProdutoPara 8102\n"
                        "press B_Grava\n"
                        "answer OK\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Documento 50003 - Importado com inconsistências!\n"
                              "A lista de notas não mostra a nota importada (")) << r.output;
    EXPECT_TRUE(has(r.output, "A nota foi gravada e está aberta (situação A).")) << r.output;
    EXPECT_FALSE(has(r.output, "=== TF_Nota_Entrada_Detalhe_Novo")) << r.output;
    EXPECT_TRUE(has(r.output, "roteiro: o roteiro terminou com a tela TF_Nota_Entrada_Novo à espera de resposta")) << r.output;
    EXPECT_EQ(s->scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003").asString(), "A");
}

// A caption that repeats reaches no column of its own: the line is refused and names the ways to say it.
TEST(EstradasDemo, ARepeatedCaptionOfTheMappingGridIsRefusedNamingItsBandsAndFields) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "para");
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    const std::string inicio = importaCte(2, hoje);
    HostRun r = roteiro(pasta.caminho, banco, "para",
                        "tab tsImportacaoXML\n" + inicio.substr(0, inicio.find("edit cxGrid1")) + "edit cxGrid1 1 PARA 000\n");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_TRUE(has(r.output, "a coluna 'PARA' se repete na grade 'cxGrid1'")) << r.output;
    EXPECT_TRUE(has(r.output, "ICMS/PARA (IcmsPara)")) << r.output;
    EXPECT_TRUE(has(r.output, "PIS/COFINS/PARA (CofinsPara)")) << r.output;
}

// -- the recipient manifest from the inbox -----------------------------------------------------------------

// NF-e 50001 (the inbox's last row) confirmed, then declared unknown: the second conclusive event comes
// back refused as the authority refuses it, and only the confirmation is registered.
TEST(EstradasDemo, ASecondConclusiveManifestOfAnInboxNfeIsRefused) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "manifesto");
    HostRun r = roteiro(pasta.caminho, banco, "manifesto",
                        "tab tsImportacaoXML\n"
                        "press btnLocaliza\n"
                        "check grd_ImportacaoXml 6 check\n"
                        "press b_mde\n"
                        "type ComboBox1 \"Confirmação da Operação\"\n"
                        "press SpeedButton2\n"
                        "press btnLocaliza\n"
                        "check grd_ImportacaoXml 6 check\n"
                        "press b_mde\n"
                        "type ComboBox1 \"Desconhecimento da Operação\"\n"
                        "type Memo2 \"Mercadoria não foi encomendada\"\n"
                        "press SpeedButton2\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Rejeição: Já existe manifestação conclusiva do destinatário")) << r.output;
    auto s = database::openOrCreate(banco);
    const auto h = s->query("SELECT H.EVENTO, H.WEBSERVICE_RETORNO FROM KORVA_NFE.HISTORICO_MANIFESTO H,"
                            " KORVA_FIS.MDE_CONSULTARETORNO M WHERE M.NNF = 50001 AND H.CHAVE_ACESSO = M.CHAVE"
                            " ORDER BY H.ID_HISTORICO_MANIFESTO");
    ASSERT_EQ(h.rows.size(), 2u);
    EXPECT_EQ(h.rows[0][0].asString(), "1");
    EXPECT_EQ(h.rows[0][1].asString().rfind("AUTORIZADA", 0), 0u);
    EXPECT_EQ(h.rows[1][0].asString(), "3");
    EXPECT_EQ(h.rows[1][1].asString().rfind("REJEITADA", 0), 0u);
}

// -- a bank slip of a receivable, as the ERP's receivables screens ask for it ----------------------------

std::string saidaDe(const std::string& comando) {
    std::string out;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

// The demo sale's two receivables each get their slip through the host's job: the typeable line it
// prints checks field by field and as the bar code it stands for, and the PDF carries it.
TEST(EstradasDemo, TheHostMakesTheSlipOfADemoReceivableWhoseLineChecks) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "boleto");
    auto s = database::openOrCreate(banco);
    for (int titulo : {101, 102}) {
        SCOPED_TRACE(titulo);
        const std::string pdf = (pasta.caminho / ("boleto-" + std::to_string(titulo) + ".pdf")).string();
        HostRun r = runHost("--db " + banco + " boleto " + std::to_string(titulo) + " --out " + pdf);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(has(r.output, "arquivo aberto: ")) << r.output;
        const std::string marca = "linha digitável: ";
        const auto p = r.output.find(marca);
        ASSERT_NE(p, std::string::npos) << r.output;
        const std::string linha = r.output.substr(p + marca.size(), r.output.find('\n', p) - p - marca.size());
        std::string d;
        for (char c : linha)
            if (std::isdigit(static_cast<unsigned char>(c))) d += c;
        ASSERT_EQ(d.size(), 47u) << linha;
        EXPECT_EQ(d.substr(0, 4), "3419");
        EXPECT_EQ(d[9] - '0', modulo10(d.substr(0, 9)));
        EXPECT_EQ(d[20] - '0', modulo10(d.substr(10, 10)));
        EXPECT_EQ(d[31] - '0', modulo10(d.substr(21, 10)));
        const std::string codigo = d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) +
                                   d.substr(10, 10) + d.substr(21, 10);
        EXPECT_EQ(codigo[4] - '0', modulo11(codigo.substr(0, 4) + codigo.substr(5)));
        const double valor = s->scalar("SELECT VALOR FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                                       {{"T", titulo}})
                                 .asDouble();
        char centavos[16];
        std::snprintf(centavos, sizeof centavos, "%010lld", std::llround(valor * 100));
        EXPECT_EQ(d.substr(37), centavos);
        EXPECT_EQ(s->scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T",
                            {{"T", titulo}})
                      .asString(),
                  linha);
        EXPECT_TRUE(has(saidaDe("pdftotext -raw '" + pdf + "' -"), linha)) << pdf;
    }
    HostRun r = runHost("--db " + banco + " boleto 999");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(has(r.output, "não há título a receber com a chave 999")) << r.output;
}

// -- the document manager against the demo's document server ------------------------------------------

// Invoice 1068 carries an NF-e of the company's own still in typing; "eDoc" opens the manager on it.
const char* const kAbreGerenciador =
    "type Word_Search 1068\n"
    "press btnLocaliza\n"
    "pick grd_NotasEntrada 1\n"
    "press BtneDoc\n";

TEST(EstradasDemo, TheDocumentManagerSendsConsultsPrintsAndCancelsAnNFeAgainstTheDemoServer) {
    shell::teste::PastaTemporaria pasta;
    host::demo::ServidorDocumentosDemo servidor;
    servidor.definePastaImpressora((pasta.caminho / "impressora").string());
    const int porta = servidor.inicia(0);
    const std::string banco = bancoDemo(pasta.caminho, "edoc", porta);
    HostRun r = roteiro(pasta.caminho, banco, "edoc",
                        std::string(kAbreGerenciador) +
                            "press btnEnvia\n"
                            "press btnAtualizaStatus\n"
                            "press btnImprime\n"
                            "answer OK\n"
                            "press btnCancela\n"
                            "answer Sim\n"
                            "type Justificativa \"Nota emitida em duplicidade por engano\"\n"
                            "press B_Sair\n"
                            "press B_Sair\n"
                            "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "NFe: 1068 : Autorizado o uso da NF-e (servidor de demonstração)")) << r.output;
    EXPECT_TRUE(has(r.output, "campo DBEditSituacao: \"AUTORIZADA\"")) << r.output;
    EXPECT_TRUE(has(r.output, "Documentos impressos na impressora padrão!")) << r.output;
    EXPECT_TRUE(has(r.output, "rótulo lblScan \"Ativo (servidor de demonstração)\"")) << r.output;
    EXPECT_TRUE(has(r.output, "Evento registrado e vinculado a NF-e (servidor de demonstração)")) << r.output;
    EXPECT_TRUE(has(r.output, "campo DBEditSituacao: \"CANCELADA\"")) << r.output;
    EXPECT_FALSE(has(r.output, "[Erro]")) << r.output;

    const std::vector<host::demo::DocumentoDemo> docs = servidor.documentos();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].numero, "1068");
    EXPECT_EQ(docs[0].situacao, "CANCELADA");
    const std::vector<std::string> pedidos = servidor.pedidos();
    for (const char* p : {"POST /ManagerAPIWeb/nfe/envia", "GET /ManagerAPIWeb/nfe/consulta", "GET /ManagerAPIWeb/nfe/status",
                          "GET /ManagerAPIWeb/nfe/imprime", "POST /ManagerAPIWeb/nfe/cancela", "GET /ManagerAPIWeb/nfe/modo"})
        EXPECT_NE(std::find(pedidos.begin(), pedidos.end(), p), pedidos.end()) << p;

    auto s = database::openOrCreate(banco);
    const auto n = s->query("SELECT SITUACAO, PROTOCOLO, CHAVE_ACESSO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9004");
    ASSERT_EQ(n.rows.size(), 1u);
    EXPECT_EQ(n.rows[0][0].asString(), "C");
    EXPECT_EQ(n.rows[0][2].asString(), docs[0].chave);
}

std::string leArquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// After other work in the manager (the NF-e sent, previewed and printed), the clerk voids a range: the
// server's reply of a voided range stores it with its protocol and shows the server's text. The NF-e
// text carries the invoice's totals and its recipient; the preview's PDF is given to the person at the
// terminal, and the server's printer leaves its page in its folder.
TEST(EstradasDemo, TheManagerSendsTheInvoicesTotalsPreviewsPrintsWhereAPersonFindsItAndVoidsARange) {
    shell::teste::PastaTemporaria pasta;
    host::demo::ServidorDocumentosDemo servidor;
    const std::filesystem::path impressora = pasta.caminho / "impressora";
    servidor.definePastaImpressora(impressora.string());
    const int porta = servidor.inicia(0);
    const std::string banco = bancoDemo(pasta.caminho, "inutiliza", porta);
    HostRun r = roteiro(pasta.caminho, banco, "inutiliza",
                        std::string(kAbreGerenciador) +
                            "press btnEnvia\n"
                            "press btnPreview\n"
                            "press btnImprime\n"
                            "answer OK\n"
                            "press btnInutiliza\n"
                            "type edtSerie 1\n"
                            "type edtFaixaInicial 1990\n"
                            "type edtFaixaFinal 1995\n"
                            "type edtMotivo \"Numeração pulada por falha do sistema\"\n"
                            "press B_Grava\n"
                            "answer Sim\n"
                            "answer OK\n"
                            "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "NFe: 1068 : Autorizado o uso da NF-e (servidor de demonstração)")) << r.output;

    const std::vector<host::demo::DocumentoDemo> docs = servidor.documentos();
    ASSERT_EQ(docs.size(), 1u);
    for (const char* campo : {"VPROD_W07=4938.74\n", "VNF_W16=4938.74\n", "CNPJ_E02=56789012000100\n", "VPROD_I11=4938.74\n"})
        EXPECT_TRUE(has(docs[0].texto, campo)) << campo << "\n" << docs[0].texto;

    // The preview's merged PDF, where the terminal says it is.
    const std::string marca = "arquivo aberto: ";
    const auto p = r.output.find(marca);
    ASSERT_NE(p, std::string::npos) << r.output;
    const std::string aberto = r.output.substr(p + marca.size(), r.output.find('\n', p) - p - marca.size());
    EXPECT_EQ(leArquivo(aberto).rfind("%PDF-", 0), 0u) << aberto;
    std::filesystem::remove(aberto);

    // The print on the server's printer: a page in its folder, with the document's key.
    EXPECT_TRUE(has(r.output, "Documentos impressos na impressora padrão!")) << r.output;
    std::vector<std::filesystem::path> paginas;
    for (const auto& e : std::filesystem::directory_iterator(impressora)) paginas.push_back(e.path());
    ASSERT_EQ(paginas.size(), 1u);
    // The page is the document's DANFE: its key, in groups of four, and its total.
    std::string texto = saidaDe("pdftotext -raw '" + paginas[0].string() + "' -");
    EXPECT_TRUE(has(texto, "4.938,74")) << texto;
    texto.erase(std::remove(texto.begin(), texto.end(), ' '), texto.end());
    EXPECT_TRUE(has(texto, docs[0].chave)) << texto;

    EXPECT_TRUE(has(r.output, "Inutilização de número homologado (servidor de demonstração)")) << r.output;
    EXPECT_FALSE(has(r.output, "Problemas ao inutilizar")) << r.output;
    const std::vector<host::demo::InutilizacaoDemo> faixas = servidor.inutilizacoes();
    ASSERT_EQ(faixas.size(), 1u);
    auto s = database::openOrCreate(banco);
    const auto n = s->query("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, NUMERO_PROTOCOLO, CODIGO_EMPRESA FROM KORVA_MAT.INUTILIZACAO_NFE");
    ASSERT_EQ(n.rows.size(), 1u);
    EXPECT_EQ(n.rows[0][0].asInt(), 1);
    EXPECT_EQ(n.rows[0][1].asInt(), 1990);
    EXPECT_EQ(n.rows[0][2].asInt(), 1995);
    EXPECT_EQ(n.rows[0][3].asString(), faixas[0].protocolo);
    EXPECT_EQ(n.rows[0][4].asInt(), 1);
}

// The demo server refuses an NF-e as the authority does when its text lacks the recipient or the
// totals: the manager shows the refusal and the document is not authorised.
TEST(EstradasDemo, TheDemoServerRefusesAnNFeWithoutItsRecipientOrTotals) {
    struct Caso {
        const char* falta;
        const char* sql;
        const char* recusa;
    };
    for (const Caso& c : {Caso{"recipient", "DEST_DOCUMENTO = NULL", "Código 208  Rejeição: CNPJ do destinatário inválido"},
                          Caso{"products' total", "VALOR_PRODUTOS = 0", "Código 564  Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
                          Caso{"invoice's total", "VALOR_TOTAL = 0", "Código 610  Rejeição: Total da NF difere"}}) {
        shell::teste::PastaTemporaria pasta;
        host::demo::ServidorDocumentosDemo servidor;
        const int porta = servidor.inicia(0);
        const std::string banco = bancoDemo(pasta.caminho, "recusa", porta);
        HostRun r = runHost("--db " + banco + " sql \"UPDATE KORVA_NFE.VW_NFE2 SET " + c.sql + " WHERE ID_NOTA_FISCAL = 9004\"");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        r = roteiro(pasta.caminho, banco, "recusa", std::string(kAbreGerenciador) + "press btnEnvia\nclose\n");
        ASSERT_EQ(r.exitCode, 0) << c.falta << "\n" << r.output;
        EXPECT_TRUE(has(r.output, std::string("NFe: 1068 : ") + c.recusa)) << c.falta << "\n" << r.output;
        const std::vector<host::demo::DocumentoDemo> docs = servidor.documentos();
        ASSERT_EQ(docs.size(), 1u) << c.falta;
        EXPECT_EQ(docs[0].situacao, "REJEITADA") << c.falta;
        EXPECT_TRUE(docs[0].protocolo.empty()) << c.falta;
    }
}

// The demo's print of a document: a PDF the server hands out by address, with the document's key.
TEST(EstradasDemo, TheDemoServerPrintsAPdfAndMarksItsRepliesAsTheDemos) {
    const std::string pdf = host::demo::pdfDemonstracao("DANFE - NF-e de demonstração", "35261211222333000181550010000880011000080010");
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("35261211222333000181550010000880011000080010"), std::string::npos);
    EXPECT_NE(pdf.find("demonstra\xE7\xE3o"), std::string::npos) << "Latin-1 text of the page";
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    const auto xref = pdf.find("\nxref\n");
    ASSERT_NE(xref, std::string::npos);
    EXPECT_NE(pdf.find("startxref\n" + std::to_string(xref + 1)), std::string::npos) << "the xref offset is where it says";
}

// The mapping screen's "DANFE" of inbox NF-e 50003: the demo server prints it from the document the
// demo database holds for the company, with its issuer, items and total.
TEST(EstradasDemo, TheDemoServersDanfeOfAnInboxNfeShowsItsIssuerItemsAndTotal) {
    shell::teste::PastaTemporaria pasta;
    host::demo::ServidorDocumentosDemo servidor;
    const int porta = servidor.inicia(0);
    const std::string banco = bancoDemo(pasta.caminho, "danfe", porta);
    servidor.defineBanco(banco);
    // The XML services are the document server's, as the demo points them (scripts/demo).
    HostRun x = runHost("--db " + banco + " sql \"UPDATE KORVA_NFE.PARAMETROS SET XML_HOST = '127.0.0.1', XML_PORTA = " +
                        std::to_string(porta) + " WHERE CODIGO_EMPRESA = 1\"");
    ASSERT_EQ(x.exitCode, 0) << x.output;
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    HostRun r = roteiro(pasta.caminho, banco, "danfe",
                        abreMapeamento50003(hoje) +
                        "press btnPreview\n");
    const std::string marca = "arquivo aberto: ";
    const auto p = r.output.find(marca);
    ASSERT_NE(p, std::string::npos) << r.output;
    const std::string aberto = r.output.substr(p + marca.size(), r.output.find('\n', p) - p - marca.size());
    const std::string texto = saidaDe("pdftotext -raw '" + aberto + "' -");
    for (const char* visto : {"DANFE", "AGROPECUARIA VALE VERDE", "ZARVENTO ALIMENTOS S/A", "SAL GROSSO PARA SALGA 25KG",
                              "SACO PARA EMBALAGEM A VACUO 30X40", "1.000,0000", "1,1412", "1.141,20", "1.800,00", "2.941,20",
                              "50003", "servidor de demonstração"})
        EXPECT_TRUE(has(texto, visto)) << visto << "\n" << texto;
    std::filesystem::remove(aberto);
}

// A CT-e and an MDF-e sent to the demo server as the manager sends them (each document's main part and
// its other parts in one batch) are authorised and printed from what was sent: the DACTE with its
// issuer, sender, recipient, route, values and ICMS, the DAMDFE with its issuer, route, towns, cargo,
// vehicle, driver and the documents it carries; both with the key and the protocol.
TEST(EstradasDemo, TheDemoServerPrintsACteAndAnMdfeFromTheDocumentSent) {
    host::demo::ServidorDocumentosDemo servidor;
    const int porta = servidor.inicia(0);
    httplib::Client cliente("127.0.0.1", porta);
    struct Caso {
        const char* tipo;
        const char* arquivo;
        std::vector<std::string> vistos;
    };
    const Caso casos[] = {
        {"cte", "cte_tx2_300.txt",
         {"DACTE", "TRANSPORTADORA MODELO LTDA", "12.345.678/0001-90", "FRIGORIFICO REMETENTE SA", "MERCADO DESTINO LTDA",
          "5353 - PRESTACAO DE SERVICO DE TRANSPORTE", "BIRIGUI - SP", "SAO PAULO - SP", "CARNE BOVINA", "50.000,00",
          "FRETE VALOR ADI", "1.200,00", "PEDAGIO", "300,00", "1.500,00", "180,00", "12,00", "Nº 12 SÉRIE 1",
          "PLACA: ABC1234"}},
        {"mdfe", "mdfe_tx2_300.txt",
         {"DAMDFE", "FRIGORIFICO MODELO LTDA", "SP > MG > GO > MT", "BIRIGUI", "CAMPINAS, SAO PAULO", "1.234,50",
          "1.000,0001", "ABC1D23", "01234567", "JOSE DA SILVA (123.456.789-09)", "Nº 42 SÉRIE 1", "CARGA REFRIGERADA",
          "CT-e 3524 0312 3456 7800 0190 5700 1000 0000 1210 0000 0127",
          "NF-e 3524 0398 7654 3200 0155 5500 1000 0045 6710 0004 5673", "SEM VALOR FISCAL"}},
    };
    for (const Caso& c : casos) {
        const std::string texto = leArquivo(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/edoc/" + c.arquivo);
        const auto envio = cliente.Post(std::string("/ManagerAPIWeb/") + c.tipo + "/envia", httplib::Params{{"arquivo", texto}});
        ASSERT_TRUE(envio) << c.tipo;
        EXPECT_EQ(envio->body, "OK") << c.tipo;
        std::vector<host::demo::DocumentoDemo> docs;
        for (const auto& d : servidor.documentos())
            if (d.tipo == c.tipo) docs.push_back(d);
        ASSERT_EQ(docs.size(), 1u) << c.tipo;
        EXPECT_EQ(docs[0].situacao, "AUTORIZADA") << c.tipo;
        const auto pdf = cliente.Get(std::string("/ManagerAPIWeb/") + c.tipo + "/imprime?ChaveNota=" + docs[0].chave +
                                     "&ModoImpressao=pdf");
        ASSERT_TRUE(pdf) << c.tipo;
        ASSERT_EQ(pdf->body.rfind("%PDF-", 0), 0u) << c.tipo;
        shell::teste::PastaTemporaria pasta;
        const std::string arquivo = (pasta.caminho / (std::string(c.tipo) + ".pdf")).string();
        std::ofstream(arquivo, std::ios::binary) << pdf->body;
        const std::string visto = saidaDe("pdftotext -raw '" + arquivo + "' -");
        for (const std::string& v : c.vistos) EXPECT_TRUE(has(visto, v)) << c.tipo << ": " << v << "\n" << visto;
        EXPECT_TRUE(has(visto, docs[0].protocolo)) << visto;
        std::string corrido = visto;
        corrido.erase(std::remove(corrido.begin(), corrido.end(), ' '), corrido.end());
        EXPECT_TRUE(has(corrido, docs[0].chave)) << corrido;
    }
}

// An NF-e the demo server authorised is exported as an authorised NF-e: an nfeProc the fiscal XML
// bindings read, with the invoice's issuer, recipient, items, taxes and totals as sent and its protocol
// with an XML date-time; its DANFE shows them too.
TEST(EstradasDemo, TheDemoServerExportsAnAuthorisedNfeWithTheDocumentsValues) {
    shell::teste::PastaTemporaria pasta;
    host::demo::ServidorDocumentosDemo servidor;
    const int porta = servidor.inicia(0);
    const std::string banco = bancoDemo(pasta.caminho, "exporta", porta);
    servidor.defineBanco(banco);
    HostRun r = roteiro(pasta.caminho, banco, "exporta", std::string(kAbreGerenciador) + "press btnEnvia\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<host::demo::DocumentoDemo> docs = servidor.documentos();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].situacao, "AUTORIZADA") << r.output;

    httplib::Client cliente("127.0.0.1", porta);
    const auto x = cliente.Get("/ManagerAPIWeb/nfe/xml?ChaveNota=" + docs[0].chave);
    ASSERT_TRUE(x);
    ASSERT_EQ(x->status, 200);
    xml::bind::BoundDocument doc;
    doc.setXml(x->body);
    auto& proc = nfe400::BindNfeProc400(doc);
    auto& inf = proc.NFe().infNFe();
    EXPECT_EQ(inf.Id(), "NFe" + docs[0].chave);
    EXPECT_EQ(inf.ide().nNF(), "1068");
    EXPECT_EQ(inf.emit().xNome(), "ZARVENTO ALIMENTOS S/A") << "the issuer the installation registered";
    EXPECT_EQ(inf.emit().CNPJ(), "11222333000181");
    EXPECT_EQ(inf.dest().CNPJ(), "56789012000100");
    EXPECT_FALSE(inf.dest().xNome().empty());
    ASSERT_GE(inf.det().count(), 1);
    EXPECT_EQ(inf.det().item(0).nItem(), "1");
    EXPECT_FALSE(inf.det().item(0).prod().xProd().empty());
    EXPECT_EQ(inf.det().item(0).prod().vProd(), "4938.74");
    EXPECT_EQ(inf.total().ICMSTot().vProd(), "4938.74");
    EXPECT_EQ(inf.total().ICMSTot().vNF(), "4938.74");
    auto& prot = proc.protNFe().infProt();
    EXPECT_EQ(prot.chNFe(), docs[0].chave);
    EXPECT_EQ(prot.nProt(), docs[0].protocolo);
    EXPECT_EQ(prot.cStat(), "100");
    const std::string dh = prot.dhRecbto();
    ASSERT_EQ(dh.size(), 25u) << dh;
    EXPECT_TRUE(dh[4] == '-' && dh[7] == '-' && dh[10] == 'T' && dh[13] == ':' && dh[16] == ':' &&
                (dh[19] == '-' || dh[19] == '+') && dh[22] == ':')
        << dh;

    const auto d = cliente.Get("/ManagerAPIWeb/nfe/imprime?ChaveNota=" + docs[0].chave + "&url=1&ModoImpressao=PDF");
    ASSERT_TRUE(d);
    const std::string endereco = d->body.substr(d->body.find("/ManagerAPIWeb/"));
    const auto pdf = cliente.Get(endereco);
    ASSERT_TRUE(pdf);
    const std::filesystem::path arquivo = pasta.caminho / "danfe.pdf";
    std::ofstream(arquivo, std::ios::binary) << pdf->body;
    const std::string texto = saidaDe("pdftotext -raw '" + arquivo.string() + "' -");
    for (const std::string& visto : {inf.emit().xNome(), inf.dest().xNome(), inf.det().item(0).prod().xProd(),
                                     std::string("4.938,74"), docs[0].protocolo})
        EXPECT_TRUE(has(texto, visto)) << visto << "\n" << texto;
}

// The server's state belongs to the database it serves: a range voided on one demo database is
// refused again on it (also by a server started anew on it), and voided on a fresh one.
TEST(EstradasDemo, TheDemoServerKeepsItsStatePerDatabase) {
    shell::teste::PastaTemporaria pasta;
    const std::string pedido = "/ManagerAPIWeb/nfe/inutiliza?Serie=1&NFIni=1990&NFFin=1995&Justificativa=" +
                               std::string("Numera%C3%A7%C3%A3o+pulada+por+falha+do+sistema");
    auto inutiliza = [&](const std::string& banco) {
        host::demo::ServidorDocumentosDemo servidor;
        servidor.defineBanco(banco);
        const int porta = servidor.inicia(0);
        httplib::Client cliente("127.0.0.1", porta);
        const auto r = cliente.Get(pedido);
        return r ? r->body : std::string("sem resposta");
    };
    const std::string primeiro = (pasta.caminho / "primeiro.db").string(), segundo = (pasta.caminho / "segundo.db").string();
    EXPECT_TRUE(has(inutiliza(primeiro), "|102|")) << "voided on the first";
    EXPECT_TRUE(has(inutiliza(primeiro), "256 - Rejeição: Uma NF-e da faixa já está inutilizada")) << "the first remembers it";
    EXPECT_TRUE(has(inutiliza(segundo), "|102|")) << "a fresh database starts clean";
    EXPECT_TRUE(std::filesystem::exists(primeiro + "-edoc"));
}

// The server program names where its printer left each print, on its output, which the demo script
// hands to the terminal.
TEST(EstradasDemo, TheDemoServerProgramNamesWhereItsPrinterLeftAPrint) {
    shell::teste::PastaTemporaria pasta;
    const std::string impressora = (pasta.caminho / "impressora").string();
    FILE* programa = ::popen(("echo $$; exec " + std::string(ZV_BINARY_DIR) + "/zarvento-edoc-demo --printer-dir '" +
                              impressora + "' --db '" + (pasta.caminho / "demo.db").string() + "'")
                                 .c_str(),
                             "r");
    ASSERT_NE(programa, nullptr);
    auto linha = [&] {
        char b[1024] = {};
        return std::fgets(b, sizeof b, programa) ? std::string(b) : std::string();
    };
    const int pid = std::atoi(linha().c_str());
    const std::string aberto = linha();
    const int porta = std::atoi(aberto.substr(aberto.rfind(':') + 1).c_str());
    ASSERT_GT(porta, 0) << aberto;
    EXPECT_TRUE(has(linha(), "impressora do servidor: " + impressora));
    httplib::Client cliente("127.0.0.1", porta);
    const std::string chave = "35261211222333000181550010000880011000080010";
    const auto r = cliente.Get("/ManagerAPIWeb/nfe/imprime?ChaveNota=" + chave +
                               "&Impressora=&ModoImpressao=Impressora&quantidade=1&Url=0");
    ASSERT_TRUE(r);
    const std::string aviso = linha();
    ::kill(pid, SIGTERM);
    ::pclose(programa);
    const std::string esperado = "impressora do servidor: impresso em " + impressora + "/nfe-" + chave + "-1.pdf\n";
    EXPECT_EQ(aviso, esperado);
    EXPECT_TRUE(std::filesystem::exists(esperado.substr(esperado.find('/'), esperado.size() - esperado.find('/') - 1)));
}

// The list's "Relatório" reaches the person at the terminal: its preview names the PDF of its pages,
// and the preview's "Imprime" names the printer and the file the print was left in.
TEST(EstradasDemo, TheListsReportIsAPdfNamedAtTheTerminalAndItsPrintNamesItsFile) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "relatorio");
    HostRun r = roteiro(pasta.caminho, banco, "relatorio",
                        "type Word_Search 1068\n"
                        "press btnLocaliza\n"
                        "pick grd_NotasEntrada 1\n"
                        "press b_relatorio_nota\n"
                        "type EmpresaDestinoID 1\n"
                        "press B_Visualiza\n"
                        "press B_Imprime\n"
                        "close\n"
                        "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto depois = [&](const std::string& marca) {
        const auto p = r.output.find(marca);
        return p == std::string::npos ? std::string()
                                      : r.output.substr(p + marca.size(), r.output.find('\n', p) - p - marca.size());
    };
    const std::string aberto = depois("arquivo aberto: "), impresso = depois("impressora Padrão: 1 página(s) em ");
    ASSERT_FALSE(aberto.empty()) << r.output;
    ASSERT_FALSE(impresso.empty()) << r.output;
    EXPECT_NE(aberto, impresso);
    for (const std::string& arquivo : {aberto, impresso}) {
        EXPECT_TRUE(has(saidaDe("pdftotext -raw '" + arquivo + "' -"), "1068")) << arquivo;
        std::filesystem::remove(arquivo);
    }
}

// A manager whose server does not answer says so in Portuguese and names the address; the library's
// English text is not what the person reads.
TEST(EstradasDemo, AManagerWithoutItsServerNamesTheAddressInPortuguese) {
    shell::teste::PastaTemporaria pasta;
    int porta = 0;
    {
        host::demo::ServidorDocumentosDemo fechado;
        porta = fechado.inicia(0);
    }  // stopped: nothing listens on the port now
    const std::string banco = bancoDemo(pasta.caminho, "semservidor", porta);
    HostRun r = roteiro(pasta.caminho, banco, "semservidor", std::string(kAbreGerenciador) + "answer OK\nclose\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!"))
        << r.output;
    EXPECT_TRUE(has(r.output, "Não foi possível conectar ao servidor de documentos em 127.0.0.1:" + std::to_string(porta)))
        << r.output;
    EXPECT_FALSE(has(r.output, "connection failed")) << r.output;
    EXPECT_FALSE(has(r.output, "Couldn't connect")) << r.output;
}

}  // namespace

namespace {

std::string formatoBr(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string inteiro = b, dec = inteiro.substr(inteiro.size() - 2);
    inteiro.resize(inteiro.size() - 3);
    std::string r;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        if (i && (inteiro.size() - i) % 3 == 0) r += '.';
        r += inteiro[i];
    }
    return r + "," + dec;
}

// -- the first-generation list ------------------------------------------------------------------------

TEST(EstradasDemo, TheFirstGenerationListOpensAClosedDemoInvoiceWithItsItems) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "v1");
    HostRun r = runHost("--db " + banco + " sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = roteiro(pasta.caminho, banco, "v1", "pick DBGrid1 2\npress B_Altera\ntab TabSheetItens\npress B_Sair\nclose\n",
                "open-list-v1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The invoice the header shows, and its item in the grid: material, quantity, unit, value.
    const std::string marca = "[DBEdit4]: \"";
    const auto p = r.output.find(marca);
    ASSERT_NE(p, std::string::npos) << r.output;
    const std::string numero = r.output.substr(p + marca.size(), r.output.find('"', p + marca.size()) - p - marca.size());
    auto s = database::openOrCreate(banco);
    const auto itens = s->query(
        "SELECT I.CODIGO_MATERIAL, I.UNIDADE_ENTRADA, I.VALOR_TOTAL, N.SITUACAO FROM KORVA_MAT.ITEM_ENTRADA I,"
        " KORVA_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_EMPRESA = 1"
        " AND N.NOTA_ENTRADA = :N",
        {{"N", numero}});
    ASSERT_EQ(itens.rows.size(), 1u) << "invoice " << numero << " has its item";
    EXPECT_EQ(itens.rows[0][3].asString(), "F") << "a closed invoice";
    const std::string linha = "| " + itens.rows[0][0].asString() + " ";
    const auto l = r.output.find(linha, r.output.find("grade DBGrid3"));
    ASSERT_NE(l, std::string::npos) << r.output;
    const std::string grade = r.output.substr(l, r.output.find('\n', l) - l);
    EXPECT_TRUE(has(grade, "| 10,0000")) << grade;
    EXPECT_TRUE(has(grade, "| " + itens.rows[0][1].asString() + " ")) << grade;
    EXPECT_TRUE(has(grade, "| " + formatoBr(itens.rows[0][2].asDouble()) + " ")) << grade;
}

// -- the demo's items as a clerk changes them ---------------------------------------------------------

// On a fresh demo database the clerk opens each of the demo company's invoices, changes its item's
// quantity on the item form and saves it: no box asks for a field the demo left empty. The open ones
// only, and no freight CT-e, whose item keeps its quantity (the form does not offer it). On 7701 a new
// item starts from a CFOP the farm's state allows.
TEST(EstradasDemo, EveryDemoInvoicesItemTakesANewQuantityWithoutABox) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "itens");
    const auto notas = database::openOrCreate(banco)->query(
        "SELECT N.NOTA_ENTRADA, MIN(I.QUANTIDADE_UND) FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I"
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_EMPRESA = 1 AND N.ESPECIE <> 'CTE'"
        " AND N.SITUACAO = 'A'"
        " GROUP BY N.NOTA_ENTRADA ORDER BY N.NOTA_ENTRADA");
    ASSERT_GE(notas.rows.size(), 5u);
    std::vector<std::string> mudadas;
    for (const auto& n : notas.rows) {
        const std::string numero = n[0].asString();
        SCOPED_TRACE(numero);
        const std::string quantidade = std::to_string(int(n[1].asDouble()) + 2);
        std::string texto = "type Word_Search " + numero + "\npress btnLocaliza\npick grd_NotasEntrada 1\npress B_Altera\n"
                            "press b_modifica_item\ntype DBEdit13 " + quantidade + "\nkey Tab\npress B_Grava\n";
        if (numero == "7701") texto += "press b_add_item\ntype DBEdit18 2101\nkey Tab\n";
        const HostRun r = roteiro(pasta.caminho, banco, "item-" + numero, texto);
        // An invoice whose item form locks the quantity (its own NF-e on its way) is not the clerk's to change,
        // nor one the list's default filter hides.
        if (has(r.output, "o controle 'DBEdit13' está desabilitado") || has(r.output, "Nenhum registro atende ao filtro")) continue;
        mudadas.push_back(numero);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const size_t depois = r.output.find("> press b_modifica_item");
        ASSERT_NE(depois, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("--- [", depois), std::string::npos) << r.output.substr(depois);
        EXPECT_TRUE(has(r.output, "à espera de resposta")) << r.output;
        EXPECT_FALSE(has(r.output, "com a caixa")) << r.output;
        if (numero == "7701") {
            const size_t novo = r.output.find("> press b_add_item");
            ASSERT_NE(novo, std::string::npos) << r.output;
            EXPECT_NE(r.output.find("campo CFOP [DBEdit18]: \"2101\"", novo), std::string::npos) << r.output.substr(novo);
        }
    }
    for (const char* numero : {"1017", "7701"})
        EXPECT_NE(std::find(mudadas.begin(), mudadas.end(), numero), mudadas.end()) << numero << " changed";
}

// The first-generation screens switched on for the demo database, and the row of invoice 1017 in their
// list, by the number the list prints before it ("" when it is not listed).
std::string linha1017DaListaV1(const std::filesystem::path& pasta, const std::string& banco) {
    HostRun r = runHost("--db " + banco + " sql \"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0\"");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = roteiro(pasta, banco, "lista-v1", "show\n", "open-list-v1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const size_t nota = r.output.find("| 1017 ");
    if (nota == std::string::npos) return "";
    const size_t inicio = r.output.rfind('\n', nota) + 1;
    const std::string linha = r.output.substr(inicio, nota - inicio);
    const size_t digito = linha.find_first_of("0123456789");
    return digito == std::string::npos ? "" : std::to_string(std::stoi(linha.substr(digito)));
}

// Invoice 1017 opened from the first-generation list of a fresh demo database, its item on their item
// form, then `comandos`.
HostRun itemDa1017V1(const std::filesystem::path& pasta, const std::string& nome, const std::string& comandos) {
    const std::string banco = bancoDemo(pasta, nome);
    const std::string numero = linha1017DaListaV1(pasta, banco);
    EXPECT_FALSE(numero.empty());
    return roteiro(pasta, banco, nome,
                   "pick DBGrid1 " + numero + "\npress B_Altera\ntab TabSheetItens\npress b_modifica_item\n" + comandos,
                   "open-list-v1");
}

// The same on the first-generation screens: invoice 1017 opened from their list, its item's quantity
// changed on their item form and saved, without a box.
TEST(EstradasDemo, TheFirstGenerationItemFormTakesADemoItemsNewQuantityWithoutABox) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = itemDa1017V1(pasta.caminho, "itens-v1", "type DBEdit13 12\nkey Tab\npress B_Grava\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "[DBEdit4]: \"1017\"")) << r.output;
    const size_t depois = r.output.find("> press b_modifica_item");
    ASSERT_NE(depois, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("--- [", depois), std::string::npos) << r.output.substr(depois);
    EXPECT_TRUE(has(r.output, "terminou com a tela TF_Nota_Entrada_Detalhe à espera")) << r.output;
}

// The item's COFINS is computed with every decimal (the rate times the base) and the Tab after its rate
// lands on "Valor COFINS", which nobody types into while its release box is off: the edit shows the
// value as its format rounds it, as it does once left, and the item keeps the computed value.
TEST(EstradasDemo, TheFirstGenerationItemFormShowsAComputedCofinsRoundedWhereTheFocusLands) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = itemDa1017V1(pasta.caminho, "cofins-v1", "tab TabSheet13\ntype DBEdit13 12\nkey Tab\ntype DBEdit54 7,6\nkey Tab\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string tab = r.output.substr(r.output.rfind("> key Tab"));
    EXPECT_TRUE(has(tab, "campo Valor COFINS [DBEdit57]: \"112,64\" *")) << tab;
    EXPECT_FALSE(has(tab, "112,63732")) << tab;
}

// -- a customer print ---------------------------------------------------------------------------------

// Every closed demo invoice prints with its item, and the totals of the print are the invoice's.
TEST(EstradasDemo, TheCustomerPrintOfAClosedDemoInvoiceShowsItsItemAndTotals) {
    shell::teste::PastaTemporaria pasta;
    const std::string banco = bancoDemo(pasta.caminho, "impressao");
    auto s = database::openOrCreate(banco);
    const auto notas = s->query(
        "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL, N.TOTAL_PRODUTOS, I.CODIGO_MATERIAL FROM KORVA_MAT.NOTA_ENTRADA N,"
        " KORVA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_EMPRESA = 1"
        " AND N.SITUACAO = 'F' AND N.ESPECIE = 'NFE' ORDER BY N.SEQUENCIAL_NOTA_ENTRADA DESC");
    ASSERT_GE(notas.rows.size(), 3u);
    const auto& n = notas.rows[0];
    const std::string pdf = (pasta.caminho / "nota.pdf").string();
    HostRun r = runHost("--db " + banco + " print imprime_nota_entrada_fenvara " + n[0].asString() + " --out " + pdf);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string total = formatoBr(n[1].asDouble()), produtos = formatoBr(n[2].asDouble());
    EXPECT_TRUE(has(r.output, " " + n[3].asString() + " ")) << "the item's material\n" << r.output;
    // The two totals lines (figures only, unlike the item's line): products first, the invoice's total last.
    std::size_t linhasTotais = 0;
    std::istringstream linhas(r.output);
    for (std::string linha; std::getline(linhas, linha);)
        if (linha.size() > total.size() && linha.compare(linha.size() - total.size(), total.size(), total) == 0 &&
            has(linha, "0,00 ") && std::none_of(linha.begin(), linha.end(), [](unsigned char c) { return std::isalpha(c); })) {
            ++linhasTotais;
            EXPECT_TRUE(has(linha, produtos)) << linha;
        }
    EXPECT_EQ(linhasTotais, 2u) << r.output;
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

}  // namespace

// -- every road one after another, as a clerk's day takes them --------------------------------------------

// One session on a fresh demo database: a search of the list first, then NF-e 50003 and both CT-e from
// the inbox, the modality of invoice 7701's first title, the manager's send, preview, print and voiding
// on invoice 1068; then, on the same database, the slip of receivable 101. Each road ends as it does
// alone: whatever ran before it in the session leaves it nothing to trip on.
TEST(EstradasDemo, EveryRoadOneAfterAnotherInOneSessionAfterAListSearch) {
    shell::teste::PastaTemporaria pasta;
    host::demo::ServidorDocumentosDemo servidor;
    servidor.definePastaImpressora((pasta.caminho / "impressora").string());
    const int porta = servidor.inicia(0);
    const std::string banco = bancoDemo(pasta.caminho, "dia", porta);
    auto s = database::openOrCreate(banco);
    const std::string hoje = s->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    HostRun r = roteiro(pasta.caminho, banco, "dia",
                        buscaEImporta50003(hoje) +
                        importaCte(2, hoje) + importaCte(1, hoje) +
                        "tab tsNotasEntrada\n" + modalidade(linhaItau()) +
                        "press B_Grava\n"
                        "press B_Grava\n"
                        "press B_Grava\n" +
                        kAbreGerenciador +
                        "press btnEnvia\n"
                        "press btnPreview\n"
                        "press btnImprime\n"
                        "answer OK\n"
                        "press btnInutiliza\n"
                        "type edtSerie 1\n"
                        "type edtFaixaInicial 1990\n"
                        "type edtFaixaFinal 1995\n"
                        "type edtMotivo \"Numeração pulada por falha do sistema\"\n"
                        "press B_Grava\n"
                        "answer Sim\n"
                        "answer OK\n"
                        "close\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* texto : {"Documento 50003 - Dados Importados com sucesso.", "Documento 50005 - Dados Importados com sucesso.",
                              "Documento 50006 - Dados Importados com sucesso.", "| Valor do Documento  | 16250",
                              "NFe: 1068 : Autorizado o uso da NF-e (servidor de demonstração)", "arquivo aberto: ",
                              "Documentos impressos na impressora padrão!",
                              "Inutilização de número homologado (servidor de demonstração)",
                              "roteiro: o roteiro terminou com a tela TF_eDoc à espera de resposta"})
        EXPECT_TRUE(has(r.output, texto)) << texto << "\n" << r.output;
    for (const char* texto : {"--- [Erro]", "--- [Atenção]", "=== TF_Erro", "inconsistências", "Incorreta"})
        EXPECT_FALSE(has(r.output, texto)) << texto << "\n" << r.output;

    const auto n = s->query("SELECT NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA"
                            " WHERE NOTA_ENTRADA IN (50003, 50005, 50006, 7701) ORDER BY NOTA_ENTRADA");
    ASSERT_EQ(n.rows.size(), 4u);
    for (const auto& l : n.rows) EXPECT_EQ(l[1].asString(), "F") << l[0].asString();
    EXPECT_DOUBLE_EQ(s->scalar("SELECT M.VALOR_DOCUMENTO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T"
                               " WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR AND T.NUMERO_TITULO = '7701/1'")
                         .asDouble(),
                     16250);
    EXPECT_EQ(servidor.documentos().size(), 1u);
    EXPECT_EQ(s->scalar("SELECT COUNT(*) FROM KORVA_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 1990 AND NUMERO_FINAL = 1995")
                  .asInt(),
              1);

    const std::string pdf = (pasta.caminho / "boleto-101.pdf").string();
    r = runHost("--db " + banco + " boleto 101 --out " + pdf);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string linha =
        s->scalar("SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101").asString();
    EXPECT_FALSE(linha.empty());
    EXPECT_TRUE(has(r.output, "linha digitável: " + linha)) << r.output;
    EXPECT_TRUE(has(saidaDe("pdftotext -raw '" + pdf + "' -"), linha)) << pdf;
}
