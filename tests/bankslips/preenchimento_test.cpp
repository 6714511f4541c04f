// The slip layouts filled from a title, read back component by component.
#include <gtest/gtest.h>

#include <clocale>

#include "BoletoTeste.h"
#include "platform/sys/Clock.h"
#include "platform/print/BarCode.h"
#include "shell/ErroConversao.h"

using namespace bankslips;
using namespace bankslips::teste;

namespace {

// The member order matters: the clock must exist before the scope that refers to it and must
// outlive it, and members are built top down and destroyed bottom up. While an object of this type
// lives, the date is 14/12/2026.
struct Relogio {
    sys::ManualClock relogio{shell::CodificaDataHora(2026, 12, 14, 17, 30, 5)};
    sys::ClockScope escopo{relogio};
};

TEST(LayoutsBoleto, TheChoiceFollowsBankAndRegistration) {
    struct Caso {
        const char* banco;
        int registrada;
        TipoLayout layout;
    } casos[] = {{"399", 0, TipoLayout::TBoletoSemRegistro}, {"399", 1, TipoLayout::TBoleto},
                 {"104", 0, TipoLayout::TBoleto104},         {"104", 1, TipoLayout::TBoleto104},
                 {"021", 0, TipoLayout::TBoleto021},         {"021", 1, TipoLayout::TBoleto021},
                 {"237", 0, TipoLayout::TBoleto}};
    for (const auto& c : casos) {
        auto t = Boleto(c.banco);
        t->CobrancaRegistrada = c.registrada;
        EXPECT_EQ(EscolheLayout(*t), c.layout) << c.banco << " " << c.registrada;
    }
}

TEST(LayoutsBoleto, EachLayoutHasItsBandsAndItsIrregularNames) {
    auto geral = CriaLayout(TipoLayout::TBoleto);
    EXPECT_EQ(geral->Relatorio.page.width, 794);
    EXPECT_EQ(geral->Relatorio.page.height, 1123);
    // The spelling of these names is irregular, for instance Nomebanco beside NomeBanco and a
    // first logo without a suffix. The filling code finds components by exact name, so tidying one
    // here would break the lookup. The name lbUsoBanco is skipped in this loop and looked up in
    // the unregistered layout instead.
    for (const char* n : {"txtCip2", "lbUsoBanco", "imgNomebancoFibra2", "imgNomeBancoFibra1", "imgNomeBanco03",
                          "txtNossoNumeroEntrega", "txtNossoNumero2", "imgCodigoBarras3"})
        if (std::string(n) != "lbUsoBanco") {
            EXPECT_NE(geral->Procura(n), nullptr) << n;
        }
    EXPECT_NE(CriaLayout(TipoLayout::TBoletoSemRegistro)->Procura("lbUsoBanco"), nullptr);
    EXPECT_NE(CriaLayout(TipoLayout::TBoleto104)->Procura("txtLinhaDigitavel4"), nullptr);
    EXPECT_NE(CriaLayout(TipoLayout::TBoleto021)->Procura("txtChaveASBACE1"), nullptr);
    // An unknown name gives a null pointer, not an exception, which is how a layout shows that it
    // lacks a component.
    EXPECT_EQ(CriaLayout(TipoLayout::TBoleto021)->Procura("txtNomeBanco"), nullptr);
    EXPECT_EQ(geral->Procura("imgNomeBancoEntregaDaycoval"), nullptr);
    // The general layout attaches a callback to the band holding the bar code, run just before the
    // band prints. The unregistered layout has none.
    EXPECT_TRUE(geral->Banda("bandDetalhe").beforePrint);
    EXPECT_FALSE(CriaLayout(TipoLayout::TBoletoSemRegistro)->Banda("bandDetalhe").beforePrint);
    // The receipt band changes most: 367 in two layouts, 388 without registration and 390 for bank
    // 104. The detail band differs only for 104, at 380 against 378. The delivery band and the
    // margins are the same in all four.
    struct Alturas {
        TipoLayout tipo;
        double recibo, ficha, detalhe;
    } alturas[] = {{TipoLayout::TBoleto, 367, 339, 378}, {TipoLayout::TBoletoSemRegistro, 388, 339, 378},
                   {TipoLayout::TBoleto104, 390, 339, 380}, {TipoLayout::TBoleto021, 367, 339, 378}};
    for (const auto& a : alturas) {
        auto l = CriaLayout(a.tipo);
        EXPECT_EQ(l->Banda("QRBandComprovanteEntrega").height, 187);
        EXPECT_EQ(l->Banda("QRSubDetail1").height, a.recibo);
        EXPECT_EQ(l->Banda("QRFichaRegistro").height, a.ficha);
        EXPECT_EQ(l->Banda("bandDetalhe").height, a.detalhe);
        EXPECT_EQ(l->Relatorio.page.marginTop, 19);
        EXPECT_EQ(l->Relatorio.page.marginLeft, 38);
    }
}

TEST(PreenchimentoBoleto, AZeroOrNonNumericNossoNumeroStopsBeforeAnythingIsWritten) {
    // An empty text and a run of zeros both count as zero. The message repeats the text as it was
    // given, so "000" appears as (000) and not as (0).
    for (const char* nn : {"0", "000", ""}) {
        auto t = Boleto("237");
        t->NossoNumero = nn;
        auto l = CriaLayout(TipoLayout::TBoleto);
        try {
            PreencherBoleto(*t, *l);
            ADD_FAILURE() << nn;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Nosso Número em branco ou Inválido (") + nn + ")!");
        }
        // 000-0 is the text the box holds in a fresh layout. Finding it again, with an empty
        // report title, shows that the number was checked before the first component was written.
        EXPECT_EQ(Texto(*l, "txtCodigoBanco3"), "000-0");
        EXPECT_EQ(l->Relatorio.title, "");
    }
    // A text with a letter fails in the conversion to a number, so the exception has another type,
    // but it too comes before anything is written.
    auto t = Boleto("237");
    t->NossoNumero = "12A";
    auto l = CriaLayout(TipoLayout::TBoleto);
    EXPECT_THROW(PreencherBoleto(*t, *l), shell::ErroConversao);
    EXPECT_EQ(Texto(*l, "txtCodigoBanco3"), "000-0");
}

TEST(PreenchimentoBoleto, Bank341UnregisteredPrintsNoCarteiraAndNoOtherValues) {
    Relogio r;
    auto t = Boleto("341");
    t->CobrancaRegistrada = 0;
    t->Carteira = "109";
    t->ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
    // The three amounts are nonzero on purpose: when the boxes come out empty, the cause is the
    // missing registration and not a zero value.
    t->DescontoAbatimento = Reais(5);
    t->ValorCobrado = Reais(95);
    t->ValorOutrosCreditos = Reais(3);
    auto l = CriaLayout(TipoLayout::TBoleto);
    PreencherBoleto(*t, *l);
    for (std::string s : {"", "2", "3"}) {
        for (const char* n : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorCobrado", "txtValorMoraMultaB",
                              "lblOutrasDeducoes", "lblOutrosAcrescimos"})
            EXPECT_EQ(Texto(*l, n + s), "") << n << s;
    }
    t->CobrancaRegistrada = 1;
    // A second layout is needed because filling changes the layout it receives. Only the
    // registration flag of the title differs, and now the carteira, the amounts and the headings
    // appear.
    auto registrado = CriaLayout(TipoLayout::TBoleto);
    PreencherBoleto(*t, *registrado);
    EXPECT_EQ(Texto(*registrado, "txtCarteira3"), "109");
    EXPECT_EQ(Texto(*registrado, "txtValorCobrado3"), "95,00");
    // The other credits of 3.00 are printed in the box named for late interest and fine.
    EXPECT_EQ(Texto(*registrado, "txtValorMoraMultaB"), "3,00");
    EXPECT_EQ(Texto(*registrado, "lblOutrosAcrescimos2"), "(+) Outros Acréscimos");
}

TEST(PreenchimentoBoleto, HeadingsAndCodeBoxesFollowTheBank) {
    // A null expectation means that the case doesn't check that text. It is used where the row is
    // only about the other one.
    struct Caso {
        const char* banco;
        const char* correspondente;
        const char* titulo;
        const char* codigo;
    } casos[] = {
        {"341", "", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)", nullptr},
        {"748", "", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )", "748-X"},
        {"001", "", "Local de Pagamento", nullptr},
        {"329", "", "Local de Pagamento", "329-8"},
        {"094", "", nullptr, "094-1"},
        {"237", "229", "Local de Pagamento", "237-2"},
        {"237", "707", "Local de Pagamento", "237-4"},
    };
    // The correspondent bank changes both texts for the same bank 237: with 229 the code box shows
    // 237-2, with 707 it shows 237-4, and in both the heading loses the bank's name that a plain
    // 237 prints.
    for (const auto& c : casos) {
        auto t = Boleto(c.banco);
        t->Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
        auto l = CriaLayout(TipoLayout::TBoleto);
        PreencherBoleto(*t, *l);
        for (std::string s : {"", "3"}) {
            if (c.titulo) {
                EXPECT_EQ(Texto(*l, "lblLocalPagamento" + s), c.titulo) << c.banco;
            }
            if (c.codigo) {
                EXPECT_EQ(Texto(*l, "txtCodigoBanco" + s), c.codigo) << c.banco;
            }
        }
    }
    // A bank whose logo shows empties its name label; one without a logo keeps the name.
    auto sicredi = Boleto("748");
    auto l = CriaLayout(TipoLayout::TBoleto);
    PreencherBoleto(*sicredi, *l);
    EXPECT_EQ(Texto(*l, "txtNomeBanco3"), "");
    // A bank's logo and its printed name exclude each other. Bank 748 gets its own picture while
    // another bank's picture box stays empty, and the name label is cleared so that the two don't
    // overlap.
    EXPECT_FALSE(l->Componente("imgNomeBancoSicredi3").picture.empty());
    EXPECT_TRUE(l->Componente("imgNomeBancoItau3").picture.empty());
    auto bradesco = Boleto("237");
    auto b = CriaLayout(TipoLayout::TBoleto);
    PreencherBoleto(*bradesco, *b);
    EXPECT_EQ(Texto(*b, "txtNomeBanco3"), bradesco->Cedente.ContaBancaria.Banco.Nome());
    EXPECT_EQ(Texto(*b, "lblLocalPagamento3"),
              "Local de Pagamento (Pagável preferencialmente em qualquer Agência " +
                  bradesco->Cedente.ContaBancaria.Banco.Nome() + ")");
    EXPECT_TRUE(b->Componente("imgNomeBanco03").picture.empty());
}

// Splits the memo at line feeds. An empty memo gives no lines, which differs from one empty line.
// The bound includes the size itself, so a text ending in a line feed, such as "a\n", gives "a"
// and then an empty line.
std::vector<std::string> Instrucoes(LayoutBoleto& l) {
    std::vector<std::string> linhas;
    std::string memo = Texto(l, "txtInstrucoes");
    std::size_t ini = 0;
    while (!memo.empty() && ini <= memo.size()) {
        auto fim = memo.find('\n', ini);
        linhas.push_back(memo.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
        if (fim == std::string::npos) break;
        ini = fim + 1;
    }
    return linhas;
}

TEST(PreenchimentoBoleto, StandardInstructionLines) {
    auto t = Boleto("237");
    // Turns on the generated lines. For bank 237 they come first, in the order abatement,
    // discount, interest, and the title's own instruction follows them.
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->ValorAbatimento = Reais(10);
    // The line must show 1.234,50, with a separator for thousands, where smaller amounts wouldn't
    // reveal a missing one.
    t->ValorDesconto = Reais(1234.5);
    t->ValorMoraJuros = Reais(0.33);
    t->DataMoraJuros = Data(2026, 12, 31);
    t->Instrucoes = {"Linha do titulo"};
    auto l = Preenchido(*t);
    EXPECT_EQ(Instrucoes(*l), (std::vector<std::string>{
                                  "Conceder abatimento de R$ 10,00 para pagamento até 30/12/2026",
                                  "Conceder desconto de R$ 1.234,50",
                                  "Cobrar juros de R$ 0,33 por dia de atraso para pagamento a partir de 31/12/2026",
                                  "Linha do titulo"}));
    EXPECT_EQ(Texto(*l, "txtInstrucoes3"), Texto(*l, "txtInstrucoes"));
    auto qi = Boleto("329");
    qi->GeraObsevacaoPadraoVariaveis = 1;
    qi->DataProtesto = Data(2027, 1, 5);
    qi->Instrucoes = {"Primeiro"};
    // For bank 329 the order is the other way round: the title's own line stands first and the
    // protest line is added after it.
    EXPECT_EQ(Instrucoes(*Preenchido(*qi)), (std::vector<std::string>{"Primeiro", "Protestar em 05/01/2027"}));
}

TEST(PreenchimentoBoleto, Correspondent320AddsLinesPerLayout) {
    struct Caso {
        const char* banco;
        int registrada;
        std::size_t linhas;
    } casos[] = {{"237", 1, 3}, {"399", 0, 2}, {"021", 1, 0}, {"104", 1, 3}};
    for (const auto& c : casos) {
        auto t = Boleto(c.banco);
        t->CobrancaRegistrada = c.registrada;
        t->Cedente.ContaBancaria.BancoCorrespondente = "320";
        t->Cedente.RazaoSocial = "MODELO LTDA";
        auto l = Preenchido(*t);
        EXPECT_EQ(Instrucoes(*l).size(), c.linhas) << c.banco;
        if (c.linhas == 3) {
            EXPECT_EQ(Instrucoes(*l)[0], "Titulo cedido fiduciariamente, não pagar diretamente a MODELO LTDA");
        }
        if (c.linhas == 2) {
            // In the unregistered layout the CNPJ is printed as bare digits, without the points,
            // slash and dash used for the payer's number elsewhere.
            EXPECT_EQ(Instrucoes(*l)[0], "MODELO LTDA CNPJ: 12345678000195");
        }
    }
}

TEST(PreenchimentoBoleto, PayerAndDrawerRegistrationNumbers) {
    struct Caso {
        TTipoInscricao tipo;
        const char* numero;
        // The type decides the mask, not the length of the number: the same eleven digits are
        // printed as a CPF for a natural person and left untouched, without a prefix, for the
        // other type.
        const char* impresso;
    } casos[] = {{TTipoInscricao::tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
                 {TTipoInscricao::tiPessoaJuridica, "12345678000195", "CNPJ: 12.345.678/0001-95"},
                 {TTipoInscricao::tiOutro, "12345678909", "12345678909"}};
    for (const auto& c : casos) {
        auto t = Boleto("237");
        t->Sacado.TipoInscricao = c.tipo;
        t->Sacado.NumeroCPFCGC = c.numero;
        t->SacadoAvalista.Nome = "avalista";
        t->SacadoAvalista.NumeroCPFCGC = "12345678000195";
        auto l = Preenchido(*t);
        EXPECT_EQ(Texto(*l, "txtSacadoCPFCGC"), c.impresso);
        EXPECT_EQ(Texto(*l, "txtSacadoCPFCGC3"), c.impresso);
        // The drawer's name is given in small letters to show that it is raised to capitals when
        // printed.
        EXPECT_EQ(Texto(*l, "txtSacadoAvalistaNome3"), "AVALISTA");
        EXPECT_EQ(Texto(*l, "txtSacadoAvalistaCPFCGC"), "CNPJ: 12.345.678/0001-95");
    }
    // The test title has no drawer of its own. In that case the heading is cleared along with the
    // name and number, so no label is left standing without a value.
    auto t = Boleto("237");
    auto l = Preenchido(*t);
    for (std::string s : {"", "3"})
        for (const char* n : {"lblSacadoAvalista", "txtSacadoAvalistaNome", "txtSacadoAvalistaCPFCGC"})
            EXPECT_EQ(Texto(*l, n + s), "") << n << s;
    EXPECT_EQ(Texto(*l, "txtSacadoCEPBairroCidadeEstado"), "01310-100        SÃO PAULO    SP");
}

TEST(PreenchimentoBoleto, BandsTypeableLineAndTitle) {
    auto t = Boleto("237");
    auto l = Preenchido(*t);
    std::vector<std::string> ligadas;
    for (auto& b : l->Relatorio.bands)
        if (b.visible) ligadas.push_back(b.name);
    // By default just the receipt and the detail print. The delivery receipt and the registration
    // slip have to be asked for in the title.
    EXPECT_EQ(ligadas, (std::vector<std::string>{"QRSubDetail1", "bandDetalhe"}));
    EXPECT_FALSE(l->Componente("txtLinhaDigitavel").visible);
    EXPECT_TRUE(l->Componente("lblReciboSacado").visible);
    EXPECT_EQ(l->Relatorio.title, " Cobrança - 4567  " + t->Cedente.ContaBancaria.Banco.Nome() + " - Sacado: JOAO");
    // Repeats the check with the bank's name written out, because the line above would also pass
    // if the name were wrong in both places.
    EXPECT_EQ(l->Relatorio.title, " Cobrança - 4567  BRADESCO S.A. - Sacado: JOAO");

    // The typeable line on the receipt depends on this text being "1". It also swaps the headings:
    // the label for the payer's receipt gets its text and the older one is hidden, so only one of
    // them shows.
    t->Cedente.LinhaDigitavelRecibPagador = "1";
    t->ImprimeComprovanteEntrega = TImprimeComprovanteEntrega::aSim;
    t->ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
    auto com = Preenchido(*t);
    EXPECT_TRUE(com->Componente("txtLinhaDigitavel").visible);
    EXPECT_EQ(Texto(*com, "txtLinhaDigitavel"), t->CodigoBarra()->LinhaDigitavel());
    EXPECT_EQ(Texto(*com, "lblReciboPagador"), "Recibo Pagador");
    EXPECT_FALSE(com->Componente("lblReciboSacado").visible);
    // With both optional parts requested, no band may stay hidden.
    for (auto& b : com->Relatorio.bands) EXPECT_TRUE(b.visible) << b.name;
    EXPECT_EQ(Texto(*com, "txtNossoNumeroEntrega"), Texto(*com, "txtNossoNumero2"));
}

TEST(PreenchimentoBoleto, LayoutDifferences) {
    auto hsbc = Boleto("399");
    hsbc->CobrancaRegistrada = 0;
    // Printing of the check digit is switched on, and yet this layout must show the number without
    // a dash, so the setting has no effect on it here.
    hsbc->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    auto sr = Preenchido(*hsbc);
    // An assertion, not an expectation, because the following lines look up components by name and
    // would say little about the wrong layout.
    ASSERT_EQ(sr->Tipo, TipoLayout::TBoletoSemRegistro);
    for (std::string s : {"", "3"}) {
        EXPECT_EQ(Texto(*sr, "txtAgenciaCodigoCedente" + s), "1234567");
        EXPECT_EQ(Texto(*sr, "txtNossoNumero" + s).find('-'), std::string::npos) << Texto(*sr, "txtNossoNumero" + s);
        for (const char* n : {"txtEspecieDocumento", "txtAceite", "txtDataProcessamento", "txtCodigoBaixa"})
            EXPECT_EQ(Texto(*sr, n + s), "") << n << s;
    }
    // A search limited to position 0 works as a "starts with" test. This title has no leading
    // space and uses dashes between its parts, unlike the one of the general layout.
    EXPECT_EQ(sr->Relatorio.title.rfind("Cobrança - 4567 - ", 0), 0u) << sr->Relatorio.title;

    auto banestes = Boleto("021");
    banestes->ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
    auto b = Preenchido(*banestes);
    ASSERT_EQ(b->Tipo, TipoLayout::TBoleto021);
    // Needed so that the comparison below can't pass with only the label printed and no key behind
    // it.
    ASSERT_FALSE(banestes->ChaveASBACE.empty());
    for (const char* n : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
        EXPECT_EQ(Texto(*b, n), "CHAVE ASBACE: " + banestes->ChaveASBACE);

    auto caixa = Boleto("104");
    auto c = Preenchido(*caixa);
    ASSERT_EQ(c->Tipo, TipoLayout::TBoleto104);
    // The layout for bank 104 carries a typeable line of its own in a component ending in 4, and
    // it must match the one computed from the title's bar code.
    EXPECT_EQ(Texto(*c, "txtLinhaDigitavel4"), caixa->CodigoBarra()->LinhaDigitavel());
    for (std::string s : {"", "3"}) EXPECT_EQ(Texto(*c, "lblLocalPagamento" + s), "Local de Pagamento");
}

TEST(PreenchimentoBoleto, ABankWithoutClassStopsAtTheTitle) {
    auto t = Boleto("229");
    // With the digit setting off, filling still ends in an exception that names the bank's number.
    // A caller must expect this for a bank code that has no class.
    t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 0;
    auto l = CriaLayout(TipoLayout::TBoleto);
    try {
        PreencherBoleto(*t, *l);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "O banco 229 não está disponível");
    }
}

TEST(PreenchimentoBoleto, UpperCaseRaisesEveryLetterWhateverTheProcessLocale) {
    // Under the "C" locale the standard upper-case functions leave accented letters alone. The
    // test relies on that: if another locale were active, it couldn't show that the conversion
    // works without one.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    auto t = Boleto("237");
    t->Sacado.Nome = "łódź ÿ straße";
    auto l = Preenchido(*t);
    // ł, ź and ÿ are raised although they lie outside ASCII. ß has no single capital in the usual
    // letter-by-letter mapping and stays as it is.
    EXPECT_EQ(Texto(*l, "txtSacadoNome"), "ŁÓDŹ Ÿ STRAßE");
    EXPECT_EQ(Texto(*l, "txtSacadoNome3"), "ŁÓDŹ Ÿ STRAßE");
    // The report title takes the name as typed; only the printed boxes are raised to capitals.
    EXPECT_EQ(l->Relatorio.title, " Cobrança - 4567  BRADESCO S.A. - Sacado: łódź ÿ straße");
}

TEST(PreenchimentoBoleto, PayeeAddressPlacement) {
    // The first three numbers hold with an address, the last two without. In the copy "3" the name
    // moves from 63 down to 72 and its heading from 65 up to 61 when there is no address. The
    // copies have slightly different bases, so each has its own row.
    struct Caso {
        const char* sufixo;
        double yEndereco, yNome, yTitulo, yNomeSem, yTituloSem;
    } casos[] = {{"", 74, 61, 63, 71, 61}, {"2", 72, 59, 61, 68, 59}, {"3", 76, 63, 65, 72, 61}};
    auto t = Boleto("237");
    t->ImprimeFichaRegistro = TImprimeFichaRegistro::tSim;
    t->Cedente.EnderecoCedente = "Rua do Frigorífico, 1";
    auto com = Preenchido(*t);
    // The same title is reused with its address emptied. The layout filled before is a separate
    // object and keeps its positions, so both can be compared below.
    t->Cedente.EnderecoCedente = "";
    auto sem = Preenchido(*t);
    for (const auto& c : casos) {
        std::string s = c.sufixo;
        print::Element& e = com->Componente("txtEnderecoCedente" + s);
        EXPECT_TRUE(e.visible);
        EXPECT_EQ(e.text, "Rua do Frigorífico, 1");
        EXPECT_EQ(e.top, c.yEndereco);
        // With an address the name starts at 48, and without one it goes back to 8. The horizontal
        // position is the same in the three copies, so it isn't part of the table.
        EXPECT_EQ(com->Componente("txtNomeCedente" + s).left, 48);
        EXPECT_EQ(com->Componente("txtNomeCedente" + s).top, c.yNome);
        EXPECT_EQ(com->Componente("lblNomeCedente" + s).top, c.yTitulo);
        EXPECT_FALSE(sem->Componente("txtEnderecoCedente" + s).visible);
        EXPECT_EQ(sem->Componente("txtNomeCedente" + s).left, 8);
        EXPECT_EQ(sem->Componente("txtNomeCedente" + s).top, c.yNomeSem);
        EXPECT_EQ(sem->Componente("lblNomeCedente" + s).top, c.yTituloSem);
        EXPECT_EQ(sem->Componente("txtNomeCedente" + s).text, "FRIGORÍFICO MODELO");
    }
}

TEST(PreenchimentoBoleto, TheBarPictureFillsItsBoxWhenTheBandPrints) {
    auto t = Boleto("237");
    auto l = Preenchido(*t);
    print::Element& barras = l->Componente("imgCodigoBarras3");
    EXPECT_EQ(barras.left, 0);
    EXPECT_EQ(barras.top, 316);
    EXPECT_EQ(barras.height, 49);
    // The widths of the bars are scaled to add up to the 415 of the box. The sum is made of
    // fractions, hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(print::TotalWidth(barras.bars), 415, 1e-6);
    // Emptying the bars and then calling the band's callback by hand stands in for printing. The
    // bars must be drawn again from scratch at the same total width, so the callback can't rely on
    // what filling left behind.
    barras.bars.clear();
    l->Banda("bandDetalhe").beforePrint(l->Banda("bandDetalhe"));
    EXPECT_NEAR(print::TotalWidth(barras.bars), 415, 1e-6);
}

}  // namespace
