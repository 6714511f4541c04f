// The slip screen as the document manager creates it: its settings, its creation, and the look-ups
// of the account and the correspondent account a slip is filled from.
#include <gtest/gtest.h>

#include "CenarioTela.h"
#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"
#include "bankslips/screen/U_MensagemNossoNumero.h"
#include "platform/data/Field.h"
#include "platform/ui/Wiring.h"

using namespace bankslips;
using namespace bankslips::screen;
using bankslips::teste::CenarioTela;

namespace {

// Creation alone has to fill the form: nothing is opened or shown between Tela() and the checks.
TEST(TelaBoleto, ACriacaoLeAConfiguracaoEOsTextosComoDesenhados) {
    CenarioTela c;
    // The settings go in before Tela() because the form must hold them as soon as it exists. The
    // three methods differ, so a setting read into the wrong field would show.
    c.fx.config({{"CALCULO_FATURAMENTO", "METODO_H"}, {"CALCULO_MORA", "METODO_C"}, {"CALCULO_MULTA", "METODO_X"}});
    // Raised beforehand, so that the false expected below proves the flag is cleared on the way to
    // a new screen.
    AvisoEmailRegistrado = true;
    auto& f = c.Tela();
    EXPECT_FALSE(AvisoEmailRegistrado);
    EXPECT_EQ(f.Caption(), "Detalhe Nota Faturada");
    EXPECT_EQ(f.Imprimir, 1);
    EXPECT_EQ(f.FEnviaBoletoApenasSeNaoExistir, 0);
    EXPECT_EQ(f.Metodo_Faturamento, "METODO_H");
    EXPECT_EQ(f.Calculo_Mora, "METODO_C");
    EXPECT_EQ(f.Calculo_Multa, "METODO_X");
    EXPECT_EQ(f.sql_boleto_laser, f.Q_Impressao_Boleto_Laser.SQL().Text());
    EXPECT_EQ(f.sql_boleto_avulso, f.Q_Impressao_Boleto_Avulsa_Laser.SQL().Text());
    // Were the two texts equal, the checks above could not tell whether each field was filled from
    // its own query.
    EXPECT_NE(f.sql_boleto_laser, f.sql_boleto_avulso);
    EXPECT_FALSE(f.ImpressaoBoletoPelaTelaTituloReceber);
    // The setter accepts a bool as well as an integer; the field holds 1 or 0 in either case.
    f.SetEnviaBoletoApenasSeNaoExistir(true);
    EXPECT_EQ(f.FEnviaBoletoApenasSeNaoExistir, 1);
    f.SetEnviaBoletoApenasSeNaoExistir(0);
    EXPECT_EQ(f.FEnviaBoletoApenasSeNaoExistir, 0);
}

// The slip screens shown have every visible button and every pop-up menu attached.
TEST(TelaBoleto, AsTelasMostradasTemTudoLigado) {
    CenarioTela c;
    auto& f = c.Tela();
    f.Show();
    EXPECT_EQ(ui::wiring::inspect(f), std::vector<ui::wiring::Unwired>{});
    // Both dialogs are declared after the scenario, so they are destroyed before it.
    ui::Freed<TF_MensagemNossoNumero> m(ui::createForm<TF_MensagemNossoNumero>(&f));
    EXPECT_EQ(ui::wiring::inspect(*m), std::vector<ui::wiring::Unwired>{});
    ui::Freed<TF_Rel_DivergenciaHomologacao> r(ui::createForm<TF_Rel_DivergenciaHomologacao>(&f));
    EXPECT_EQ(ui::wiring::inspect(*r), std::vector<ui::wiring::Unwired>{});
}

TEST(TelaBoleto, SemConfiguracaoOsMetodosFicamVazios) {
    CenarioTela c;
    auto& f = c.Tela();
    EXPECT_EQ(f.Metodo_Faturamento, "");
    EXPECT_EQ(f.Calculo_Mora, "");
    // Set between creation and Show, so the zero afterwards can be put down to Show.
    f.ObservacaoDiasProtesto = 1;
    f.Show();
    EXPECT_EQ(f.ObservacaoDiasProtesto, 0);
}

TEST(TelaBoleto, JurosPeloMetodoDeMora) {
    CenarioTela c;
    c.fx.config({{"CALCULO_MORA", "METODO_C"}});
    // Method and rate are stored before the title is opened. A change made later calls for
    // PreparaTitulo before the slip is filled again, as the next test does.
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET MORA_DIARIA = 0.1");
    auto& f = c.AbreTitulo();
    f.PreencheBoleto(0);
    EXPECT_EQ(f.gbBoleto->ValorMoraJuros, Currency::DeDouble(1.5));  // 1.500,00 × 0,1 %
}

// UTILIZA_OBSERVACAO_BOLETO decides for the text and for the variables flag together: until it is
// 1, the account's 'Da conta.' and its GERAR_OBS_PADRAO_VARIAVEIS = 1 are both passed over.
TEST(TelaBoleto, ObservacaoDoBancoQuandoAContaNaoUsaASua) {
    CenarioTela c;
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET OBSERVACAO_BOLETO = 'Do banco.'");
    c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = 'Da conta.', GERAR_OBS_PADRAO_VARIAVEIS = 1");
    auto& f = c.AbreTitulo();
    BoletoPreenchido r = f.PreencheBoleto(0);
    EXPECT_EQ(r.Linhas[0], "Do banco.");
    EXPECT_EQ(f.gbBoleto->GeraObsevacaoPadraoVariaveis, 0);
    c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1");
    f.PreparaTitulo();
    r = f.PreencheBoleto(0);
    EXPECT_EQ(r.Linhas[0], "Da conta.");
    EXPECT_EQ(f.gbBoleto->GeraObsevacaoPadraoVariaveis, 1);
}

// A title collected through a correspondent account of bank 320: the branch data come from both
// accounts, the guarantor and the observation from the correspondent, the payee's legal data from
// the company.
TEST(TelaBoleto, ContaCorrespondente) {
    CenarioTela c;
    c.boleto.banco(320, 0, {{"OBSERVACAO_BOLETO", "Pelo correspondente."}});
    c.boleto.agencia(11, 320, {{"CODIGO_AGENCIA", "0999"}, {"DIGITO_AGENCIA", "8"}});
    // The rows hang together by key: account 22 names branch 11, and branch 11 names bank 320, so
    // they are created in the order bank, branch, account.
    c.boleto.conta(22, 11, 1,
                   {{"NUMERO_CONTA", "55555"}, {"DIGITO", "5"}, {"POSTO_AGENCIA", "07"}, {"SACADOR_AVALISTA", "BANCO 320 SA"},
                    {"CPF_CNPJ_AVALISTA", "33.000.111/0001-00"}, {"BOLETO_RESPONSABILIDADE", "C"}});
    // Account 20 gets a post of its own, so the '07' expected below shows that the correspondent's
    // wins. Without the WHERE, account 22 would become '03' too and the check would fail.
    c.Atualiza("UPDATE KORVA_FIN.CONTA_CORRENTE SET POSTO_AGENCIA = '03' WHERE SEQUENCIAL_CONTA_CORRENTE = 20");
    c.Atualiza("UPDATE KORVA_FIN.TITULO_RECEBER SET SEQ_CONTA_CORRESPONDENTE = 22, BANCO_CORRESPONDENTE = 320");
    auto& f = c.AbreTitulo();
    EXPECT_EQ(f.Banco_Correspondente.AsFloat(), 320);
    BoletoPreenchido r = f.PreencheBoleto(0);
    TgbTitulo& b = *f.gbBoleto;
    const TgbContaBancaria& conta = b.Cedente.ContaBancaria;
    EXPECT_EQ(conta.BancoCorrespondente, "320");
    EXPECT_EQ(conta.CodigoAgencia, "0057");
    EXPECT_EQ(conta.CodigoAgenciaCorrespondente, "0999");
    EXPECT_EQ(conta.NumeroContaCorrespondente, "55555");
    EXPECT_EQ(conta.PostoAgencia, "07");
    EXPECT_EQ(conta.BoletoResponsabilidade, "C");
    // Branch, branch digit, correspondent branch and its digit, correspondent account and its
    // digit, in this order: 0057 and 1 are the title's own branch, the other four come from rows
    // 11 and 22.
    EXPECT_EQ(f.V_DadosAgenciaBoleto, "0057|1|0999|8|55555|5");
    EXPECT_EQ(f.V_PostoAgencia, "07");
    EXPECT_FALSE(f.Q_AgenciaBoleto.Active());
    EXPECT_EQ(b.SacadoAvalista.Nome, "BANCO 320 SA");
    // The stored 33.000.111/0001-00 loses its punctuation and keeps 14 digits, while the payee's
    // number below has 15, with a zero in front.
    EXPECT_EQ(b.SacadoAvalista.NumeroCPFCGC, "33000111000100");
    EXPECT_EQ(b.Cedente.RazaoSocial, "FRIGORIFICO MODELO LTDA");
    EXPECT_EQ(b.Cedente.NumeroCPFCGC, "011222333000181");
    EXPECT_EQ(b.Cedente.Endereco.Cidade, "OLIMPIA");
    // Bank 320 puts no blank line before its observation.
    EXPECT_EQ(b.Instrucoes, (std::vector<std::string>{"Pelo correspondente."}));
    EXPECT_EQ(r.Linhas[0], "Pelo correspondente.");
}

}  // namespace
