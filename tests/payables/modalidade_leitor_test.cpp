// The serial bar-code reader of the payment modality form, through a pseudo-terminal pair: the port
// configured from the peripheral settings, the lines the reader sends routed to the bank tab's edit,
// the lights and labels, and the setup dialog of "&Leitor".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "CenarioModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Sistema.h"

using namespace payables_teste;

namespace {

// A pseudo-terminal whose slave stands for the reader's port "COM7".
struct Terminal {
    int mestre = -1;
    std::string escravo;
    Terminal() {
        mestre = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(mestre);
        unlockpt(mestre);
        escravo = ptsname(mestre);
        setenv(sys::Settings::environmentName("serial_port_COM7").c_str(), escravo.c_str(), 1);
        setenv(sys::Settings::environmentName("serial_port_COM9").c_str(), "/dev/nao-existe-leitor", 1);
    }
    ~Terminal() {
        unsetenv(sys::Settings::environmentName("serial_port_COM7").c_str());
        unsetenv(sys::Settings::environmentName("serial_port_COM9").c_str());
        close(mestre);
    }
    void envia(const std::string& t) { ASSERT_EQ(write(mestre, t.data(), t.size()), ssize_t(t.size())); }
};

void parametros(CenarioModalidade& c, const char* porta, db::Value velocidade, db::Value parada, const char* paridade) {
    c.s().execute("DELETE FROM KORVA_PCP.PARAMETRO_BALANCA");
    c.fixture.row("KORVA_PCP.PARAMETRO_BALANCA",
                  {{"CODIGO_EMPRESA", shell::EmpresaAtual().AsFloat()}, {"ESTACAO", shell::NomeEstacaoCliente()},
                   {"PORTA_LEITOR", porta}, {"BITS_SEGUNDOS_LEITOR", velocidade}, {"BITS_DADOS_LEITOR", 7},
                   {"BITS_PARADA_LEITOR", parada}, {"PARIDADE_LEITOR", paridade}, {"CONTROLE_FLUXO_LEITOR", "Nenhum"}});
}

std::string rotulo(CenarioModalidade& c, const char* nome) { return c.f().Controle(nome)->Caption(); }

}  // namespace

TEST(PayablesModalidadeLeitor, SettingsAreAppliedAsTheRegisterMeansThem) {
    Terminal t;
    CenarioModalidade c;
    auto& porta = payables::Extras(c.f()).ComPortLeitor;
    struct Caso {
        db::Value velocidade, parada;
        const char* paridade;
        int espera;
        sys::StopBits bits;
        sys::Parity par;
    };
    const Caso casos[] = {
        {db::Value(115200), db::Value(2), "Impar", 9600, sys::StopBits::Two, sys::Parity::Space},
        {db::Value(19200), db::Value(0), "Ímpar", 19200, sys::StopBits::Two, sys::Parity::Odd},
        {db::Value(115200), db::Value(), "Par", 19200, sys::StopBits::Two, sys::Parity::Even},
        {db::Value(4800), db::Value(1), "Nenhum", 4800, sys::StopBits::One, sys::Parity::None},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.paridade);
        parametros(c, "COM7", k.velocidade, k.parada, k.paridade);
        payables::AbreLeitorCodBar(c.f());
        EXPECT_TRUE(porta.Connected());
        EXPECT_EQ(porta.Settings.baudRate, k.espera);
        EXPECT_EQ(porta.Settings.dataBits, 7);
        EXPECT_EQ(porta.Settings.stopBits, k.bits);
        EXPECT_EQ(porta.Settings.parity, k.par);
        EXPECT_EQ(porta.Settings.flowControl, sys::FlowControl::None);
    }
    EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar ativado");
    // The bills-and-taxes sheets of Banrisul and Sofisa name the reader but show no state.
    for (const char* n : {"lblBanrisulLeitorCodBarraCtaTri", "lblSofisaLeitorCodBarraCtaTri"}) {
        EXPECT_EQ(rotulo(c, n), "Leitor CodBar") << n;
        EXPECT_EQ(c.f().Controle(n)->Parent(), c.f().Controle(std::string(n).find("Banrisul") != std::string::npos
                                                                  ? "tabBanrisulContasTributosComCodigoBarras"
                                                                  : "tabSofisaContasTributosComCodigoBarras"));
    }
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesModalidadeLeitor, NoSettingsOrNoDeviceLeaveThePortClosed) {
    Terminal t;
    CenarioModalidade c;
    auto& porta = payables::Extras(c.f()).ComPortLeitor;
    payables::AbreLeitorCodBar(c.f());
    EXPECT_FALSE(porta.Connected());
    EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar desativado");
    EXPECT_EQ(rotulo(c, "LblCodBarSicoob"), "Leitor CodBar desativado");
    parametros(c, "COM9", db::Value(9600), db::Value(1), "Nenhum");
    c.agente.expectMessage(ui::mtError,
                           "Problemas ao abrir conexão com o leitor de CodBar!\r"
                           "Verifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!",
                           {ui::mrOk}, ui::mrOk);
    c.nova(33, "30");
    c.mostra();  // the form opens all the same
    EXPECT_FALSE(porta.Connected());
    EXPECT_TRUE(c.f().Aba("TabSantander")->TabVisible);
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesModalidadeLeitor, LinesGoToTheEditOfTheRowsBank) {
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(9600), db::Value(1), "Nenhum");
    auto& porta = payables::Extras(c.f()).ComPortLeitor;
    payables::AbreLeitorCodBar(c.f());
    ASSERT_TRUE(porta.Connected());
    c.nova(33, "11");
    t.envia("123 \r\n");
    ASSERT_TRUE(porta.WaitForData(5000));
    EXPECT_EQ(porta.Poll(), 1);
    EXPECT_EQ(c.f().Controle("edtCodBarraSantanderCtaTriComCodigoBarra")->Text(), "123");
    c.m().FieldByName("MODALIDADE_PAGAMENTO").SetAsString("30");
    t.envia("456\r");  // half a line waits for the rest
    ASSERT_TRUE(porta.WaitForData(5000));
    EXPECT_EQ(porta.Poll(), 0);
    t.envia("\n");
    ASSERT_TRUE(porta.WaitForData(5000));
    EXPECT_EQ(porta.Poll(), 1);
    EXPECT_EQ(c.f().C<ui::Edit>("edtCodBarSantander")->Text(), "456");
    c.m().FieldByName("CODIGO_BANCO_MODALIDADE").Clear();
    c.agente.expectMessage(ui::mtError, "Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!", {ui::mrOk}, ui::mrOk);
    t.envia("789\r\n");
    ASSERT_TRUE(porta.WaitForData(5000));
    porta.Poll();
    EXPECT_TRUE(c.agente.done());
}

TEST(PayablesModalidadeLeitor, CancellingTheSetupDialogReopensWithThePreviousSettings) {
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(4800), db::Value(1), "Par");
    auto& porta = payables::Extras(c.f()).ComPortLeitor;
    payables::AbreLeitorCodBar(c.f());
    ASSERT_TRUE(porta.Connected());
    c.agente.expectForm("ComSetupFrm", [](ui::Form& f) {
        f.FindComponent("cbVelocidade");
        dynamic_cast<ui::Control*>(f.FindComponent("B_Cancela"))->Click();
    });
    c.f().B_Leitor->Click();
    EXPECT_TRUE(porta.Connected());
    EXPECT_EQ(porta.Settings.baudRate, 4800);
    c.agente.expectForm("ComSetupFrm", [](ui::Form& f) {
        dynamic_cast<ui::Control*>(f.FindComponent("cbVelocidade"))->SetText("9600");
        dynamic_cast<ui::Control*>(f.FindComponent("B_OK"))->Click();
    });
    c.f().B_Leitor->Click();
    EXPECT_TRUE(porta.Connected());
    EXPECT_EQ(porta.Settings.baudRate, 9600);
    // Nothing is written to the settings table.
    EXPECT_EQ(c.s().scalar("SELECT BITS_SEGUNDOS_LEITOR FROM KORVA_PCP.PARAMETRO_BALANCA").asDouble(), 4800);
    EXPECT_TRUE(c.agente.done());
}
