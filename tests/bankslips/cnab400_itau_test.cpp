// CNAB400 of banks 341 and 653 against the golden files written from the layout tables.
#include <gtest/gtest.h>

#include "ArquivosTeste.h"
#include "shell/ErroConversao.h"

namespace bankslips {
namespace {

using namespace teste;
using namespace testsupport;

// Checks the 400-column files that banks 341 and 653 write and read, using one set of golden files
// for both. Remittances are generated from three sample titles and compared byte by byte; for bank
// 653 the expected bytes are the 341 file with its code and name replaced. Returns are read from
// the golden file through TgbCobranca, or from altered copies of its lines handed directly to the
// bank's class. The direct calls also show what a failed reading leaves in the collection.
class BankslipsCnab400Itau : public PastaArquivos {};

TEST_F(BankslipsCnab400Itau, RemittanceOf341EqualsTheGoldenFile) {
    TgbCobranca c;
    TresTitulos(c, "341");
    c.NomeArquivo = caminho("itau.rem");
    ASSERT_TRUE(c.GerarRemessa());
    const std::string bytes = bytesOf(c.NomeArquivo);
    EXPECT_EQ(bytes, bytesOf(Golden("remessa341.rem")));

    bool crlf = false;
    const auto linhas = LinhasCrLf(bytes, &crlf);
    EXPECT_TRUE(crlf);
    // A header, three titles and a trailer. Line numbers count the header, so title lines run from
    // 2 to 4 and the trailer is 5.
    ASSERT_EQ(linhas.size(), 5u);
    for (const std::string& l : linhas) EXPECT_EQ(l.size(), 400u);
    EXPECT_EQ(Pos(linhas[1], 395, 400), "000002");
    EXPECT_EQ(Pos(linhas[3], 395, 400), "000004");
    EXPECT_EQ(Pos(linhas[4], 395, 400), "000005");
    // 1234.50 written as cents, in thirteen digits with zeros on the left.
    EXPECT_EQ(Pos(linhas[1], 127, 139), "0000000123450");
    EXPECT_EQ(Pos(linhas[1], 174, 179), "000000");
    EXPECT_EQ(Pos(linhas[1], 63, 70), "34567890");  // ten digits keep their last eight
    EXPECT_EQ(Pos(linhas[1], 327, 334), "13101000");  // a seven-digit CEP gets one 0 on the right
}

// The lines a longer file left in the list are written over or dropped: the list is the new file.
TEST_F(BankslipsCnab400Itau, ARemittanceWrittenOverAnEarlierOneIsTheNewFile) {
    const FabricaBanco& f = *ObterClasseBanco("341");
    TgbCobranca longa, curta;
    TresTitulos(longa, "341");
    TresTitulos(curta, "341");
    // Leaves two titles, so this file is one line shorter than the other and a line left over from
    // the longer one would show.
    curta.Titulos.Remove(&curta.Titulos[2]);
    // Shorter than the number it replaces, so leftover characters of the old line would show too.
    curta.Titulos[0].SeuNumero = "X";
    std::vector<std::string> nova, reescrita;
    ChamaOperacao<OperacaoRemessa>(f, "GerarRemessa", [] {}, curta, nova);
    ChamaOperacao<OperacaoRemessa>(f, "GerarRemessa", [] {}, longa, reescrita);
    // The same list again, still holding the five lines of the longer file; it must end up equal
    // to the one filled from empty.
    ChamaOperacao<OperacaoRemessa>(f, "GerarRemessa", [] {}, curta, reescrita);
    ASSERT_EQ(nova.size(), 4u);
    EXPECT_EQ(reescrita, nova);
}

TEST_F(BankslipsCnab400Itau, RemittanceOf653DiffersOnlyInCodeAndName) {
    TgbCobranca c;
    TresTitulos(c, "653");
    c.NomeArquivo = caminho("voiter.rem");
    ASSERT_TRUE(c.GerarRemessa());
    std::string esperado = bytesOf(Golden("remessa341.rem"));
    // Offset 76 is column 77 of the header: three digits of code and a name padded to fifteen
    // characters, eighteen in all, so nothing after it shifts.
    esperado.replace(76, 18, "653BANCO INDUSVAL ");
    // Each line takes 402 bytes, 400 columns and its CR LF. For the first title 1 * 402 + 139 =
    // 541, which is column 140 of the second line, where the bank code stands.
    for (int k = 1; k <= 3; ++k) esperado.replace(std::size_t(k * 402 + 139), 3, "653");
    EXPECT_EQ(bytesOf(c.NomeArquivo), esperado);
}

TEST_F(BankslipsCnab400Itau, ReturnOf341FromTheGoldenFile) {
    TgbCobranca c;
    c.NomeArquivo = Golden("retorno341.ret").string();
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB400);
    EXPECT_EQ(c.TipoMovimento, TTipoMovimento::tmRetorno);
    // Years have two digits in the file: 69 is read as 2069, while the credit date below reads 70
    // as 1970, so the century changes between them.
    EXPECT_EQ(c.DataArquivo, Data(2069, 12, 31));
    EXPECT_EQ(c.NumeroArquivo, 42);
    ASSERT_EQ(c.Titulos.Count(), 4);  // the line that does not start with "1" is no title

    const TgbTitulo& a = c.Titulos[0];
    EXPECT_EQ(a.TipoOcorrencia, TTipoOcorrencia::toRetornoLiquidado);
    EXPECT_EQ(a.EspecieDocumento, TEspecieDocumento::edNotaDebito);
    EXPECT_EQ(a.DataCredito, Data(1970, 1, 1));
    // Unlike the 240-column return of bank 104, the name keeps its padding to thirty columns;
    // SeuNumero below likewise keeps its twenty-five.
    EXPECT_EQ(a.Sacado.Nome, "JOSÉ" + std::string(26, ' '));
    EXPECT_EQ(a.Cedente.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    EXPECT_EQ(a.Cedente.NumeroCPFCGC, "12345678000195");
    EXPECT_EQ(a.Cedente.ContaBancaria.CodigoAgencia, "0057");
    EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, "12345");
    // The account number and its digit also serve as the beneficiary's code and digit.
    EXPECT_EQ(a.Cedente.CodigoCedente, "12345");
    EXPECT_EQ(a.Cedente.ContaBancaria.DigitoConta, "7");
    EXPECT_EQ(a.Cedente.DigitoCodigoCedente, "7");
    EXPECT_EQ(a.SeuNumero, "NF1001/1" + std::string(17, ' '));
    EXPECT_EQ(a.NossoNumero, "34567890");
    EXPECT_EQ(a.Carteira, "109");
    EXPECT_EQ(a.ValorDocumento, Reais(1234.5));
    EXPECT_EQ(a.ValorDespesaCobranca, Reais(2.5));
    EXPECT_EQ(a.ValorDesconto, Reais(10));
    EXPECT_EQ(a.ValorMoraJuros, Reais(0.41));
    EXPECT_EQ(a.ValorOutrosCreditos, Reais(12.34));  // blanks on the left are trimmed first

    const TgbTitulo& b = c.Titulos[1];
    EXPECT_EQ(b.TipoOcorrencia, TTipoOcorrencia::toRetornoDespesasProtesto);
    EXPECT_EQ(b.EspecieDocumento, TEspecieDocumento::edOutros);  // blank kind
    EXPECT_EQ(b.Cedente.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    EXPECT_EQ(b.ValorIOF, Reais(1.23));
    EXPECT_EQ(b.ValorAbatimento, Reais(5));
    EXPECT_EQ(b.DataCredito, 0);  // "000000" is no date

    EXPECT_EQ(c.Titulos[2].TipoOcorrencia, TTipoOcorrencia::toRetornoOutrasOcorrencias);  // 99
    EXPECT_EQ(c.Titulos[2].Cedente.TipoInscricao, TTipoInscricao::tiOutro);
    EXPECT_EQ(c.Titulos[2].EspecieDocumento, TEspecieDocumento::edRecibo);
    EXPECT_EQ(c.Titulos[3].TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroConfirmado);
    EXPECT_EQ(c.Titulos[3].EspecieDocumento, TEspecieDocumento::edOutros);  // 77 is in no table

    for (int i = 0; i < c.Titulos.Count(); ++i) {
        EXPECT_EQ(c.Titulos[i].Cedente.Nome, "FRIGORIFICO BOA CARNE LTDA");
        EXPECT_EQ(c.Titulos[i].Cedente.ContaBancaria.Banco.Codigo(), "341");
        // The payer's type is tiOutro on all four titles, even where the beneficiary's type was
        // recognised.
        EXPECT_EQ(c.Titulos[i].Sacado.TipoInscricao, TTipoInscricao::tiOutro);
    }
}

TEST_F(BankslipsCnab400Itau, ReturnOccurrenceAndKindTables) {
    const std::string golden = bytesOf(Golden("retorno341.ret"));
    const std::vector<std::string> base = LinhasCrLf(golden);
    const struct {
        const char* codigo;
        TTipoOcorrencia esperado;
    } ocorrencias[] = {
        {"02", TTipoOcorrencia::toRetornoRegistroConfirmado}, {"03", TTipoOcorrencia::toRetornoRegistroRecusado},
        {"08", TTipoOcorrencia::toRetornoLiquidado}, {"09", TTipoOcorrencia::toRetornoBaixado},
        {"11", TTipoOcorrencia::toRetornoTituloEmSer}, {"17", TTipoOcorrencia::toRetornoComandoRecusado},
        {"32", TTipoOcorrencia::toRetornoProtestado}, {"46", TTipoOcorrencia::toRetornoDespesasSustacaoProtesto},
        {"26", TTipoOcorrencia::toRetornoDebitoTarifas}, {"44", TTipoOcorrencia::toRetornoDebitoTarifas},
        {"56", TTipoOcorrencia::toRetornoDebitoTarifas}, {"47", TTipoOcorrencia::toRetornoOutrasOcorrencias},
        {"57", TTipoOcorrencia::toRetornoOutrasOcorrencias}, {" 6", TTipoOcorrencia::toRetornoLiquidado},
    };
    for (const auto& caso : ocorrencias) {
        std::vector<std::string> linhas = base;
        // Offset 108 is column 109, the two-character occurrence of the first title. The codes 47
        // and 57 sit just past recognised ones and must fall to the general value, and " 6" shows
        // that a blank may stand for the leading zero.
        linhas[1].replace(108, 2, caso.codigo);
        TgbCobranca c;
        c.NomeArquivo = "x.ret";
        auto f = ObterClasseBanco("341");
        ChamaOperacao<OperacaoRetorno>(*f, "LerRetorno", [] { throw std::logic_error("x"); }, c, std::as_const(linhas));
        EXPECT_EQ(c.Titulos[0].TipoOcorrencia, caso.esperado) << caso.codigo;
    }
}

TEST_F(BankslipsCnab400Itau, ReturnRefusals) {
    auto f = ObterClasseBanco("653");
    const auto ler = [&](TgbCobranca& c, const std::vector<std::string>& linhas) {
        ChamaOperacao<OperacaoRetorno>(*f, "LerRetorno", [] { throw std::logic_error("x"); }, c, linhas);
    };
    const auto mensagem = [&](const std::vector<std::string>& linhas) -> std::string {
        // A new collection for each call, named because one of the messages quotes the file name.
        TgbCobranca c;
        c.NomeArquivo = "arq.ret";
        try {
            ler(c, linhas);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nada)";
    };
    EXPECT_EQ(mensagem({}), "O retorno está vazio. Não há dados para processar");
    std::vector<std::string> linhas = LinhasCrLf(bytesOf(Golden("retorno341.ret")));
    // The lines still carry code 341, so the class of bank 653 turns them away; the next step
    // rewrites the code to get past this check.
    EXPECT_EQ(mensagem(linhas), "Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter");
    for (std::string& l : linhas) l.replace(76, 3, "653");
    std::vector<std::string> outroInicio = linhas;
    // With the bank code now right, only the first character of the header is wrong, which gives
    // the other message.
    outroInicio[0][0] = '1';
    EXPECT_EQ(mensagem(outroInicio), "arq.ret não é um arquivo de retorno de cobrança");

    // A money field that is no number raises, keeping the titles read before it.
    linhas[2].replace(152, 13, "00000000001X0");
    // Declared here and not through mensagem, whose collection is gone once it returns, because
    // the titles must be counted after the exception.
    TgbCobranca c;
    EXPECT_THROW(ler(c, linhas), shell::ErroConversao);
    // The bad amount is in the second title, so the first, already added, remains: at this level
    // nothing is taken back. The bank 104 test that reads through TgbCobranca::LerRetorno expects
    // none.
    EXPECT_EQ(c.Titulos.Count(), 1);
}

}  // namespace
}  // namespace bankslips
