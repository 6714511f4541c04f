// The plain-text report of a collection file.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArquivosTeste.h"
#include "platform/data/FormatSettings.h"

namespace bankslips {
namespace {

using namespace teste;

// Builds collections of bank titles in memory, asks GerarRelatorio for the report and checks the
// returned lines. One test pins a complete report, so order, labels and column padding count
// there; the others set a few fields and look for single lines. Presence is checked with tem,
// which needs the exact line, and absence mostly with comeca, which needs just the label, so a
// line with an unexpected value still counts as present. The last test also reads lines by
// position, which relies on the header having a fixed nine lines.
bool tem(const std::vector<std::string>& r, const std::string& linha) {
    return std::find(r.begin(), r.end(), linha) != r.end();
}
// rfind with position 0 can match at the start of the line and nowhere else, so a label inside a
// longer line does not count.
bool comeca(const std::vector<std::string>& r, const std::string& inicio) {
    return std::any_of(r.begin(), r.end(), [&](const std::string& l) { return l.rfind(inicio, 0) == 0; });
}

class BankslipsRelatorio : public PastaArquivos {};

// The vectors are compared element by element, so one added, moved or differently padded line
// fails the test.
TEST_F(BankslipsRelatorio, WholeReportOfOneReturnTitle) {
    TgbCobranca c;
    c.NomeArquivo = "ret.txt";
    c.NumeroArquivo = 42;
    // The time of day matters here: it makes the date line end in 08:15:00, while the last test
    // gives a date alone and expects no time.
    c.DataArquivo = shell::CodificaDataHora(2024, 5, 3, 8, 15, 0);
    TgbTitulo t;
    t.TipoOcorrencia = TTipoOcorrencia::toRetornoLiquidado;
    t.SeuNumero = "NF1";
    t.NossoNumero = "12345678";
    t.Carteira = "109";
    t.DataVencimento = Data(2024, 5, 10);
    t.DataCredito = Data(2024, 5, 11);
    // These amounts also feed the credit line: 1.232,50 is a net 2,00 below the document value of
    // 1.234,50. Changing one of them can therefore alter that line besides its own.
    t.ValorDocumento = Reais(1234.5);
    t.ValorDespesaCobranca = Reais(2.5);
    t.ValorMoraJuros = Reais(1);
    t.DataMoraJuros = Data(2024, 5, 11);
    // This amount has no line of its own in the expected report.
    t.ValorOutrasDespesas = Reais(0.5);
    // The outer blanks must be gone in the report, and both instructions come back as one element
    // joined by a newline, not as two lines.
    t.Instrucoes = {"  Não receber", "após o vencimento  "};
    Cedente(t, "341");
    // The blanks around the code are trimmed before the digit is added: " 12345 " and "7" give
    // "12345-7".
    t.Cedente.CodigoCedente = " 12345 ";
    t.Cedente.DigitoCodigoCedente = "7";
    // The odd values show what the report does not mend: the empty complement leaves two blanks
    // after "Rua A 1", the seven-digit postcode 1310100 is cut after its fifth digit into
    // 13101-00, and the X-1 of type tiOutro is printed as it is, unlike the punctuated CNPJ.
    Sacado(t, TTipoInscricao::tiOutro, "X-1", "José", "Rua A", "1", "", "Centro", "1310100", "São Paulo", "SP");
    c.Titulos.Add(t);
    const std::vector<std::string> esperado = {
        std::string(80, '='),
        "",
        "Nome do arquivo  : ret.txt",
        "Número do arquivo: 42",
        "Data do arquivo  : 03/05/2024 08:15:00",
        "Layout do arquivo: CNAB400",
        "Tipo de movimento: Retorno",
        "",
        std::string(80, '='),
        "",
        "Tipo ocorrência  : O título foi liquidado",
        "Seu número       : NF1",
        "Nosso número     : 12345678",
        "Carteira         : 109",
        "Data vencimento  : 10/05/2024",
        "Data crédito     : 11/05/2024",
        "Valor documento  : 1.234,50",
        "Despesa cobrança : 2,50",
        "Juros a partir de: 11/05/2024",
        "Valor juros/dia  : 1,00",
        "Valor do crédito : 1.232,50",
        "CEDENTE",
        " Nome / CNPJ     : Frigorífico Boa Carne Ltda / 12.345.678/0001-95",
        " Banco/Ag./Conta : 341-7 - Banco Itaú S.A. / 57 / 12345-7",
        " Código cedente  : 12345-7",
        "SACADO",
        " Nome / Inscrição: José / X-1",
        " Endereço        : Rua A 1  - Centro - São Paulo - SP - 13101-00",
        "<INSTRUÇÕES>     :",
        "Não receber\napós o vencimento",
        "",
        std::string(80, '-'),
    };
    EXPECT_EQ(c.GerarRelatorio(), esperado);
    // Relatorio has to give the same lines as the GerarRelatorio call just before it.
    EXPECT_EQ(c.Relatorio(), esperado);
}

TEST_F(BankslipsRelatorio, DiscountWithoutDateAndTheProcessSettingsDoNotMatter) {
    data::FormatSettings& global = data::AppFormatSettings();
    // A copy, not a second reference, so that the old separators survive the two assignments
    // below.
    const data::FormatSettings antes = global;
    // The separators are swapped against the Brazilian ones. A report that used the process
    // settings would print 1,234,567.89 instead of 1.234.567,89.
    global.DecimalSeparator = '.';
    global.ThousandSeparator = ',';
    TgbCobranca c;
    TgbTitulo t;
    t.ValorDesconto = Reais(10);
    t.ValorDocumento = Reais(1234567.891);
    c.Titulos.Add(t);
    const auto r = c.GerarRelatorio();
    // Put back before the checks, because the settings belong to the whole process and later tests
    // would otherwise run with swapped separators.
    global = antes;
    // Without DataDesconto the amount is labelled as a plain discount; the next test sets the date
    // and gets "Vr. desconto/dia" instead.
    EXPECT_TRUE(tem(r, "Valor desconto   : 10,00"));
    EXPECT_TRUE(tem(r, "Valor documento  : 1.234.567,89"));
    EXPECT_FALSE(comeca(r, "Desconto até     : "));
    EXPECT_FALSE(comeca(r, "Valor do crédito : "));  // no credit date
    EXPECT_FALSE(comeca(r, " Banco/Ag./Conta : "));  // no bank on either side
    EXPECT_FALSE(comeca(r, " Endereço        : "));
}

TEST_F(BankslipsRelatorio, ConditionalLinesOfATitle) {
    TgbCobranca c;
    TgbTitulo t;
    // This type has no text of its own, so the report falls back to "Outra ocorrência não
    // identificada".
    t.TipoOcorrencia = TTipoOcorrencia::toRetornoLiquidadoParcialmente;
    t.ValorDesconto = Reais(3);
    t.DataDesconto = Data(2024, 5, 1);
    // DataMoraJuros is left unset, so the label is "Valor mora/juros"; the first test sets the
    // date and gets "Valor juros/dia".
    t.ValorMoraJuros = Reais(0.1);
    t.DataAbatimento = Data(2024, 5, 2);
    t.ValorAbatimento = Reais(4);
    t.ValorIOF = Reais(0.01);
    t.ValorOutrosCreditos = Reais(7);
    t.DataProtesto = Data(2024, 6, 1);
    t.DataBaixa = Data(2024, 7, 1);
    t.MotivoRejeicaoComando = "A1";
    t.NumeroDocumento = "D9";
    t.DataDocumento = Data(2024, 4, 30);
    t.DataOcorrencia = Data(2024, 5, 3);
    // The name stays empty while the number is given, which is why the expected line keeps the
    // slash after a blank name.
    t.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Sacado.NumeroCPFCGC = "12345678909";
    c.Titulos.Add(t);
    const auto r = c.GerarRelatorio();
    for (const char* linha :
         {"Tipo ocorrência  : Outra ocorrência não identificada", "Motivo rejeição  : A1", "Número documento : D9",
          "Data documento   : 30/04/2024", "Data ocorrência  : 03/05/2024", "Abatimento até   : 02/05/2024",
          "Valor abatimento : 4,00", "Desconto até     : 01/05/2024", "Vr. desconto/dia : 3,00",
          "Valor mora/juros : 0,10", "Outros acréscimos: 7,00", "Valor IOF        : 0,01",
          "Protestar em     : 01/06/2024", "Baixar em        : 01/07/2024",
          " Nome / CNPJ     :  / 12.345.678/0001-95"})
        EXPECT_TRUE(tem(r, linha)) << linha;
    EXPECT_FALSE(comeca(r, "Seu número"));
    EXPECT_FALSE(comeca(r, "Nosso número"));
    // The dated discount must replace the plain label, not add a second line for the same 3,00.
    EXPECT_FALSE(comeca(r, "Valor desconto   : "));
    EXPECT_FALSE(comeca(r, "<INSTRUÇÕES>"));
    EXPECT_FALSE(comeca(r, " Código cedente"));
}

TEST_F(BankslipsRelatorio, OccurrenceTextsHeadersAndTheDigitOfTheNossoNumero) {
    std::set<std::string> textos;
    int semTexto = 0;
    // Walks the occurrence types by ordinal, so a type added to the enumeration is covered once
    // kTiposOcorrencia counts it.
    for (int i = 0; i < kTiposOcorrencia; ++i) {
        TgbCobranca c;
        TgbTitulo t;
        t.TipoOcorrencia = TTipoOcorrencia(i);
        c.Titulos.Add(t);
        // Index 10 is the first title line: the header fills 0 to 8 and a blank line stands at 9.
        // The assertion below stops the test if that layout shifts.
        const std::string linha = c.GerarRelatorio()[10];
        ASSERT_EQ(linha.rfind("Tipo ocorrência  : ", 0), 0u);
        if (linha == "Tipo ocorrência  : Outra ocorrência não identificada")
            ++semTexto;
        else
            textos.insert(linha);
    }
    // The set drops repeated lines, so this check and the next together prove that 54 types have a
    // text and that no two of them share one.
    EXPECT_EQ(textos.size(), 54u);
    EXPECT_EQ(semTexto, kTiposOcorrencia - 54);

    const struct {
        TLayoutArquivo layout;
        TTipoMovimento movimento;
        const char *l, *m;
    } cabecalhos[] = {
        {TLayoutArquivo::laCNAB240, TTipoMovimento::tmRemessa, "CNAB240", "Remessa"},
        {TLayoutArquivo::laOutro, TTipoMovimento::tmRemessaTeste, "Outro", "Remessa - Teste"},
        {TLayoutArquivo::laCNAB400, TTipoMovimento::tmRetornoTeste, "CNAB400", "Retorno - Teste"},
        {TLayoutArquivo::laCNAB400, TTipoMovimento::tmOutro, "CNAB400", "Outro"},
    };
    for (const auto& h : cabecalhos) {
        TgbCobranca c;
        c.LayoutArquivo = h.layout;
        c.TipoMovimento = h.movimento;
        c.DataArquivo = Data(2024, 5, 3);
        const auto r = c.GerarRelatorio();
        // With no titles the report is the header alone, ending at the second row of equals signs.
        ASSERT_EQ(r.size(), 9u);
        EXPECT_EQ(r[4], "Data do arquivo  : 03/05/2024");
        EXPECT_EQ(r[5], std::string("Layout do arquivo: ") + h.l);
        EXPECT_EQ(r[6], std::string("Tipo de movimento: ") + h.m);
    }

    auto t = Amostra("341");
    TgbCobranca c;
    c.Titulos.Add(*t);  // the copy keeps the account's flags at their defaults
    EXPECT_TRUE(tem(c.GerarRelatorio(), "Nosso número     : 12345678"));
    // Set on the title inside the collection, not on t, which the report does not read.
    c.Titulos[0].Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    EXPECT_TRUE(tem(c.GerarRelatorio(), "Nosso número     : 12345678-" + t->DigitoNossoNumero()));
}

}  // namespace
}  // namespace bankslips
