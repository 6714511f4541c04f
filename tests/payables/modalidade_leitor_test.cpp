// The serial bar-code reader of the payment modality form, through a pseudo-terminal pair standing for
// the reader's port: the form shown from the title's "Modalidade Pagamento" tab configures the port from
// the peripheral settings, the lines the reader sends are read when the application's timers run and
// go to the bank tab's edit, the lights and labels, and the setup dialog of "&Leitor".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

#include "CenarioModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/U_KORVA_Sistema.h"

using namespace payables_teste;

namespace {

// A pseudo-terminal whose slave stands for the reader's port "COM7"; "COM9" names no device.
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
    // The speed the port was set to, as the device holds it.
    speed_t velocidade() const {
        termios t{};
        const int fd = open(escravo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        tcgetattr(fd, &t);
        close(fd);
        return cfgetospeed(&t);
    }
};

void parametros(CenarioModalidade& c, const char* porta, db::Value velocidade, db::Value parada, const char* paridade,
                const char* fluxo = "Nenhum") {
    c.s().execute("DELETE FROM KORVA_PCP.PARAMETRO_BALANCA");
    c.fixture.row("KORVA_PCP.PARAMETRO_BALANCA",
                  {{"CODIGO_EMPRESA", shell::EmpresaAtual().AsFloat()}, {"ESTACAO", shell::NomeEstacaoCliente()},
                   {"PORTA_LEITOR", porta}, {"BITS_SEGUNDOS_LEITOR", velocidade}, {"BITS_DADOS_LEITOR", 7},
                   {"BITS_PARADA_LEITOR", parada}, {"PARIDADE_LEITOR", paridade}, {"CONTROLE_FLUXO_LEITOR", fluxo}});
}

// A stored modality row of the title: the paying bank and its payment-form code.
void linha(CenarioModalidade& c, int banco, const char* codigo) {
    c.s().execute("DELETE FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE");
    // With the payer and drawer the opening fills in, as a row saved through the form carries them.
    c.fixture.row("KORVA_FIN.TITULO_PAGAR_MODALIDADE",
                  {{"ID_TITULO_PAGAR_MODALIDADE", 900}, {"SEQUENCIAL_TITULO_PAGAR", c.chave}, {"VALOR", 100.0},
                   {"CODIGO_BANCO_MODALIDADE", banco}, {"MODALIDADE_PAGAMENTO", codigo}, {"RAZAO_SOCIAL_PAGADOR", "EMPRESA 1"},
                   {"TIPO_PESSOA_SACADOR", "J"}, {"CNPJ_CPF_SACADOR", "11222333000181"}});
}

sys::SerialPort& porta(CenarioModalidade& c) { return payables::Extras(c.f()).ComPortLeitor; }

// What the reader sent is read: the device has it, and the application's timers run.
void le(CenarioModalidade& c) {
    ASSERT_TRUE(porta(c).WaitForData(5000));  // the device's delivery, not a clock
    c.relogio.advance(100);
}

// The title on the screen, its modality row opened by "Modifica" on the "Modalidade Pagamento" tab:
// `turno` runs while the modality form is open; then the clerk leaves it with "Sair" (a turn that changed
// the row answers the close question with `descarta`) and both forms close.
void naModalidade(CenarioModalidade& c, const std::function<void(ui::Form&)>& turno,
                  const std::function<void()>& antes = {}) {
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        if (antes) antes();  // what the showing says before the form is up
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
            turno(f);
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet4");
        ui::user::press(d, "SpeedButton2");
    });
}

std::string rotulo(CenarioModalidade& c, const char* nome) { return c.f().Controle(nome)->Caption(); }

const char* const kErroPorta =
    "Problemas ao abrir conexão com o leitor de CodBar!\r"
    "Verifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!";

}  // namespace

TEST(PayablesModalidadeLeitor, SettingsAreAppliedAsTheRegisterMeansThem) {
    Terminal t;
    CenarioModalidade c;
    linha(c, 33, "30");
    struct Caso {
        db::Value velocidade, parada;
        const char* paridade;
        const char* fluxo;
        int espera;
        sys::StopBits bits;
        sys::Parity par;
        sys::FlowControl controle;
    };
    const Caso casos[] = {
        {db::Value(115200), db::Value(2), "Impar", "Nenhum", 9600, sys::StopBits::Two, sys::Parity::Space, sys::FlowControl::None},
        {db::Value(19200), db::Value(0), "Ímpar", "Hardware", 19200, sys::StopBits::Two, sys::Parity::Odd, sys::FlowControl::Hardware},
        {db::Value(115200), db::Value(), "Par", "hardware", 19200, sys::StopBits::Two, sys::Parity::Even, sys::FlowControl::Hardware},
        {db::Value(38400), db::Value(1.5), "Marca", "Software", 38400, sys::StopBits::OneAndHalf, sys::Parity::Mark,
         sys::FlowControl::Software},
        {db::Value(14400), db::Value(1), "Nenhum", "Nenhum", 14400, sys::StopBits::One, sys::Parity::None, sys::FlowControl::None},
        {db::Value(4800), db::Value(1), "Nenhum", "Nenhum", 4800, sys::StopBits::One, sys::Parity::None, sys::FlowControl::None},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.paridade);
        parametros(c, "COM7", k.velocidade, k.parada, k.paridade, k.fluxo);
        naModalidade(c, [&](ui::Form&) {
            EXPECT_TRUE(porta(c).Connected());
            EXPECT_EQ(porta(c).Settings.baudRate, k.espera);
            EXPECT_EQ(porta(c).Settings.dataBits, 7);
            EXPECT_EQ(porta(c).Settings.stopBits, k.bits);
            EXPECT_EQ(porta(c).Settings.parity, k.par);
            EXPECT_EQ(porta(c).Settings.flowControl, k.controle);
            EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar ativado");
            EXPECT_TRUE(c.f().C<payables::ComLed>("ComLed8")->Ligada);
        });
    }
    EXPECT_EQ(t.velocidade(), B4800);
    // The bills-and-taxes sheets of Banrisul and Sofisa name the reader but show no state.
    for (const char* n : {"lblBanrisulLeitorCodBarraCtaTri", "lblSofisaLeitorCodBarraCtaTri"}) {
        EXPECT_EQ(rotulo(c, n), "Leitor CodBar") << n;
        EXPECT_EQ(c.f().Controle(n)->Parent(), c.f().Controle(std::string(n).find("Banrisul") != std::string::npos
                                                                  ? "tabBanrisulContasTributosComCodigoBarras"
                                                                  : "tabSofisaContasTributosComCodigoBarras"));
    }
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesModalidadeLeitor, NoSettingsOrNoDeviceLeaveThePortClosed) {
    Terminal t;
    CenarioModalidade c;
    linha(c, 33, "30");
    naModalidade(c, [&](ui::Form&) {
        EXPECT_FALSE(porta(c).Connected());
        EXPECT_FALSE(c.f().C<payables::ComLed>("ComLed8")->Ligada);
        EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar desativado");
        EXPECT_EQ(rotulo(c, "LblCodBarSicoob"), "Leitor CodBar desativado");
    });
    parametros(c, "COM9", db::Value(9600), db::Value(1), "Nenhum");
    naModalidade(
        c,
        [&](ui::Form&) {  // the form opens all the same
            EXPECT_FALSE(porta(c).Connected());
            EXPECT_TRUE(c.f().Aba("TabSantander")->TabVisible);
        },
        [&] { c.agente.expectMessage(ui::mtError, kErroPorta, {ui::mrOk}, ui::mrOk); });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// Each paying bank's tab takes the line in the edit the row's payment form selects: the bills-and-taxes
// sheet's for "11", the slip's entry for any other; Bradesco by its electronic-payment layout.
TEST(PayablesModalidadeLeitor, EachBankTabTakesTheReadLineInItsEdit) {
    struct Caso {
        int banco;
        const char* codigo;
        const char* leiaute;
        const char* edit;
    };
    const Caso casos[] = {
        {1, "11", "CNAB 240", "edtCodBarBB"},
        {1, "30", "CNAB 240", "edtCodBarBB"},
        {33, "11", "CNAB 240", "edtCodBarraSantanderCtaTriComCodigoBarra"},
        {33, "30", "CNAB 240", "edtCodBarSantander"},
        {41, "11", "CNAB 240", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
        {41, "31", "CNAB 240", "edtBanrisulCodBarraTT"},
        {237, "11", "CNAB 240", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {237, "31", "CNAB 240", "edtCodBarBradesco"},
        {237, "11", "PAGFOR", "ed_Codigo_Barra"},
        {237, "31", "PAGFOR", "ed_Codigo_Barra"},
        {341, "31", "CNAB 240", "edtCodBarItau"},
        {356, "31", "CNAB 240", "edtCodBarReal"},
        {399, "31", "CNAB 240", "edtCodBarHSBC"},
        {409, "31", "CNAB 240", "edtCodBarUnb"},
        {422, "COB", "CNAB 240", "edtSafraCodBarraTT"},
        {637, "11", "CNAB 240", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
        {637, "31", "CNAB 240", "edtSofisaCodBarraTT"},
        {745, "31", "CNAB 240", "edtCodBarCtb"},
        {756, "11", "CNAB 240", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
        {756, "31", "CNAB 240", "EdtCodBarraSicoob"},
    };
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(9600), db::Value(1), "Nenhum");
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.banco) + " " + k.codigo + " " + k.leiaute);
        c.modalidades.banco(237, k.leiaute, "BRADESCO");
        linha(c, k.banco, k.codigo);
        naModalidade(c, [&](ui::Form&) {
            ASSERT_TRUE(porta(c).Connected());
            t.envia("83640000 \r");  // half a line waits for the rest
            le(c);
            EXPECT_EQ(c.f().Controle(k.edit)->Text(), "");
            t.envia("\n");
            le(c);
            EXPECT_EQ(c.f().Controle(k.edit)->Text(), "83640000") << "trimmed, without its CR LF";
            // Some openings fill the code's defaults into a stored row that has none: then leaving asks.
            if (shell::DataSetModificado(&c.m())) c.descarta();
        });
    }
    // No paying bank: the line is lost with a word.
    linha(c, 0, "30");
    c.s().execute("UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_MODALIDADE = NULL");
    naModalidade(c, [&](ui::Form&) {
        c.agente.expectMessage(ui::mtError, "Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!", {ui::mrOk}, ui::mrOk);
        t.envia("789\r\n");
        le(c);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// A utility bill's bar code read into the bills-and-taxes sheet is checked and cut as typed when the
// clerk leaves the edit: its value, due date and the four blocks of its line.
TEST(PayablesModalidadeLeitor, ABillReadIntoItsSheetIsCutWhenTheClerkLeavesTheEdit) {
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(9600), db::Value(1), "Nenhum");
    linha(c, 33, "11");
    naModalidade(c, [&](ui::Form& f) {
        t.envia("83630000002345600012027011712345678901234567\r\n");
        le(c);
        auto* edit = c.f().Controle("edtCodBarraSantanderCtaTriComCodigoBarra");
        EXPECT_EQ(c.campo("VALOR"), "100");  // not cut yet
        edit->SetFocus();                    // the clerk clicks into the edit and tabs on
        ui::user::key(f, "Tab");
        EXPECT_EQ(c.campo("CODIGO_BARRA_BOLETO"), "83630000002345600012027011712345678901234567");
        EXPECT_DOUBLE_EQ(c.m().FieldByName("VALOR").AsFloat(), 234.56);
        EXPECT_EQ(c.f().Controle("edtLinDig1SantanderCtaTriComCodigoBarra")->Text(), "836300000020");
        EXPECT_EQ(c.f().Controle("edtLinDig4SantanderCtaTriComCodigoBarra")->Text(), "789012345672");
        EXPECT_EQ(c.f().Controle("edtDataVencimentoSantanderCtaTriComCodigoBarra")->Text(), "17/01/2027");
        c.descarta();  // the cut bill is a change
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// "&Leitor": the port's own dialog, its fields named and its speeds and data bits offered; cancelled, the
// port opens again as it was; confirmed, with the choice, which the settings table never gets.
TEST(PayablesModalidadeLeitor, TheSetupDialogReopensThePortWithWhatTheClerkChose) {
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(4800), db::Value(1), "Par");
    linha(c, 33, "30");
    naModalidade(c, [&](ui::Form& f) {
        ASSERT_TRUE(porta(c).Connected());
        c.agente.expectForm("ComSetupFrm", [](ui::Form& d) {
            for (auto [lista, rotulo] : {std::pair{"cbPorta", "Porta"}, {"cbVelocidade", "Bits por segundo"},
                                         {"cbBitsDados", "Bits de dados"}, {"cbBitsParada", "Bits de parada"},
                                         {"cbParidade", "Paridade"}, {"cbFluxo", "Controle de fluxo"}})
                EXPECT_EQ(ui::user::find(d, rotulo), d.FindComponent(lista)) << rotulo;
            const auto* velocidades = dynamic_cast<ui::ComboBox*>(d.FindComponent("cbVelocidade"));
            EXPECT_EQ(velocidades->Items, (std::vector<std::string>{"1200", "2400", "4800", "9600", "14400", "19200", "38400",
                                                                   "57600", "115200"}));
            EXPECT_EQ(velocidades->Text(), "4800");
            EXPECT_EQ(dynamic_cast<ui::ComboBox*>(d.FindComponent("cbBitsDados"))->Items,
                      (std::vector<std::string>{"5", "6", "7", "8"}));
            EXPECT_EQ(dynamic_cast<ui::ComboBox*>(d.FindComponent("cbParidade"))->Text(), "Par");
            ui::user::type(d, "cbVelocidade", "9600");
            ui::user::press(d, "B_Cancela");
        });
        ui::user::press(f, "B_Leitor");
        EXPECT_TRUE(porta(c).Connected());
        EXPECT_EQ(porta(c).Settings.baudRate, 4800);
        EXPECT_EQ(t.velocidade(), B4800);
        c.agente.expectForm("ComSetupFrm", [](ui::Form& d) {
            ui::user::type(d, "cbVelocidade", "9600");
            ui::user::type(d, "cbBitsParada", "1,5");
            ui::user::type(d, "cbParidade", "Marca");
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "B_Leitor");
        EXPECT_TRUE(porta(c).Connected());
        EXPECT_EQ(porta(c).Settings.baudRate, 9600);
        EXPECT_EQ(porta(c).Settings.stopBits, sys::StopBits::OneAndHalf);
        EXPECT_EQ(porta(c).Settings.parity, sys::Parity::Mark);
        EXPECT_EQ(t.velocidade(), B9600);
        EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar ativado");
        // A port that cannot open leaves the lights off, without a word.
        c.agente.expectForm("ComSetupFrm", [](ui::Form& d) {
            ui::user::type(d, "cbPorta", "COM9");
            ui::user::press(d, "B_OK");
        });
        ui::user::press(f, "B_Leitor");
        EXPECT_FALSE(porta(c).Connected());
        EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar desativado");
    });
    // Nothing is written to the settings table, and the next showing takes it again.
    EXPECT_EQ(c.s().scalar("SELECT BITS_SEGUNDOS_LEITOR FROM KORVA_PCP.PARAMETRO_BALANCA").asDouble(), 4800);
    naModalidade(c, [&](ui::Form&) { EXPECT_EQ(porta(c).Settings.baudRate, 4800); });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// The port stays open while the form is hidden between openings: a line read then waits in the edit of
// the row's bank tab; the next showing opens the port again from the settings.
TEST(PayablesModalidadeLeitor, ThePortStaysOpenWhileTheFormIsHidden) {
    Terminal t;
    CenarioModalidade c;
    parametros(c, "COM7", db::Value(9600), db::Value(1), "Nenhum");
    linha(c, 33, "30");
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
            ui::user::press(f, "B_Sair");
        });
        ui::user::tab(d, "TabSheet4");
        ui::user::press(d, "SpeedButton2");
        ASSERT_FALSE(c.f().Visible());
        EXPECT_TRUE(porta(c).Connected());
        EXPECT_EQ(rotulo(c, "lblCodBarraSantander"), "Leitor CodBar ativado");
        t.envia("34191\r\n");
        le(c);
        EXPECT_EQ(c.f().Controle("edtCodBarSantander")->Text(), "34191");
        c.s().execute("UPDATE KORVA_PCP.PARAMETRO_BALANCA SET BITS_SEGUNDOS_LEITOR = 4800");
        c.agente.expectForm("TF_Titulo_Pagar_Detalhe_Modalidade", [&](ui::Form& f) {
            EXPECT_EQ(porta(c).Settings.baudRate, 4800);
            EXPECT_EQ(c.f().Controle("edtCodBarSantander")->Text(), "") << "the showing empties the entry";
            ui::user::press(f, "B_Sair");
        });
        ui::user::press(d, "SpeedButton2");
    });
    EXPECT_EQ(t.velocidade(), B4800);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
