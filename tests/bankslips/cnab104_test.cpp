// The collection files of bank 104, CNAB240 and CNAB400, against golden files and hand-made lines.
#include <gtest/gtest.h>

#include <fstream>

#include "ArquivosTeste.h"
#include "bankslips/engine/Digitos.h"

namespace bankslips {
namespace {

using namespace teste;
using namespace testsupport;

// Checks what bank 104 writes and reads through TgbCobranca in its 240-column and 400-column
// layouts. Remittance tests fill a TgbCobranca, generate a file in the fixture's folder, read it
// back and compare columns or the whole file with a golden one. Return tests go the other way:
// golden lines, often with one field overwritten, are read and the resulting titles inspected.
// Reading runs either through LerRetorno on a named file or through the ler helper, which hands
// lines straight to the bank's class. Refusals are compared by their exact message.
class BankslipsCnab104 : public PastaArquivos {
protected:
    // Generates to a file and splits what reached the disk, so the columns checked are the written
    // bytes and not an in-memory list. EXPECT_TRUE does not stop the test: a failed generation is
    // reported and the reading still goes on.
    std::vector<std::string> remessa(TgbCobranca& c) {
        c.NomeArquivo = caminho("cef.rem");
        EXPECT_TRUE(c.GerarRemessa());
        return LinhasCrLf(bytesOf(c.NomeArquivo));
    }
    // Calls the bank's LerRetorno on lines held in memory, so a test can alter a line without
    // writing a file. The callback throws, so a test that made ChamaOperacao run it would fail
    // rather than go on with nothing read.
    static bool ler(TgbCobranca& c, const std::vector<std::string>& linhas) {
        return ChamaOperacao<OperacaoRetorno>(*ObterClasseBanco("104"), "LerRetorno",
                                              [] { throw std::logic_error("x"); }, c, linhas);
    }
    static std::string mensagem(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        // Reached only when nothing was thrown; the marker differs from every expected message, so
        // a refusal that fails to happen breaks the comparison.
        return "(nada)";
    }
};

TEST_F(BankslipsCnab104, Cnab240RemittanceOfOneTitleEqualsTheGoldenFile) {
    TgbCobranca c;
    UmTitulo104(c);
    c.NomeArquivo = caminho("cef.rem");
    ASSERT_TRUE(c.GerarRemessa());
    EXPECT_EQ(bytesOf(c.NomeArquivo), bytesOf(Golden("remessa104_240.rem")));
    const auto l = LinhasCrLf(bytesOf(c.NomeArquivo));
    // Six lines for one title: file header, batch header, segments P and Q, batch trailer and file
    // trailer. The assertion is fatal because the fixed indexes below need all six.
    ASSERT_EQ(l.size(), 6u);
    for (const std::string& linha : l) EXPECT_EQ(linha.size(), 240u);
    EXPECT_EQ(Pos(l[0], 8, 8), "0");
    EXPECT_EQ(Pos(l[1], 8, 9), "1R");
    EXPECT_EQ(Pos(l[2], 9, 14), "00001P");
    EXPECT_EQ(Pos(l[3], 9, 14), "00002Q");
    // Pos counts columns from 1 and includes both ends. The batch trailer counts its own batch,
    // with header and trailer: 1 + P + Q + 1 = 4. The file trailer counts every line, hence 6
    // below.
    EXPECT_EQ(Pos(l[4], 8, 8) + Pos(l[4], 18, 23), "5000004");
    EXPECT_EQ(Pos(l[5], 8, 8) + Pos(l[5], 24, 29), "9000006");
    EXPECT_EQ(Pos(l[0], 192, 211), std::string(20, ' '));
    // agency:5 + account:12 under modulo 11, worked by hand: 222 mod 11 = 2, 11 - 2 = 9.
    EXPECT_EQ(Pos(l[0], 72, 72), "9");
    // The sum 222 comes from weights 2 to 9 running from the right and starting over: the
    // account's 98766 gives 6*2 + 6*3 + 7*4 + 8*5 + 9*6 = 152, its zeros give nothing, and the
    // agency's 1234 gives 4*6 + 3*7 + 2*8 + 1*9 = 70.
    EXPECT_EQ(Pos(l[0], 72, 72), DigitoModulo11("01234" "000000098766", 9, false));
    EXPECT_EQ(Pos(l[3], 129, 136), "13101000");
}

TEST_F(BankslipsCnab104, TestRemittanceIsMarkedInTheFileHeader) {
    TgbCobranca c;
    UmTitulo104(c);
    c.TipoMovimento = TTipoMovimento::tmRemessaTeste;
    // The thirteen letters are padded to the full twenty columns, the same ones that stay blank in
    // an ordinary remittance.
    EXPECT_EQ(Pos(remessa(c)[0], 192, 211), "REMESSA-TESTE       ");
}

TEST_F(BankslipsCnab104, SegmentPInterestDiscountProtestAndWriteOff) {
    // Must be the due date UmTitulo104 gives the title, since the expected day counts are measured
    // from it.
    const TDateTime venc = Data(2024, 5, 10);
    // A date of 0 means none. Columns 118 to 141 hold the interest code, its date and the amount
    // in cents: 2.5 from 11 May gives "1", "11052024" and 250 in fifteen digits. Without an amount
    // the code is "4" and even a given date is written as zeros. Columns 221 to 227 hold the
    // protest code and two digits of days, then the write-off code and three digits. A date on or
    // before the due date counts as none: venc - 3 gives "3" and "00".
    const struct {
        double juros;
        TDateTime dataJuros;
        TDateTime protesto, baixa;
        const char *p118a141, *p221a227;
    } casos[] = {
        {0, 0, 0, 0, "4" "00000000" "000000000000000", "3" "00" "2" "000"},
        {0, Data(2024, 5, 11), venc, venc, "4" "00000000" "000000000000000", "3" "00" "2" "000"},
        {0.41, 0, venc + 10, 0, "1" "00000000" "000000000000041", "1" "10" "2" "000"},
        {2.5, Data(2024, 5, 11), venc - 3, venc + 120, "1" "11052024" "000000000000250", "3" "00" "1" "120"},
        // Only the rightmost digits of a long span fit.
        {0, 0, venc + 123, venc + 1234, "4" "00000000" "000000000000000", "1" "23" "1" "234"},
    };
    for (const auto& caso : casos) {
        // A new collection for each case, so no date or amount of the case before can leak into
        // the next.
        TgbCobranca c;
        UmTitulo104(c);
        TgbTitulo& t = c.Titulos[0];
        t.ValorMoraJuros = Reais(caso.juros);
        t.DataMoraJuros = caso.dataJuros;
        t.DataProtesto = caso.protesto;
        t.DataBaixa = caso.baixa;
        // Index 2 is segment P, after the file and batch headers.
        const std::string p = remessa(c)[2];
        EXPECT_EQ(Pos(p, 118, 141), caso.p118a141) << caso.juros;
        EXPECT_EQ(Pos(p, 221, 227), caso.p221a227);
    }
}

TEST_F(BankslipsCnab104, DiscountAndCodesOfSegmentsPAndQ) {
    TgbCobranca c;
    UmTitulo104(c);
    TgbTitulo& t = c.Titulos[0];
    t.ValorDesconto = Reais(7.5);
    t.EspecieDocumento = TEspecieDocumento::edParcelaConsorcio;
    t.EmissaoBoleto = TEmissaoBoleto::ebBancoNaoReemite;
    t.AceiteDocumento = TAceiteDocumento::adSim;
    t.Sacado.TipoInscricao = TTipoInscricao::tiOutro;
    t.TipoOcorrencia = TTipoOcorrencia::toRemessaAlterarNomeEnderecoSacado;
    auto l = remessa(c);
    // A discount with no date still gets code "1"; its date stays zeros and 7.50 is written as 750
    // cents.
    EXPECT_EQ(Pos(l[2], 142, 165), "1" "00000000" "000000000000750");
    EXPECT_EQ(Pos(l[2], 107, 109), "22A");
    EXPECT_EQ(Pos(l[2], 61, 62), "52");
    EXPECT_EQ(Pos(l[2], 16, 17), "31");
    // Segment Q repeats the movement code "31" that segment P carries in columns 16 and 17; the
    // "9" after it is the payer's registration type, here tiOutro.
    EXPECT_EQ(Pos(l[3], 16, 18), "319");
    // The same title is generated again, now dated: the code "1" stays and the zeros after it
    // become 05052024.
    t.DataDesconto = Data(2024, 5, 5);
    t.EspecieDocumento = TEspecieDocumento::edWarrant;
    l = remessa(c);
    EXPECT_EQ(Pos(l[2], 142, 150), "105052024");
    EXPECT_EQ(Pos(l[2], 107, 108), "99");
}

TEST_F(BankslipsCnab104, Cnab240Refusals) {
    TgbCobranca c;
    UmTitulo104(c);
    TgbTitulo t;
    Cedente(t, "341");
    t.NossoNumero = "555";
    // The first title is valid, so the refusal shows that each title's own bank is checked and not
    // just the first one's.
    c.Titulos.Add(t);
    c.NomeArquivo = caminho("x.rem");
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
              "O título (Nosso Número: 555) não pertence ao banco 104 (Caixa Econ. Federal)");
    // With the bank put right, the next obstacle is an occurrence this remittance does not accept.
    // The message names both numbers, which is why SeuNumero is filled in.
    c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("104");
    c.Titulos[1].TipoOcorrencia = TTipoOcorrencia::toRemessaAlterarNumeroControle;
    c.Titulos[1].SeuNumero = "S9";
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }),
              "Ocorrência inválida em remessa - Nosso número: 555 / Seu número: S9");
    // Neither refused run may leave a file behind, not even one with the valid first title.
    EXPECT_TRUE(listing(pasta).empty());
}

TEST_F(BankslipsCnab104, OtherLayoutWritesNothing) {
    TgbCobranca c;
    UmTitulo104(c);
    c.LayoutArquivo = TLayoutArquivo::laOutro;
    c.NomeArquivo = caminho("x.rem");
    EXPECT_FALSE(c.GerarRemessa());
    EXPECT_TRUE(listing(pasta).empty());
    // Calling the bank's class directly must also answer false and leave the caller's list as it
    // was, so the line already there has to survive.
    std::vector<std::string> linhas = {"antes"};
    EXPECT_FALSE(ChamaOperacao<OperacaoRemessa>(*ObterClasseBanco("104"), "GerarRemessa",
                                                [] { throw std::logic_error("x"); }, c, linhas));
    EXPECT_EQ(linhas, std::vector<std::string>{"antes"});
}

TEST_F(BankslipsCnab104, Cnab400Remittance) {
    TgbCobranca c;
    UmTitulo104(c);
    c.LayoutArquivo = TLayoutArquivo::laCNAB400;
    TgbTitulo& t = c.Titulos[0];
    t.Carteira = "1";
    t.Instrucoes = {"Não receber após", "o vencimento"};
    // Taken from the title itself, so the test checks that the file carries this digit after the
    // ten-digit number, not how the digit is worked out.
    const std::string dv = t.DigitoNossoNumero();
    const auto l = remessa(c);
    ASSERT_EQ(l.size(), 3u);
    for (const std::string& linha : l) EXPECT_EQ(linha.size(), 400u);
    EXPECT_EQ(Pos(l[0], 1, 46), "01REMESSA01COBRANCA       1234000000987664    ");
    EXPECT_EQ(Pos(l[0], 77, 100), "104C ECON FEDERAL 020524");
    EXPECT_EQ(Pos(l[0], 390, 400), "00007000001");
    EXPECT_EQ(Pos(l[1], 1, 37), "102123456780001951234000000987664  00");
    EXPECT_EQ(Pos(l[1], 63, 73), "0000012345" + dv);
    // The two instructions are joined with a blank, put in capitals without accents and padded to
    // thirty columns.
    EXPECT_EQ(Pos(l[1], 77, 110), "NAO RECEBER APOS O VENCIMENTO " "0101");
    // Due date, 1234.50 as cents in thirteen digits, then the bank code; dates in this layout have
    // a two-digit year.
    EXPECT_EQ(Pos(l[1], 121, 156), "100524" "0000000123450" "104" "00000" "09N" "020524");
    EXPECT_EQ(Pos(l[1], 219, 234), "0100012345678909");
    EXPECT_EQ(Pos(l[1], 327, 334), "13101000");
    // The last six columns number the lines of the file, so the first title, after the header, is
    // 2.
    EXPECT_EQ(Pos(l[1], 390, 400), "00001000002");
    EXPECT_EQ(Pos(l[2], 1, 1) + Pos(l[2], 395, 400), "9000003");
    TgbTitulo outro;
    Cedente(outro, "341");
    c.Titulos.Add(outro);
    EXPECT_EQ(mensagem([&] { c.GerarRemessa(); }), "Titulo não pertence ao banco 104 - Caixa Econ. Federal");
}

TEST_F(BankslipsCnab104, Cnab240ReturnWithTwoPairsAndAStrayLine) {
    TgbCobranca c;
    c.NomeArquivo = Golden("retorno104_240.ret").string();
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB240);
    EXPECT_EQ(c.NumeroArquivo, 123);
    EXPECT_EQ(c.DataArquivo, Data(2024, 5, 3));
    ASSERT_EQ(c.Titulos.Count(), 2);
    const TgbTitulo& a = c.Titulos[0];
    EXPECT_EQ(a.TipoOcorrencia, TTipoOcorrencia::toRetornoLiquidado);
    // Numbers read from a return keep the leading zeros of their field; they are not reduced to
    // the form a title was given.
    EXPECT_EQ(a.NossoNumero, "0000012345");
    EXPECT_EQ(a.SeuNumero, "00000001001");
    EXPECT_EQ(a.DataVencimento, Data(2024, 5, 10));
    EXPECT_EQ(a.ValorDocumento, Reais(1234.5));
    EXPECT_EQ(a.Sacado.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    EXPECT_EQ(a.Sacado.NumeroCPFCGC, "000012345678909");
    EXPECT_EQ(a.Sacado.Nome, "JOSÉ DA SILVA");
    EXPECT_EQ(a.ValorDespesaCobranca, Reais(2.5));
    EXPECT_EQ(a.ValorMoraJuros, Reais(0.41));
    EXPECT_EQ(a.ValorDesconto, Reais(10));
    EXPECT_EQ(a.ValorOutrasDespesas, Reais(1));
    EXPECT_EQ(a.ValorOutrosCreditos, Reais(0.05));
    EXPECT_EQ(a.DataCredito, Data(2024, 5, 11));
    const TgbTitulo& b = c.Titulos[1];
    EXPECT_EQ(b.TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroRecusado);
    // The reason field keeps its trailing blanks, ten columns in all, whereas the payer's name
    // above comes back trimmed.
    EXPECT_EQ(b.MotivoRejeicaoComando, "A1B2C3    ");
    EXPECT_EQ(b.Sacado.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    EXPECT_EQ(b.ValorAbatimento, Reais(5));
    EXPECT_EQ(b.ValorIOF, Reais(1.23));
    EXPECT_EQ(b.DataCredito, 0);
    // Both titles must carry the complete beneficiary, each in its own Cedente.
    for (int i = 0; i < 2; ++i) {
        const TgbCedente& p = c.Titulos[i].Cedente;
        EXPECT_EQ(p.Nome, "FRIGORIFICO BOA CARNE LTDA");
        EXPECT_EQ(p.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
        EXPECT_EQ(p.CodigoCedente, "0000000000123456");
        EXPECT_EQ(p.ContaBancaria.CodigoAgencia + p.ContaBancaria.DigitoAgencia, "012345");
        EXPECT_EQ(p.ContaBancaria.NumeroConta + p.ContaBancaria.DigitoConta, "0000000987664");
        EXPECT_EQ(p.ContaBancaria.Banco.Codigo(), "104");
    }
}

TEST_F(BankslipsCnab104, Cnab240ReturnMovementsAndLoneSegments) {
    std::vector<std::string> base = LinhasCrLf(bytesOf(Golden("retorno104_240.ret")));
    const struct {
        const char* codigo;
        TTipoOcorrencia esperado;
    } casos[] = {
        {"02", TTipoOcorrencia::toRetornoRegistroConfirmado}, {"30", TTipoOcorrencia::toRetornoRegistroRecusado},
        {"17", TTipoOcorrencia::toRetornoLiquidado}, {"09", TTipoOcorrencia::toRetornoBaixado},
        {"24", TTipoOcorrencia::toRetornoRetiradoDeCartorio}, {"28", TTipoOcorrencia::toRetornoDebitoTarifas},
        {"44", TTipoOcorrencia::toRetornoBaixaOuLiquidacaoEstornada}, {"45", TTipoOcorrencia::toRetornoDadosAlterados},
        {"99", TTipoOcorrencia::toRetornoOutrasOcorrencias},
    };
    for (const auto& caso : casos) {
        std::vector<std::string> linhas = base;
        // Offset 15 is column 16, where segment T holds the movement code; index 2 is the T line
        // of the first title.
        linhas[2].replace(15, 2, caso.codigo);
        TgbCobranca c;
        ASSERT_TRUE(ler(c, linhas));
        EXPECT_EQ(c.Titulos[0].TipoOcorrencia, caso.esperado) << caso.codigo;
    }
    // A T without its U, then a U on its own: one title each.
    std::vector<std::string> soltos = {base[0], base[1], base[2], base[4], base[6], base[7], base[8]};
    TgbCobranca c;
    ASSERT_TRUE(ler(c, soltos));
    ASSERT_EQ(c.Titulos.Count(), 2);
    // The interest is read from segment U, dropped here, so it stays zero. The second title has
    // only its U: no NossoNumero, but the rebate of 5.
    EXPECT_EQ(c.Titulos[0].ValorMoraJuros, Currency());
    EXPECT_EQ(c.Titulos[1].NossoNumero, "");
    EXPECT_EQ(c.Titulos[1].ValorAbatimento, Reais(5));
}

TEST_F(BankslipsCnab104, Cnab240ReturnRefusals) {
    const std::vector<std::string> base = LinhasCrLf(bytesOf(Golden("retorno104_240.ret")));
    const auto com = [&](std::size_t linha, std::size_t pos, const std::string& texto) {
        std::vector<std::string> l = base;
        // Columns are given from 1, hence the minus one. The text replaces as many characters as
        // it has, so the line keeps its length and the refusal comes from the content.
        l[linha].replace(pos - 1, texto.size(), texto);
        TgbCobranca c;
        c.NomeArquivo = "cef.ret";
        return mensagem([&] { ler(c, l); });
    };
    EXPECT_EQ(com(0, 143, "1"), "cef.ret não é um arquivo de retorno de cobrança com layout CNAB240");
    EXPECT_EQ(com(0, 1, "237"), "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal");
    EXPECT_EQ(com(0, 8, "1"),
              "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
    EXPECT_EQ(com(1, 9, "T02"), "Este não é um lote de retorno de cobrança");
    TgbCobranca c;
    EXPECT_EQ(mensagem([&] { ler(c, {}); }), "O retorno está vazio. Não há dados para processar");
    // A line length that fits neither layout is refused before the content matters, as these lines
    // are blank.
    EXPECT_EQ(mensagem([&] { ler(c, {std::string(399, ' '), std::string(399, ' ')}); }),
              "Tamanho de registro inválido: 399");
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laOutro);
}

TEST_F(BankslipsCnab104, Cnab400ReturnWithThreeTitles) {
    TgbCobranca c;
    c.NomeArquivo = Golden("retorno104_400.ret").string();
    ASSERT_TRUE(c.LerRetorno());
    EXPECT_EQ(c.LayoutArquivo, TLayoutArquivo::laCNAB400);
    EXPECT_EQ(c.NumeroArquivo, 9);
    EXPECT_EQ(c.DataArquivo, Data(2024, 5, 3));
    ASSERT_EQ(c.Titulos.Count(), 3);
    const TgbTitulo& a = c.Titulos[0];
    EXPECT_EQ(a.TipoOcorrencia, TTipoOcorrencia::toRetornoLiquidado);
    EXPECT_EQ(a.MotivoRejeicaoComando, "021");
    EXPECT_EQ(a.NossoNumero, "0000012345");
    EXPECT_EQ(a.Carteira, "01");
    EXPECT_EQ(a.ValorDocumento, Reais(1234.5));
    EXPECT_EQ(a.DataCredito, Data(2024, 5, 4));
    // Eleven digits here, with the check digit kept apart.
    EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, "00000098766");
    EXPECT_EQ(a.Cedente.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    EXPECT_EQ(c.Titulos[1].TipoOcorrencia, TTipoOcorrencia::toRetornoRegistroRecusado);
    EXPECT_EQ(c.Titulos[2].TipoOcorrencia, TTipoOcorrencia::toRetornoDadosAlterados);
}

// A file the bank refuses half-way (a blank inside a number of its third title) leaves none of the
// titles read before the refusal.
TEST_F(BankslipsCnab104, AReturnRefusedHalfWayHandsOverNoTitles) {
    std::vector<std::string> linhas = LinhasCrLf(bytesOf(Golden("retorno104_400.ret")));
    ASSERT_GE(linhas.size(), 5u);
    // Index 3 is the third title, after the header and two others. Offset 251 is the twelfth
    // character of a thirteen-digit amount, as the message below shows.
    linhas[3][251] = ' ';
    std::string bytes;
    // LinhasCrLf took the line ends off, so they are put back.
    for (const std::string& l : linhas) bytes += l + "\r\n";
    TgbCobranca c;
    c.NomeArquivo = caminho("cortado.ret");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before LerRetorno opens it.
    std::ofstream(c.NomeArquivo, std::ios::binary) << bytes;
    EXPECT_EQ(mensagem([&] { c.LerRetorno(); }), "'00000000000 0' is not a valid integer value");
    EXPECT_EQ(c.Titulos.Count(), 0);
}

}  // namespace
}  // namespace bankslips
