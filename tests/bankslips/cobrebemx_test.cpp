// The CobreBemX route through the automation layer, with the recording class in place of the
// component.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CenarioGeracao.h"
#include "bankslips/engine/CodigoBarras.h"
#include "platform/print/PrinterDevice.h"
#include "tests/platform/print/PrintTestSupport.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Log.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "tests/support/AutomacaoGravada.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

// The recorder files the object returned by a call under the path of that call, so the properties
// of the added document are looked up under this name and those of the account under "conta".
const std::string kDoc = "DocumentosCobranca.Add";

class CobreBemX : public testing::Test {
protected:
    // g has to be declared before c, because c is a reference into it and members are initialised
    // in the order of declaration.
    CenarioGeracao g;
    bankslips::teste::CenarioTela& c = g.c;

    // Title 101 of note 500 prints through the component; title 100 does not.
    void SegundoTituloPeloComponente(const std::string& pasta = "C:\\CobreBemX\\Imagens") {
        // Agency 11 belongs to bank 341 and account 21 to agency 11. UTILIZA_COBREBEMX = 1 on the
        // account is what sends title 101 to the component; the title itself carries no such mark.
        c.boleto.agencia(11, 341, {{"CODIGO_AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"}});
        c.boleto.conta(21, 11, 1, {{"NUMERO_CONTA", "98765"}, {"DIGITO", "4"}, {"UTILIZA_COBREBEMX", 1}});
        c.boleto.titulo(101, {{"SEQUENCIAL_CONTA_CORRENTE", 21}, {"NUMERO_TITULO", "1234/2"}}).relaciona(101, 500);
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = :P", {{"P", pasta}});
        // Comes after the title, its account and the image folder are in the database, so the run
        // finds them complete.
        g.EstagiaNota();
    }
    bool Visualiza() { return c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false); }
};

TEST_F(CobreBemX, SegundoTituloPeloComponenteEARodadaTermina) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    SegundoTituloPeloComponente();
    // EAbort is the expected end of a run that reaches a component title, not a sign of failure.
    // The checks below therefore look at what was done before it.
    EXPECT_THROW(Visualiza(), ui::EAbort);
    // The first title is stored normally, the second only printed by the component; no merge.
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 100"), 1);
    // One row in the whole table, together with the row just found for title 100, proves that
    // nothing was stored for title 101.
    EXPECT_EQ(g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO"), 1);
    EXPECT_TRUE(sys::shellRecorder().requests().empty());
    EXPECT_EQ(cbx.criados, 1);
    // Number and check digit are joined with a hyphen: "1234" and "5" give "1234-5", and the
    // account number is built the same way.
    EXPECT_EQ(cbx.valor("conta", "CodigoAgencia"), "1234-5");
    EXPECT_EQ(cbx.valor("conta", "NumeroContaCorrente"), "98765-4");
    // Pins the number of writes as well as the value: one run puts the account number on the
    // object twice, and a dropped or added write would not show in the value alone.
    EXPECT_EQ(cbx.puts("conta", "NumeroContaCorrente"), 2);
    // This is the layout used when the bank has no HTML of its own; the next test covers the other
    // case.
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto"), "CarnetReciboTopo");
    // The folder was configured without a final backslash and reaches the component with one. The
    // logo path below relies on it, being the folder followed directly by the file name.
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras"),
              "C:\\CobreBemX\\Imagens\\");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo"),
              "C:\\CobreBemX\\Imagens\\BannerCBX.gif");
    EXPECT_EQ(cbx.valor("conta", "PadroesBoleto.PadroesBoletoEmail.PadroesEmail.Assunto"), "Boleto de Cobrança");
    // The slash of the title number "1234/2" arrives as a hyphen.
    EXPECT_EQ(cbx.valor(kDoc, "NumeroDocumento"), "1234-2");
    EXPECT_EQ(cbx.valor(kDoc, "NomeSacado"), "MERCADO BOM PRECO LTDA");
    // Dates are handed over as text in day/month/year order, not as date values.
    EXPECT_EQ(cbx.valor(kDoc, "DataVencimento"), "10/05/2024");
    EXPECT_EQ(cbx.valor(kDoc, "DataDocumento"), "02/05/2024");
    EXPECT_EQ(cbx.valor(kDoc, "NossoNumero"), "1");  // the account's own counter
    const auto linhas = cbx.chamadas();
    ASSERT_FALSE(linhas.empty());
    // Printing has to be the last call, since a property put after it could no longer affect the
    // slip.
    EXPECT_EQ(linhas.back(), "conta call ImprimeBoletosSemPreview");
    // The order of the calls: the documents cleared, the layout, then the document.
    const auto pos = [&linhas](const std::string& l) {
        // Gives the index of the first log line equal to l, or the size of the log when there is
        // none. A missing call on the left side of EXPECT_LT therefore cannot pass, as no index is
        // greater than the size.
        return std::find(linhas.begin(), linhas.end(), l) - linhas.begin();
    };
    EXPECT_LT(pos("conta call DocumentosCobranca.Clear"), pos("conta put PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"));
    EXPECT_LT(pos("conta put PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"), pos("conta call DocumentosCobranca.Add"));
    EXPECT_EQ(cbx.valor("EnderecosEmailSacado.Add", "Nome"), "MERCADO BOM PRECO LTDA");
}

TEST_F(CobreBemX, ModeloHtmlEPastaComBarraFinal) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    // The folder already ends in a backslash here, and the expected paths show that no second one
    // is added.
    SegundoTituloPeloComponente("D:\\img\\");
    // No WHERE clause, so each bank row gets the HTML. Its presence switches the layout to
    // PadraoReciboPersonalizado, and the text is passed on unchanged.
    c.Atualiza("UPDATE KORVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = '<html>recibo</html>'");
    // A blank check digit must leave out the hyphen too: the expected agency is "1234", not
    // "1234-".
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
    // The late-payment method has to be configured before the run, because the route chooses
    // between a percentage and an amount while it fills the document.
    c.fx.config({{"CALCULO_MORA", "METODO_C"}});
    SegundoTituloPeloComponente();
    EXPECT_THROW(Visualiza(), ui::EAbort);
    EXPECT_EQ(cbx.valor(kDoc, "PercentualJurosDiaAtraso"), "0.5");
    // Exactly one write means that the 0.5 is not followed by a second put that would reset it.
    // The amount property must not be touched at all, not even with zero.
    EXPECT_EQ(cbx.puts(kDoc, "PercentualJurosDiaAtraso"), 1);
    EXPECT_EQ(cbx.puts(kDoc, "ValorJurosDiaAtraso"), 0);
}

TEST_F(CobreBemX, Recusas) {
    {
        teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
        SegundoTituloPeloComponente();
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = NULL");
        // Messages are announced to the agent before the call that shows them; done() afterwards
        // confirms that the dialog really appeared and was answered.
        c.agente.expectMessage(ui::mtError, "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ",
                               {ui::mrOk}, ui::mrOk);
        EXPECT_THROW(Visualiza(), ui::EAbort);
        EXPECT_TRUE(c.agente.done());
        // The folder is checked before the account is filled in: not even the agency had been
        // written when the route stopped.
        EXPECT_EQ(cbx.puts("conta", "CodigoAgencia"), 0);
    }
    // A nosso número that is blank, zero or not a number ends the route before anything prints.
    for (const char* nosso : {"0000", "12A", " "}) {
        SCOPED_TRACE(nosso);
        // A new recorder for each value, so the count of print calls below belongs to this value
        // alone.
        teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
        // The block above set the folder to NULL. It is restored here so that the number is the
        // only reason left for a refusal.
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
        auto& f = c.AbreTitulo(101);
        // Writes the number straight into the open form. The message must repeat it as typed, so
        // "0000" is shown with all its zeros and the blank as a single space.
        f.NumeroBoletoTitulo = nosso;
        c.agente.expectMessage(ui::mtError, std::string("Nosso Número em branco ou Inválido (") + nosso + ")", {ui::mrOk},
                               ui::mrOk);
        EXPECT_THROW(f.GerarBoletoCobreBemX(), ui::EAbort);
        EXPECT_TRUE(c.agente.done());
        const auto linhas = cbx.chamadas();
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "conta call ImprimeBoletosSemPreview"), 0);
    }
}

// What a run prints for title 101 of note 500, and the slip's bar code: through CobreBemX (no
// component installed) or through the module's own route.
struct Impresso {
    std::vector<print::PrintJob> trabalhos;
    // linhaGuardada is the typeable line stored on title 101 and stays empty when the column is
    // NULL; codigoBarras is read from the form's slip after the run.
    std::string codigoBarras, linhaGuardada;
    std::string pdf;  // the texts of the slips' PDFs of the run
};

// Each call builds a scenario of its own, so both runs start from the same rows and differ only in
// UTILIZA_COBREBEMX. No recording class is registered here, which is what makes the component
// count as not installed.
Impresso RodaComTitulo101(bool cobreBemX) {
    CenarioGeracao g;
    auto& c = g.c;
    c.boleto.agencia(11, 341, {{"CODIGO_AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"}});
    c.boleto.conta(21, 11, 1, {{"NUMERO_CONTA", "98765"}, {"DIGITO", "4"}, {"UTILIZA_COBREBEMX", cobreBemX ? 1 : 0}});
    c.boleto.titulo(101, {{"SEQUENCIAL_CONTA_CORRENTE", 21}, {"NUMERO_TITULO", "1234/2"}}).relaciona(101, 500);
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
    g.EstagiaNota();
    // The print log is shared by the whole process. It is emptied before the run so that jobs of
    // earlier tests are not counted, and again once the jobs have been copied.
    print::PrintJobLog::Instance().Clear();
    Impresso r;
    try {
        c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false);
        // Reached only when the run returns normally, which is right for the module's own route
        // alone. The catch below checks the opposite, so either route ending in the wrong way
        // fails.
        EXPECT_FALSE(cobreBemX) << "the CobreBemX title ends the run";
    } catch (const ui::EAbort&) {
        EXPECT_TRUE(cobreBemX);
    }
    EXPECT_TRUE(c.agente.done());
    r.trabalhos = print::PrintJobLog::Instance().Jobs();
    print::PrintJobLog::Instance().Clear();
    r.codigoBarras = c.Tela().gbBoleto->CodigoBarra()->Codigo;
    const db::Value linha = c.s().scalar(
        "SELECT LINHA_DIGITAVEL_BOLETO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 101");
    r.linhaGuardada = linha.isNull() ? "" : linha.asString();
    // Joins the text of the files whose names begin with "Tit"; rfind with position 0 matches at
    // the start only. The folder is listed in no fixed order, so the result is good for searching,
    // not for comparing whole.
    for (const auto& e : std::filesystem::directory_iterator(sys::privateTempFolder()))
        if (e.path().filename().string().rfind("Tit", 0) == 0) r.pdf += printtest::PdfText(e.path());
    return r;
}

TEST(CobreBemXSemComponente, ImprimeOBoletoPeloLayoutDoModuloComOMesmoCodigoDeBarras) {
    const Impresso proprio = RodaComTitulo101(false);
    const Impresso cbx = RodaComTitulo101(true);
    // The module's route stores title 101's slip and prints the merge; CobreBemX prints the slip itself.
    ASSERT_FALSE(proprio.linhaGuardada.empty());
    EXPECT_TRUE(cbx.linhaGuardada.empty());  // nothing is stored for the title
    // An ASSERT and not an EXPECT, because the next lines read element 0.
    ASSERT_EQ(cbx.trabalhos.size(), 1u);
    EXPECT_GE(cbx.trabalhos[0].pages, 1);
    std::string paginas;
    // The pages are joined so that the search does not depend on which page carries the typeable
    // line.
    for (const auto& t : cbx.trabalhos[0].pageTexts) paginas += t;
    // The same nosso número drawn, the same bar code, and its typeable line on the printed page and
    // in the PDF written for it.
    ASSERT_EQ(cbx.codigoBarras.size(), 44u);
    EXPECT_EQ(cbx.codigoBarras, proprio.codigoBarras);
    // The line to look for comes from the module's run, as the CobreBemX run stores none. It was
    // asserted to be non-empty first, since an empty text would be found anywhere.
    EXPECT_NE(paginas.find(proprio.linhaGuardada), std::string::npos) << paginas;
    EXPECT_NE(cbx.pdf.find(proprio.linhaGuardada), std::string::npos);
}

TEST_F(CobreBemX, CalculaDigitoPelaMascara) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    // Sets the answer the recorder gives when the route reads the mask: 8. It must be in place
    // before the first call.
    cbx.respostas["MascaraNossoNumero"] = std::int64_t(8);
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
    auto& f = c.AbreTitulo();
    f.NumeroBoletoTitulo = "123";
    // Called directly, the route returns normally after a good slip; the EAbort seen in the full
    // runs above does not come out of this call.
    f.GerarBoletoCobreBemX();
    EXPECT_EQ(cbx.valor(kDoc, "CalculaDacNossoNumero"), "True");
    f.NumeroBoletoTitulo = "123456789";
    f.GerarBoletoCobreBemX();
    // The recorder adds up both calls. A count that is still 1 means that the nine-digit number,
    // longer than the mask of 8, did not ask for the digit, while the three-digit one did.
    EXPECT_EQ(cbx.puts(kDoc, "CalculaDacNossoNumero"), 1);
}

TEST_F(CobreBemX, UsuarioESenhaSmtpSoQuandoConfigurados) {
    teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
    c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = 'C:\\img'");
    auto& f = c.AbreTitulo();
    f.GerarBoletoCobreBemX();
    const std::string smtp = "PadroesBoleto.PadroesBoletoEmail.SMTP.";
    // With nothing configured the two properties are not written at all, which is different from
    // writing empty text. Server and port do get values: localhost and 25.
    EXPECT_EQ(cbx.puts("conta", smtp + "Usuario"), 0);
    EXPECT_EQ(cbx.puts("conta", smtp + "Senha"), 0);
    EXPECT_EQ(cbx.valor("conta", smtp + "Servidor"), "localhost");
    EXPECT_EQ(cbx.valor("conta", smtp + "Porta"), "25");

    const std::string senha = "s3nh4-CBX-secreta";
    // Set between two calls on the same open form, so the second call shows that the settings are
    // read each time and not kept from the first.
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_usuario"), std::string("boletos"));
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_senha"), senha);
    std::vector<std::string> log;
    // The sink writes into the local vector by reference, so the previous sink has to be put back
    // before log goes out of scope.
    sys::LogSink anterior = sys::setLogSink([&log](const std::string& l) { log.push_back(l); });
    f.GerarBoletoCobreBemX();
    sys::setLogSink(anterior);
    // The variables belong to the process and would otherwise reach later tests, which expect them
    // to be missing.
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_usuario"), std::nullopt);
    sys::setEnvironment(sys::Settings::environmentName("cobrebemx_smtp_senha"), std::nullopt);
    EXPECT_EQ(cbx.valor("conta", smtp + "Usuario"), "boletos");
    EXPECT_EQ(cbx.puts("conta", smtp + "Senha"), 1);
    EXPECT_EQ(cbx.valor("conta", smtp + "Senha"), senha);
    // The password may go to the component but must not appear in any line logged during the call.
    for (const auto& l : log) EXPECT_EQ(l.find(senha), std::string::npos) << l;
}

}  // namespace
