// The filling of the slip object from a row of the slip query: the rules per bank, the observation
// with its placeholders and the stored lines, the billing methods, and a new slip for every title.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioTela.h"
#include "platform/data/Field.h"

using namespace bankslips;
using namespace bankslips::screen;
using bankslips::teste::CenarioTela;

namespace {

// Compares whole lines, not parts of them. In an EXPECT_FALSE the text must therefore be the
// complete instruction, since a shortened one would never be found and the check would pass for
// nothing.
bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
    return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
}

class PreenchimentoTitulo : public testing::Test {
protected:
    // gtest builds a new fixture object for each TEST_F, so each test starts with its own
    // CenarioTela and the updates it makes are written against that one.
    CenarioTela c;
    // Title 100 of the scenario as the run fills it.
    BoletoPreenchido Preenche(int opcaoValor = 0, double titulo = 100) {
        // AbreTitulo has to come first, because it opens the slip query whose current row
        // PreencheBoleto reads. The Eof check tells a scenario that found no title apart from a
        // wrong filling. The returned value carries the stored lines and the payment place, while
        // the slip object itself is read through B().
        auto& f = c.AbreTitulo(titulo, VarianteBoleto::Laser, opcaoValor);
        EXPECT_FALSE(f.Q_Impressao_Boleto_Laser.Eof());
        return f.PreencheBoleto(opcaoValor);
    }
    // Follows gbBoleto anew on every call. Call it again after each Preenche instead of keeping an
    // older reference, since every title is expected to get a new slip.
    TgbTitulo& B() { return *c.Tela().gbBoleto; }
    // The update has no WHERE, so it reaches every account that exists at the time of the call. An
    // account created afterwards keeps its own settings, which CadaTituloTemUmBoletoNovo relies
    // on. A second call replaces the earlier text.
    void Observacao(const std::string& texto, int gerarPadrao = 0) {
        c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = :O,"
                   " GERAR_OBS_PADRAO_VARIAVEIS = :G",
                   {{"O", texto}, {"G", gerarPadrao}});
    }
    // A bank of its own for title 100, with the scenario's account.
    void Banco(int codigo, const db::Params& carteira = {}) {
        c.boleto.banco(codigo, 20);
        c.Atualiza("UPDATE KORVA_FIN.AGENCIA SET CODIGO_BANCO = :B", {{"B", codigo}});
        c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = :B", {{"B", codigo}});
        for (const auto& p : carteira)
            c.Atualiza("UPDATE KORVA_FIN.CARTEIRA SET " + p.name + " = :V", {{"V", p.value}});
    }
};

// The baseline for the other tests: title 100 with nothing changed. When this one fails too, look
// at the scenario or the common filling before the rule of a single bank or method.
TEST_F(PreenchimentoTitulo, OBoletoDoCenarioEInteiro) {
    BoletoPreenchido r = Preenche();
    TgbTitulo& b = B();
    EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), "341");
    EXPECT_EQ(b.LocalPagamento, "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ");
    EXPECT_EQ(b.Carteira, "109");
    EXPECT_EQ(b.NossoNumero, "12345678");
    EXPECT_EQ(b.NumeroDocumento, "1234-1");
    EXPECT_EQ(b.Cedente.Nome, "FRIGORIFICO MODELO LTDA");
    EXPECT_EQ(b.Cedente.CodigoCedente, "000123456");
    EXPECT_EQ(b.Cedente.ContaBancaria.CodigoAgencia, "0057");
    EXPECT_EQ(b.Cedente.ContaBancaria.NumeroConta, "12345");
    EXPECT_EQ(c.Tela().V_DadosAgenciaBoleto, "0057|1||||");
    EXPECT_EQ(b.ValorDocumento, Currency::DeDouble(1500));
    EXPECT_EQ(b.DataVencimento, shell::CodificaDataHora(2024, 5, 10));
    // The day of the year followed by the last digit of the year: 10 May 2024 is day 31 + 29 + 31
    // + 30 + 10 = 131 of a leap year, and the 4 comes from 2024.
    EXPECT_EQ(b.DataJuliana, "1314");
    EXPECT_EQ(b.EspecieDocumento, TEspecieDocumento::edDuplicataMercantil);
    EXPECT_EQ(b.Sacado.Nome, "MERCADO BOM PRECO LTDA");
    EXPECT_EQ(b.Sacado.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    // Fifteen characters: the fourteen digits of the company's number with a zero in front.
    EXPECT_EQ(b.Sacado.NumeroCPFCGC, "012345678000195");
    EXPECT_EQ(b.DataProcessamento, shell::CodificaDataHora(2024, 5, 2, 9, 30));
    EXPECT_EQ(r.LocalPagamento, "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ");
    const std::string linha = c.Tela().LinhaDigitavel();
    // Only the start of the typed line is checked: bank 341, the currency digit 9 and the first
    // digit of the bank's free field.
    EXPECT_EQ(linha.substr(0, 5), "34191");
}

// Title 100 of the scenario moved to another bank, with columns of its wallet and account changed.
TEST(PreenchimentoPorBanco, RegrasPorBanco) {
    // One row per rule. The two parameter lists name the columns to change in the wallet and in
    // the account, registrada goes to the charge type, and the remaining members are what the slip
    // must show. Banks 741 and 107 both print as 237, and bank 33 prints with three digits as 033.
    // For 33 a six-digit payee code comes out with seven digits and an eight-digit one with nine.
    // For 104 only the seven-digit code turns Cedente7posicoes on. For 399 the wallet text depends
    // on registrada.
    struct Caso {
        int banco;
        db::Params carteira, conta;
        int registrada;
        std::string bancoBoleto, carteiraBoleto, codigoCedente;
        bool sete;
    } casos[] = {
        {741, {{"CARTEIRA_IMPRESSAO", "09"}}, {}, 1, "237", "19", "000123456", false},
        {107, {}, {}, 1, "237", "109", "000123456", false},
        {33, {}, {{"CODIGO_CEDENTE", "123456"}}, 1, "033", "109", "0123456", false},
        {33, {}, {{"CODIGO_CEDENTE", "12345678"}}, 1, "033", "109", "012345678", false},
        {104, {}, {{"CODIGO_CEDENTE", "1234567"}}, 1, "104", "109", "001234567", true},
        {104, {}, {{"CODIGO_CEDENTE", "123456"}}, 1, "104", "109", "000123456", false},
        {399, {}, {}, 0, "399", "CNR", "000123456", false},
        {399, {}, {}, 1, "399", "CSB", "000123456", false},
        {399, {{"CARTEIRA_IMPRESSAO", "00"}}, {}, 0, "399", "CNR", "000123456", false},
        {453, {}, {{"IDENTIFICACAO_EMPRESA_COBRANCA", "ABCD0212345679"}}, 1, "453", "CS-46", "000123456", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.banco);
        // A new scenario for each row. The updates below have no WHERE, so in a shared scenario
        // the wallet and account columns changed for one bank would still be there for the next.
        CenarioTela c;
        c.boleto.banco(k.banco, 20);
        c.Atualiza("UPDATE KORVA_FIN.AGENCIA SET CODIGO_BANCO = :B", {{"B", k.banco}});
        c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = :B", {{"B", k.banco}});
        c.Atualiza("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET COBRANCA_REGISTRADA = :R", {{"R", k.registrada}});
        // A column name cannot be a bound parameter, so it is joined into the statement from the
        // table above, and only the value goes through :V.
        for (const auto& p : k.carteira)
            c.Atualiza("UPDATE KORVA_FIN.CARTEIRA SET " + p.name + " = :V", {{"V", p.value}});
        for (const auto& p : k.conta)
            c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET " + p.name + " = :V", {{"V", p.value}});
        auto& f = c.AbreTitulo();
        // An ASSERT leaves the whole test, so a row whose title is not found also stops the rows
        // after it. Filling from an empty query would only add misleading failures.
        ASSERT_FALSE(f.Q_Impressao_Boleto_Laser.Eof());
        f.PreencheBoleto(0);
        TgbTitulo& b = *f.gbBoleto;
        EXPECT_EQ(b.Cedente.ContaBancaria.Banco.Codigo(), k.bancoBoleto);
        EXPECT_EQ(b.Carteira, k.carteiraBoleto);
        EXPECT_EQ(b.Cedente.CodigoCedente, k.codigoCedente);
        EXPECT_EQ(b.Cedente.Cedente7posicoes, k.sete);
        // The contract is cut out of IDENTIFICACAO_EMPRESA_COBRANCA by position. In ABCD0212345679
        // the first four characters are passed over, then come 02 as the type, 1234567 as the
        // number and 9 as the digit.
        if (k.banco == 453) {
            EXPECT_EQ(b.Cedente.ContaBancaria.TipoContrato, "02");
            EXPECT_EQ(b.Cedente.ContaBancaria.NumeroContrato, "1234567");
            EXPECT_EQ(b.Cedente.ContaBancaria.DigitoContrato, "9");
        }
        // Holds for both unregistered rows of bank 399, whatever their CARTEIRA_IMPRESSAO. The
        // address is packed into two fields: street with district, then postal code with city and
        // state.
        if (k.banco == 399 && k.registrada == 0) {
            EXPECT_EQ(b.Cedente.Endereco.Rua, "RODOVIA BR 153, 1000 DISTRITO INDUSTRIAL");
            EXPECT_EQ(b.Cedente.Endereco.Complemento, "15400000 OLIMPIA SP");
        }
    }
}

// The fine is worked out from the title, 2% of 625 = 12,50, and the daily rate 0.033 is shown with
// two decimals as 0,03. The stored lines take one sentence each, while the instructions keep the
// whole text as one line after a blank one. V_ObservacaoBoleto keeps the text with its
// placeholders unfilled.
TEST_F(PreenchimentoTitulo, ObservacaoEmFrasesNasLinhasGuardadas) {
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 625, MULTA = 2");
    c.Atualiza("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 0.033");
    Observacao("Multa de <valor multa>. Mora de <percentual mora diaria> ao dia.");
    BoletoPreenchido r = Preenche();
    EXPECT_EQ(r.Linhas[0], "Multa de 12,50.");
    EXPECT_EQ(r.Linhas[1], "Mora de 0,03 ao dia.");
    for (int i = 2; i < 8; ++i) EXPECT_EQ(r.Linhas[std::size_t(i)], "") << i;
    EXPECT_EQ(B().Instrucoes, (std::vector<std::string>{"  ", "Multa de 12,50. Mora de 0,03 ao dia."}));
    EXPECT_EQ(c.Tela().V_ObservacaoBoleto, "Multa de <valor multa>. Mora de <percentual mora diaria> ao dia.");
}

// A full stop is what ends a stored line, so a text without one stores nothing, and words after
// the last full stop are dropped. A line break is removed without leaving a blank, which is why
// "receber" and "apos" come out joined.
TEST_F(PreenchimentoTitulo, ObservacaoSemPontoNaoGuardaLinhaEQuebraJuntaSemBranco) {
    Observacao("Pague em dia");
    BoletoPreenchido r = Preenche();
    for (const auto& l : r.Linhas) EXPECT_EQ(l, "");
    Observacao("Nao receber\r\napos o vencimento. Sem ponto depois");
    r = Preenche();
    EXPECT_EQ(r.Linhas[0], "Nao receberapos o vencimento.");
    EXPECT_EQ(r.Linhas[1], "");
}

// With no observation the stored lines come from the instructions. The third is cut after 70
// characters, with É counted as one although it takes two bytes in UTF-8. The 2% line that method
// E gives under option 0 is not among the stored lines here.
TEST_F(PreenchimentoTitulo, LinhasDasInstrucoesSemObservacaoCortadasEm70) {
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
    BoletoPreenchido r = Preenche(2);
    EXPECT_EQ(r.Linhas[0], "***Ordem de pagamento nao quita o boleto***");
    EXPECT_EQ(r.Linhas[1], "Sujeito a protesto apos 03 dias do vencimento");
    EXPECT_EQ(r.Linhas[2], "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CA");
    EXPECT_EQ(r.Linhas[3], "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    EXPECT_EQ(r.Linhas[4], "");
}

TEST_F(PreenchimentoTitulo, MetodoBProtestoPeloValor) {
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_B"}});
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 300.00");
    Preenche();
    const std::vector<std::string> vinte{"  ",
                                         "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO",
                                         "  ",
                                         "C.N.P.J./CEDENTE - 11.222.333/0001-81",
                                         "  ",
                                         "  ",
                                         "  ",
                                         "(40/) (NF: 1234)"};
    EXPECT_EQ(B().Instrucoes, vinte);
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 300.01");
    Preenche();
    EXPECT_TRUE(Tem(B().Instrucoes, "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"));
    EXPECT_FALSE(Tem(B().Instrucoes, "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"));
}

TEST_F(PreenchimentoTitulo, OpcaoDeValor2AcrescentaAsDuasLinhas) {
    Preenche(2);
    const auto& ins = B().Instrucoes;
    // Stops the test before size() - 2 could wrap around to a huge unsigned index on a shorter
    // list.
    ASSERT_GE(ins.size(), 2u);
    EXPECT_EQ(ins[ins.size() - 2], "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
    EXPECT_EQ(ins.back(), "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    // Neither discount nor interest under option 2.
    EXPECT_EQ(B().ValorMoraJuros, Currency());
    // The same title under option 0 shows that both the closing lines and the missing interest
    // come from option 2. The instructions are read through B() again because this call fills the
    // slip anew.
    Preenche(0);
    EXPECT_FALSE(Tem(B().Instrucoes, "VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."));
    EXPECT_EQ(B().ValorMoraJuros, Currency::DeDouble(0.5));
}

// Without an observation the method writes its own three lines and changes the document kind to
// edFatura, where the unchanged scenario gives edDuplicataMercantil.
TEST_F(PreenchimentoTitulo, MetodoESemObservacao) {
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
    Preenche();
    EXPECT_EQ(B().Instrucoes, (std::vector<std::string>{"Apos o vencimento cobrar 2%",
                                                        "***Ordem de pagamento nao quita o boleto***",
                                                        "Sujeito a protesto apos 03 dias do vencimento"}));
    EXPECT_EQ(B().EspecieDocumento, TEspecieDocumento::edFatura);
    // The account's observation speaks of the protest itself: the method adds nothing.
    Observacao("Protesto: <dias protesto>.", 1);
    Preenche();
    // Two lines as in the plain observation test, the blank one and the text, so none of the
    // method's three lines was added.
    EXPECT_EQ(B().Instrucoes.size(), 2u);
}

TEST_F(PreenchimentoTitulo, MetodoEDasEmpresas1E2LeOsDadosDe3E4) {
    // The configuration is set before the title is opened, because the payee query already holds
    // the name of company 3 before PreencheBoleto runs. The slip then takes its payee from that
    // query.
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_E"}});
    c.boleto.empresa(3, {{"RAZAO_SOCIAL", "EMISSORA TRES"}});
    auto& f = c.AbreTitulo();
    EXPECT_EQ(f.Q_DadosCedente.FieldByName("CEDENTE").AsString(), "EMISSORA TRES");
    f.PreencheBoleto(0);
    EXPECT_EQ(f.gbBoleto->Cedente.Nome, "EMISSORA TRES");
}

// The second argument chooses the wording: 1 puts in a full sentence, or nothing for zero days,
// and 0 puts in the bare number. The placeholder must match in case. ObservacaoDiasProtesto
// reports on the latest call only, so it falls back to 0 when that call finds no placeholder.
TEST_F(PreenchimentoTitulo, DiasDeProtestoNaObservacao) {
    auto& f = c.Tela();
    EXPECT_EQ(f.SubstituiDiasProtesto("A<dias protesto>B", 1, 0), "AB");
    EXPECT_EQ(f.ObservacaoDiasProtesto, 1);
    EXPECT_EQ(f.SubstituiDiasProtesto("<dias protesto>", 1, 5), "Sujeito a Protesto após 5 dias do Vencimento");
    EXPECT_EQ(f.SubstituiDiasProtesto("<dias protesto> dias", 0, 5), "5 dias");
    EXPECT_EQ(f.SubstituiDiasProtesto("sem marcador <Dias protesto>", 1, 5), "sem marcador <Dias protesto>");
    EXPECT_EQ(f.ObservacaoDiasProtesto, 0);
}

TEST_F(PreenchimentoTitulo, OsOutrosMarcadores) {
    auto& f = c.Tela();
    // The abatement is written with a thousands point, 1.234,50, while the fine further down is
    // written without one, 1234,50.
    EXPECT_EQ(f.SubstituiValorAbatimento("<valor abatimento>", 0, 0, 1234.5), "1.234,50");
    EXPECT_EQ(f.ObservacaoValorAbatimento, 1);
    EXPECT_EQ(f.SubstituiValorAbatimento("X<valor abatimento>", 1, 0, 10),
              "X Conceder Abatimento de R$10,00 sobre o Valor do Título");
    // With 1 as the third argument the placeholder is removed and no sentence takes its place,
    // although the amount is 10.
    EXPECT_EQ(f.SubstituiValorAbatimento("X<valor abatimento>", 1, 1, 10), "X");
    EXPECT_EQ(f.SubstituiValorAbatimento("X", 1, 0, 10), "X");
    EXPECT_EQ(f.ObservacaoValorAbatimento, 0);
    EXPECT_EQ(f.SubstituiValorMulta("<valor_multa>", 1234.5), "1234,50");
    // Two placeholders stand for the same percentage: both <multa> and <percentual multa> become
    // 2,00, and only <valor multa> takes the amount.
    EXPECT_EQ(f.SubstituiMulta("<multa>|<percentual multa>|<valor multa>", 2, 30), "2,00|2,00|30,00");
    EXPECT_EQ(f.SubstituiDesconto("<percentual desconto>/<valor desconto>", 1.5, 22.5), "1,50/22,50");
    EXPECT_EQ(f.SubstituiDataDesconto("05/06/2024", "até <data desconto>"), "até 05/06/2024");
    EXPECT_EQ(f.SubstituiDataDesconto("", "até <data desconto>"), "até ");
    // A text that is not a date leaves the placeholder as it was. Both date methods take the date
    // first and the text second, the reverse of their neighbours.
    EXPECT_EQ(f.SubstituiDataProtesto("nada", "em <data protesto>"), "em <data protesto>");
    // Every occurrence is replaced, not just the first.
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>/<numero nota>", 100), "NF 1234/1234");
    EXPECT_EQ(f.SubstituiNumeroPedido("Pedido <numero pedido>", 100), "Pedido ");
    EXPECT_EQ(f.SubstituiCodigoClienteAgente("<codigo cliente>-<codigo agente>", 100), "40-7");
}

// The note's statement is kept from one title to the next: each title still reads its own note.
TEST_F(PreenchimentoTitulo, CadaTituloLeSuaPropriaNota) {
    auto& f = c.Tela();
    c.boleto.nota(501, 5678, 1, 40).relaciona(101, 501);
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>", 100), "NF 1234");
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>", 101), "NF 5678");
    // Title 102 has no note here, so its placeholder becomes nothing instead of keeping 5678 from
    // the call before. Going back to 100 afterwards shows that the kept statement is run again
    // with the new title.
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>", 102), "NF ");
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>", 100), "NF 1234");
}

TEST_F(PreenchimentoTitulo, ErroDoBancoNaConsultaDeixaOMarcador) {
    auto& f = c.Tela();
    // With the table gone the query fails. The error does not reach the caller and the text comes
    // back untouched, unlike a title without a note, whose placeholder is cleared.
    c.s().execute("DROP TABLE KORVA_MAT.NOTA_SAIDA");
    EXPECT_EQ(f.SubstituiNumeroNota("NF <numero nota>", 100), "NF <numero nota>");
}

// Punctuation is dropped and the digits are filled with zeros on the left up to fourteen, so the
// eleven digits of a personal number gain three. A text with no digits at all gives fifteen zeros,
// one more than the others.
TEST_F(PreenchimentoTitulo, SoNumerosDocumento) {
    EXPECT_EQ(SoNumerosDocumento("12.345/0001-95"), "00012345000195");
    EXPECT_EQ(SoNumerosDocumento("sem digitos"), "000000000000000");
    EXPECT_EQ(SoNumerosDocumento("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(SoNumerosDocumento("123.456.789-01"), "00012345678901");
}

// The same abatement of 12,50 is filled twice. Once the observation has the placeholder,
// ObservacaoValorAbatimento is 1 and the slip's own abatement field stays at zero.
TEST_F(PreenchimentoTitulo, OMarcadorDeAbatimentoSuprimeODescontoAbatimento) {
    c.boleto.instrucao(100, 1, "12.50", "A");
    Preenche();
    EXPECT_EQ(B().DescontoAbatimento, Currency::DeDouble(12.5));
    Observacao("Abatimento <valor abatimento>.");
    Preenche();
    EXPECT_EQ(c.Tela().ObservacaoValorAbatimento, 1);
    EXPECT_EQ(B().DescontoAbatimento, Currency());
}

// A customer's guarantor, abatement placeholder and payee address belong to that customer's slip.
TEST_F(PreenchimentoTitulo, CadaTituloTemUmBoletoNovo) {
    c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET IMPRIME_SACADOR_AVALISTA = 1, SACADOR_AVALISTA = 'AVALISTA SA',"
               " CPF_CNPJ_AVALISTA = '44.555.666/0001-72', IMPRIME_ENDERECO_CEDENTE = 1, ENDERECO = 'RUA A',"
               " NUMERO = '1', BAIRRO = 'B', CIDADE = 'C', UF = 'SP', CEP = '15400000'");
    Observacao("Abatimento <valor abatimento>.");
    c.boleto.instrucao(100, 1, "10.00", "A");
    // Created after the updates above, so account 21 has no guarantor, payee address or
    // observation. Moving this line up would give it all three, and the checks on title 101 would
    // fail.
    c.boleto.conta(21, 10, 1, {{"NUMERO_CONTA", "777"}});
    c.boleto.cliente(41, {{"RAZAO_SOCIAL", "OUTRO CLIENTE"}});
    c.boleto.titulo(101, {{"CODIGO_CLIENTE", 41}, {"SEQUENCIAL_CONTA_CORRENTE", 21}}).relaciona(101, 500);
    c.boleto.instrucao(101, 2, "7.00", "A");

    Preenche(0, 100);
    EXPECT_EQ(B().SacadoAvalista.Nome, "AVALISTA SA");
    EXPECT_EQ(B().SacadoAvalista.NumeroCPFCGC, "44555666000172");
    EXPECT_EQ(B().Cedente.EnderecoCedente, "RUA A,1 - B - C - SP - CEP: 15400000");
    EXPECT_EQ(B().DescontoAbatimento, Currency());
    ASSERT_EQ(B().Instrucoes.size(), 2u);

    // Title 101 is filled on the same screen right after 100. Its empty fields show that nothing
    // was carried over, and its abatement of 7 shows that the placeholder flag of title 100 was
    // reset too.
    BoletoPreenchido r = Preenche(0, 101);
    EXPECT_EQ(B().Sacado.Nome, "OUTRO CLIENTE");
    EXPECT_EQ(B().Cedente.ContaBancaria.NumeroConta, "777");
    EXPECT_EQ(B().SacadoAvalista.Nome, "");
    EXPECT_EQ(B().SacadoAvalista.NumeroCPFCGC, "");
    EXPECT_EQ(B().Cedente.EnderecoCedente, "");
    EXPECT_EQ(c.Tela().ObservacaoValorAbatimento, 0);
    EXPECT_EQ(B().DescontoAbatimento, Currency::DeDouble(7));
    EXPECT_TRUE(B().Instrucoes.empty());
    for (const auto& l : r.Linhas) EXPECT_EQ(l, "");
    EXPECT_EQ(c.Tela().V_ObservacaoBoleto, "");
}

}  // namespace
