// The CobreBemX route through the automation layer, with the recording class in place of the
// component.
#include <gtest/gtest.h>

#include <algorithm>

#include "CenarioGeracao.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "tests/support/AutomacaoGravada.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

const std::string kDoc = "DocumentosCobranca.Add";

class CobreBemX : public testing::Test {
protected:
    CenarioGeracao g;
    bankslips::teste::CenarioTela& c = g.c;

    // Title 101 of note 500 prints through the component; title 100 does not.
    void SegundoTituloPeloComponente(const std::string& pasta = "C:\\CobreBemX\\Imagens") {
        c.boleto.agencia(11, 341, {{"CODIGO_AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"}});
        c.boleto.conta(21, 11, 1, {{"NUMERO_CONTA", "98765"}, {"DIGITO", "4"}, {"UTILIZA_COBREBEMX", 1}});
        c.boleto.titulo(101, {{"SEQUENCIAL_CONTA_CORRENTE", 21}, {"NUMERO_TITULO", "1234/2"}}).relaciona(101, 500);
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = :P", {{"P", pasta}});
        g.EstagiaNota();
    }
    bool Visualiza() { return c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false); }
};

TEST_F(CobreBemX, SegundoTituloPeloComponenteEARodadaTermina) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    SegundoTituloPeloComponente();
    EXPECT_THROW(Visualiza(), ui::EAbort);
    // The first title is stored normally, the second only printed by the component; no merge.
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100"), 1);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_EQ(cbx.criados, 1);
    EXPECT_EQ(cbx.valor("conta", "CodigoAgencia"), "1234-5");
    EXPECT_EQ(cbx.valor("conta", "NumeroContaCorrente"), "98765-4");
    EXPECT_EQ(cbx.puts("conta", "NumeroContaCorrente"), 2);
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), "CarnetReciboTopo");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras"),
              "C:\\CobreBemX\\Imagens\\");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo"),
              "C:\\CobreBemX\\Imagens\\BannerCBX.gif");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.Assunto"), "Boleto de Cobrança");
    EXPECT_EQ(cbx.valor(kDoc, "NumeroDocumento"), "1234-2");
    EXPECT_EQ(cbx.valor(kDoc, "NomeSacado"), "MERCADO BOM PRECO LTDA");
    EXPECT_EQ(cbx.valor(kDoc, "DataVencimento"), "10/05/2024");
    EXPECT_EQ(cbx.valor(kDoc, "DataDocumento"), "02/05/2024");
    EXPECT_EQ(cbx.valor(kDoc, "NossoNumero"), "1");  // the account's own counter
    const auto linhas = cbx.chamadas();
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.back(), "conta call ImprimeBoletosSemPreview");
    // The order of the calls: the documents cleared, the layout, then the document.
    const auto pos = [&linhas](const std::string& l) {
        return std::find(linhas.begin(), linhas.end(), l) - linhas.begin();
    };
    EXPECT_LT(pos("conta call DocumentosCobranca.Clear"), pos("conta put PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"));
    EXPECT_LT(pos("conta put PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"), pos("conta call DocumentosCobranca.Add"));
    EXPECT_EQ(cbx.valor("EnderecosEmailSacado.Add", "Nome"), "MERCADO BOM PRECO LTDA");
}

TEST_F(CobreBemX, ModeloHtmlEPastaComBarraFinal) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    SegundoTituloPeloComponente("D:\\img\\");
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = '<html>recibo</html>'");
    c.Atualiza("UPDATE KORVA_FIN.AGENCIA SET DIGITO_AGENCIA = ' ' WHERE SEQUENCIAL_AGENCIA = 11");
    EXPECT_THROW(Visualiza(), ui::EAbort);
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), "PadraoReciboPersonalizado");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado"), "<html>recibo</html>");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras"), "D:\\img\\");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo"), "D:\\img\\BannerCBX.gif");
    EXPECT_EQ(cbx.valor("conta", "CodigoAgencia"), "1234");
}

TEST_F(CobreBemX, JurosPercentuaisNaoSaoZerados) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    c.fx.config({{"CALCULO_MORA", "METODO_C"}});
    SegundoTituloPeloComponente();
    EXPECT_THROW(Visualiza(), ui::EAbort);
    EXPECT_EQ(cbx.valor(kDoc, "PercentualJurosDiaAtraso"), "0.5");
    EXPECT_EQ(cbx.puts(kDoc, "PercentualJurosDiaAtraso"), 1);
    EXPECT_EQ(cbx.puts(kDoc, "ValorJurosDiaAtraso"), 0);
}

TEST_F(CobreBemX, Recusas) {
    {
        teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
        SegundoTituloPeloComponente();
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = NULL");
        c.agente.expectMessage(ui::mtError, "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ",
                               {ui::mrOk}, ui::mrOk);
        EXPECT_THROW(Visualiza(), ui::EAbort);
        EXPECT_TRUE(c.agente.done());
        EXPECT_EQ(cbx.puts("conta", "CodigoAgencia"), 0);
    }
    {
        teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
        auto& f = c.AbreTitulo(101);
        f.NumeroBoletoTitulo = "0000";
        c.agente.expectMessage(ui::mtError, "Nosso Número em branco ou Inválido (0000)", {ui::mrOk}, ui::mrOk);
        EXPECT_THROW(f.GerarBoletoCobreBemX(), ui::EAbort);
        EXPECT_TRUE(c.agente.done());
        const auto linhas = cbx.chamadas();
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "conta call ImprimeBoletosSemPreview"), 0);
    }
    // No component installed: the error names its ProgID and reaches the caller.
    try {
        c.Tela().GerarBoletoCobreBemX();
        ADD_FAILURE() << "no error";
    } catch (const sys::AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find("\"CobreBemX.ContaCorrente\""), std::string::npos) << e.what();
    }
    // The run hands the error on (title 100 is the stored slip of the first run, 101 takes the route).
    g.EstagiaNota();
    EXPECT_THROW(Visualiza(), sys::AutomationError);
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
    EXPECT_TRUE(c.agente.done());
}

TEST_F(CobreBemX, CalculaDigitoPelaMascara) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    cbx.respostas["MascaraNossoNumero"] = std::int64_t(8);
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
    auto& f = c.AbreTitulo();
    f.NumeroBoletoTitulo = "123";
    f.GerarBoletoCobreBemX();
    EXPECT_EQ(cbx.valor(kDoc, "CalculaDacNossoNumero"), "True");
    f.NumeroBoletoTitulo = "123456789";
    f.GerarBoletoCobreBemX();
    EXPECT_EQ(cbx.puts(kDoc, "CalculaDacNossoNumero"), 1);
}

TEST_F(CobreBemX, UsuarioESenhaSmtpSoQuandoConfigurados) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
    auto& f = c.AbreTitulo();
    f.GerarBoletoCobreBemX();
    const std::string smtp = "PadroesBoleto.PadroesBoletoEmail.SMTP.";
    EXPECT_EQ(cbx.puts("conta", smtp + "Usuario"), 0);
    EXPECT_EQ(cbx.puts("conta", smtp + "Senha"), 0);
    EXPECT_EQ(cbx.valor("conta", smtp + "Servidor"), "localhost");
    EXPECT_EQ(cbx.valor("conta", smtp + "Porta"), "25");

    const std::string senha = "s3nh4-CBX-secreta";
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_usuario"), std::string("boletos"));
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_senha"), senha);
    std::vector<std::string> log;
    sys::LogSink anterior = sys::setLogSink([&log](const std::string& l) { log.push_back(l); });
    f.GerarBoletoCobreBemX();
    sys::setLogSink(anterior);
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_usuario"), std::nullopt);
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_senha"), std::nullopt);
    EXPECT_EQ(cbx.valor("conta", smtp + "Usuario"), "boletos");
    EXPECT_EQ(cbx.puts("conta", smtp + "Senha"), 1);
    EXPECT_EQ(cbx.valor("conta", smtp + "Senha"), senha);
    for (const auto& l : log) EXPECT_EQ(l.find(senha), std::string::npos) << l;
}

}  // namespace
