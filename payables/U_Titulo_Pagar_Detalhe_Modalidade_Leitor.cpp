// The serial bar-code reader of the payment modality form: the port configured from the company's and
// workstation's peripheral settings every time the form is shown, each line the reader sends put into
// the bar-code edit of the bank tab the row selects, the lights and labels that show the port's state,
// and "&Leitor", which lets the user change the port's settings for the current opening.
#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FieldLink.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_Sistema.h"
#include "platform/db/Session.h"
#include "shell/ValorBanco.h"
#include "platform/sys/Timers.h"

namespace payables {

using F = TF_Titulo_Pagar_Detalhe_Modalidade;

namespace {

// The port's setup dialog: port, speed, data bits, stop bits, parity and flow control.
class TF_ConfiguraLeitor : public ui::Form {
public:
    // The dialog's controls are built here in code. Each button carries a ModalResult, and that is
    // what lets dialogoDaPorta tell OK from Cancela after ShowModal.
    explicit TF_ConfiguraLeitor(ui::Component* owner) : ui::Form(owner, "TComSetupFrm") {
        SetName("ComSetupFrm");
        SetCaption("Configuração da Porta");
        Porta = campo("Porta", "Porta");
        Velocidade = campo("Velocidade", "Bits por segundo");
        BitsDados = campo("BitsDados", "Bits de dados");
        BitsParada = campo("BitsParada", "Bits de parada");
        Paridade = campo("Paridade", "Paridade");
        Fluxo = campo("Fluxo", "Controle de fluxo");
        for (auto [nome, texto, resultado] : {std::tuple{"B_OK", "&OK", ui::mrOk}, std::tuple{"B_Cancela", "&Cancela", ui::mrCancel}}) {
            auto* b = ui::make<ui::Button>(this, nome, this);
            b->SetCaption(texto);
            b->ModalResult = resultado;
        }
    }
    ui::ComboBox *Porta, *Velocidade, *BitsDados, *BitsParada, *Paridade, *Fluxo;

private:
    // Makes the label and list of one setting as a pair, under the names "lbl" and "cb" plus the
    // given name, so "Porta" gives lblPorta and cbPorta.
    ui::ComboBox* campo(const std::string& nome, const std::string& rotulo) {
        auto* l = ui::make<ui::Label>(this, "lbl" + nome, this);
        l->SetCaption(rotulo);
        auto* lista = ui::make<ui::ComboBox>(this, "cb" + nome, this);
        l->FocusControl = lista;  // the label names the list beside it
        return lista;
    }
};

// The position of a text in these three lists is the numeric value of its enum: dialogoDaPorta
// indexes them with the current setting and casts the found index back. Reordering or inserting an
// entry without the same change in the sys enum would select another setting. The parity and flow
// texts are also the words aplica compares with the register's columns.
const char* const kParidades[] = {"Nenhum", "Par", "Ímpar", "Marca", "Espaço"};
const char* const kFluxos[] = {"Nenhum", "Hardware", "Software"};
const char* const kParadas[] = {"1", "1,5", "2"};

// Shows the current settings, waits for the user and writes the choices back into s. Returns true
// only for OK; on any other result s is left exactly as it came in.
bool dialogoDaPorta(ui::Component* dono, sys::SerialSettings& s) {
    auto* d = ui::createForm<TF_ConfiguraLeitor>(dono);
    // Frees the dialog on every way out, be it OK, cancel or an exception from one of the calls
    // below.
    struct Libera {
        ui::Form* d;
        ~Libera() { d->Free(); }
    } libera{d};
    d->Porta->SetText(s.port);
    d->Velocidade->SetText(std::to_string(s.baudRate));
    d->BitsDados->SetText(std::to_string(s.dataBits));
    d->BitsParada->SetText(kParadas[int(s.stopBits)]);
    d->Paridade->SetText(kParidades[int(s.parity)]);
    d->Fluxo->SetText(kFluxos[int(s.flowControl)]);
    for (const char* p : kParidades) d->Paridade->Items.push_back(p);
    for (const char* p : kFluxos) d->Fluxo->Items.push_back(p);
    for (const char* p : kParadas) d->BitsParada->Items.push_back(p);
    // The speeds offered are those the port can take; another one typed is tried as it stands.
    for (int v : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200})
        if (sys::SerialPort::SupportedBaudRate(v)) d->Velocidade->Items.push_back(std::to_string(v));
    for (int b = 5; b <= 8; ++b) d->BitsDados->Items.push_back(std::to_string(b));
    if (d->ShowModal() != ui::mrOk) return false;
    s.port = shell::AparaTexto(d->Porta->Text());
    s.baudRate = int(shell::TextoParaFloat(d->Velocidade->Text(), s.baudRate));
    s.dataBits = int(shell::TextoParaFloat(d->BitsDados->Text(), s.dataBits));
    // The index of the matching text becomes the enum value: "1,5" is found at 1 and gives
    // StopBits(1). A text that matches no entry leaves the setting as it was; parity and flow
    // control below work the same way.
    for (int i = 0; i < 3; ++i)
        if (d->BitsParada->Text() == kParadas[i]) s.stopBits = sys::StopBits(i);
    for (int i = 0; i < 5; ++i)
        if (d->Paridade->Text() == kParidades[i]) s.parity = sys::Parity(i);
    for (int i = 0; i < 3; ++i)
        if (d->Fluxo->Text() == kFluxos[i]) s.flowControl = sys::FlowControl(i);
    return true;
}

// Lights: name, parent, label beside it.
struct Luz {
    const char* luz;
    const char* pai;
    const char* rotulo;
};
// One row per light. InstalaLeitor looks up each parent by name, so a sheet named here must
// already be registered in the form. The label may exist already; if it doesn't, it is created on
// the same parent as the light.
const Luz kLuzes[] = {{"ComLed1", "TabSheet_terceiro", "lblCodBarBrd"},
                      {"ComLed2", "TabSheet2", "lblCodBarHSBC"},
                      {"ComLed3", "TabDupBancariaBB", "lblCodBarBrasil"},
                      {"ComLed4", "TabDupBancariaReal", "lblCodBarraReal"},
                      {"ComLed5", "TabDupBancariaUnb", "lblCodBarraUnb"},
                      {"ComLed6", "TabDupBancariaCtb", "lblCodBarraCtb"},
                      {"ComLed7", "TabDupBancariaItau", "lblCodBarraItau"},
                      {"ComLed8", "TabDupBancariaSantander", "lblCodBarraSantander"},
                      {"ComLed11", "TabContasTributosComCodigoBarrasSantander", "Label269"},
                      {"ComLed9", "TabDupBancariaBradesco", "Label235"},
                      {"ComLed10", "TabContasTributosComCodigoBarras", "Label263"},
                      {"ComLedSicoob", "TbSDupBancariaSicoob", "LblCodBarSicoob"},
                      {"ComLedCtoSicoob", "TbSContasTributosComCodigoBarrasSicoob", "LblCodBarCtoSicoob"},
                      {"ComLed12", "tabSofisaTT", "lblSofisaLeitorCodBarraDesativado"},
                      {"ComLed13", "tabBanrisulTT", "lblBanrisulLeitorCodBarraDesativado"},
                      {"ComLed14", "tabSafraTitulo", "lblSafraLeitorCodBarraDesativado"}};

// Where a read line goes, by paying bank: the bills-and-taxes edit (modality "11") and the other.
struct Destino {
    int banco;
    int cnab240;  // 237: 1 "CNAB 240", 0 other layouts; -1 any
    const char* tributos;
    const char* boleto;
};
// The first row that fits is used. Bank 237 has two rows that exclude each other by layout, so one
// of them always fits: with "CNAB 240" the code goes to one of the Bradesco edits, with another
// layout to ed_Codigo_Barra. Where both names are equal, modality "11" makes no difference.
const Destino kDestinos[] = {
    {1, -1, "edtCodBarBB", "edtCodBarBB"},
    {33, -1, "edtCodBarraSantanderCtaTriComCodigoBarra", "edtCodBarSantander"},
    {41, -1, "EdtCodBarraBanrisulCtaTriComCodigoBarra", "edtBanrisulCodBarraTT"},
    {237, 1, "edtCodBarraBradescoCtaTriComCodigoBarra", "edtCodBarBradesco"},
    {237, 0, "ed_Codigo_Barra", "ed_Codigo_Barra"},
    {341, -1, "edtCodBarItau", "edtCodBarItau"},
    {356, -1, "edtCodBarReal", "edtCodBarReal"},
    {399, -1, "edtCodBarHSBC", "edtCodBarHSBC"},
    {409, -1, "edtCodBarUnb", "edtCodBarUnb"},
    {422, -1, "edtSafraCodBarraTT", "edtSafraCodBarraTT"},
    {637, -1, "EdtCodBarraSofisaCtaTriComCodigoBarra", "edtSofisaCodBarraTT"},
    {745, -1, "edtCodBarCtb", "edtCodBarCtb"},
    {756, -1, "EdtCodBarraSicoobCtaTriComCodigoBarra", "EdtCodBarraSicoob"},
};

// A null column becomes empty text, which aplica then treats like a value that is in none of its
// lists.
std::string texto(const db::Value& v) { return v.isNull() ? "" : v.asString(); }

// The settings row applied to the port as the peripheral register means it.
void aplica(sys::SerialSettings& s, const db::ResultSet& r) {
    s.port = texto(r.at(0, "PORTA_LEITOR"));
    const db::Value& velocidade = r.at(0, "BITS_SEGUNDOS_LEITOR");
    if (!velocidade.isNull()) {
        // Only these six speeds are taken from the register. Another value, such as 115200, or a
        // null leaves the speed the port already had, although the setup dialog may offer more.
        const int v = int(velocidade.asDouble());
        for (int aceita : {2400, 4800, 9600, 14400, 19200, 38400})
            if (v == aceita) s.baudRate = v;
    }
    const db::Value& dados = r.at(0, "BITS_DADOS_LEITOR");
    if (!dados.isNull()) {
        const int d = int(dados.asDouble());
        // Data bits outside 5 to 8 are ignored and the port keeps its previous value.
        if (d >= 5 && d <= 8) s.dataBits = d;
    }
    const db::Value& parada = r.at(0, "BITS_PARADA_LEITOR");
    const double p = parada.isNull() ? 0 : parada.asDouble();
    // The column may hold a fraction, so 1.5 is compared with a small tolerance. 1 gives One and
    // 1.5 gives OneAndHalf; everything else gives Two, including null, which was read as 0.
    s.stopBits = p == 1 ? sys::StopBits::One : std::fabs(p - 1.5) < 1e-9 ? sys::StopBits::OneAndHalf : sys::StopBits::Two;
    const std::string paridade = texto(r.at(0, "PARIDADE_LEITOR"));
    // The last branch takes every text not named before it, so an empty or unknown parity ends as
    // Space. Flow control below differs: there an unknown text leaves the setting unchanged.
    s.parity = paridade == "Nenhum"  ? sys::Parity::None
               : paridade == "Par"   ? sys::Parity::Even
               : paridade == "Ímpar" ? sys::Parity::Odd
               : paridade == "Marca" ? sys::Parity::Mark
                                     : sys::Parity::Space;
    const std::string fluxo = texto(r.at(0, "CONTROLE_FLUXO_LEITOR"));
    if (fluxo == "Nenhum") s.flowControl = sys::FlowControl::None;
    else if (fluxo == "Hardware") s.flowControl = sys::FlowControl::Hardware;
    else if (fluxo == "Software") s.flowControl = sys::FlowControl::Software;
}

}  // namespace

namespace {

// Every light shows the port's state, and its label with it.
void sincronizaLuzes(ExtrasModalidade& x) {
    // Reads the real state of the port instead of trusting the last change event, so the lights
    // are right even when an opening stopped halfway or no event came.
    const bool ligada = x.ComPortLeitor.Connected();
    for (auto& [luz, rotulo] : x.luzes) {
        luz->Ligada = ligada;
        rotulo->SetCaption(ligada ? "Leitor CodBar ativado" : "Leitor CodBar desativado");
    }
}

}  // namespace

// Closes the port, loads the settings row of this company and workstation, applies it and opens
// the port again. A failure is shown to the user but not passed on, so the caller goes on without
// a reader.
void AbreLeitorCodBar(F& f) {
    ExtrasModalidade& x = Extras(f);
    // Declared outside the try block, so its destructor runs on every exit: after a successful
    // opening, after the early return without a row, and after the catch block has finished.
    struct Sincroniza {
        ExtrasModalidade& x;
        ~Sincroniza() { sincronizaLuzes(x); }
    } sincroniza{x};
    sys::SerialPort& porta = x.ComPortLeitor;
    try {
        // The port is closed before its settings are touched. It also stays closed when no row is
        // found below.
        if (porta.Connected()) porta.Close();
        const data::Variant empresa = shell::EmpresaAtual();
        // The row is looked up by the workstation name in upper case; without a current company
        // the code 0 is searched.
        const db::ResultSet r = shell::BancoDados().query(
            "SELECT /*PRG #6018 */ * FROM KORVA_PCP.PARAMETRO_BALANCA\n"
            " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
            "   AND ESTACAO = :estacao",
            {{"codigo_empresa", db::Value(empresa.IsNull() ? 0 : int(empresa.AsFloat()))},
             {"estacao", db::Value(maiusculas(shell::NomeEstacaoCliente()))}});
        // A workstation without a row is taken as having no reader: there is no message, and the
        // lights show the port as off.
        if (r.empty()) return;
        aplica(porta.Settings, r);
        porta.StartString.clear();
        // A packet ends at carriage return plus line feed, with no start mark, so each line from
        // the reader arrives as one packet in ComDataPacketLeitorPacket.
        porta.StopString = "\r\n";
        porta.Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Problemas ao abrir conexão com o leitor de CodBar!\r"
                       "Verifique as suas configurações no cadastro de parâmetros ou no botão \"Leitor\" desta Tela!",
                       ui::mtError, {ui::mbOK});
    }
}

void ComDataPacketLeitorPacket(F& f, const std::string& pacote) {
    const std::string lido = shell::AparaTexto(pacote);
    if (!f.MainTable) return;
    // With the table closed the bank is 0, which no row of kDestinos has, so the loop finds
    // nothing and the user is asked for the bank.
    const int banco = f.MainTable->Active() ? f.BancoModalidade() : 0;
    const int cnab = f.leiaute_pagfor == "CNAB 240" ? 1 : 0;
    for (const Destino& d : kDestinos) {
        if (d.banco != banco || (d.cnab240 >= 0 && d.cnab240 != cnab)) continue;
        // Modality "11" selects the bills-and-taxes edit. For bank 33 that is
        // edtCodBarraSantanderCtaTriComCodigoBarra, and for any other code edtCodBarSantander.
        ui::Control* edit = f.Controle(f.Codigo() == "11" ? d.tributos : d.boleto);
        edit->SetText(lido);
        // A data-aware edit shows its column: the read code goes into the row, as typing would.
        if (auto* ligado = dynamic_cast<ui::DataAware*>(edit); ligado && !ligado->DataField().empty())
            f.Atribui(ligado->DataField(), lido);
        return;
    }
    ui::MessageDlg("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!", ui::mtError, {ui::mbOK});
}

// Closes the port, shows the setup dialog and opens the port again. The dialog's answer is not
// checked, so after a cancel the port reopens with the settings it had. Nothing is written to the
// register here, and the next AbreLeitorCodBar applies the stored row over these choices.
void B_LeitorClick(F& f) {
    sys::SerialPort& porta = Extras(f).ComPortLeitor;
    try {
        if (porta.Connected()) porta.Close();
        porta.ShowSetupDialog();
        if (!porta.Connected()) porta.Open();
    } catch (...) {
        // The lights show what came of it.
    }
}

// Builds the lights and labels and connects the port, the button and the form's hook to the
// functions above. The callbacks keep references to the form and its extras, so both must live as
// long as the port and the timer can call them.
void InstalaLeitor(F& f) {
    ExtrasModalidade& x = Extras(f);
    for (const Luz& l : kLuzes) {
        // TemControle is asked first so that a label the form already has is reused; otherwise one
        // is created and registered under the same name.
        ui::Label* rotulo = f.TemControle(l.rotulo) ? dynamic_cast<ui::Label*>(f.Controle(l.rotulo)) : nullptr;
        if (!rotulo) {
            rotulo = ui::make<ui::Label>(&f, l.rotulo, f.Controle(l.pai));
            f.RegistraControle(l.rotulo, rotulo);
        }
        rotulo->SetCaption(std::string(l.rotulo) == "lblCodBarBrd" ? "Leitor CodBar desativado" : "Leitor CodBar");
        auto* luz = ui::make<ComLed>(&f, l.luz, f.Controle(l.pai));
        luz->OnChange = [rotulo](ComLed&, bool ligada) {
            rotulo->SetCaption(ligada ? "Leitor CodBar ativado" : "Leitor CodBar desativado");
        };
        f.RegistraControle(l.luz, luz);
        // Both sincronizaLuzes and the connection event walk this list, so a light that is not
        // added here would never change.
        x.luzes.emplace_back(luz, rotulo);
    }
    // Banrisul's and Sofisa's bills-and-taxes sheets name the reader without a light of their own.
    for (const auto& [nome, pai] : {std::pair<const char*, const char*>{"lblBanrisulLeitorCodBarraCtaTri",
                                                                        "tabBanrisulContasTributosComCodigoBarras"},
                                    {"lblSofisaLeitorCodBarraCtaTri", "tabSofisaContasTributosComCodigoBarras"}}) {
        // These two labels are not put into the list of lights, so their caption stays the same
        // whatever the port's state.
        auto* r = ui::make<ui::Label>(&f, nome, f.Controle(pai));
        r->SetCaption("Leitor CodBar");
        f.RegistraControle(nome, r);
    }
    sys::SerialPort& porta = x.ComPortLeitor;
    porta.Settings = sys::SerialSettings{};
    porta.OnPacket = [&f](const std::string& pacote) { ComDataPacketLeitorPacket(f, pacote); };
    porta.OnConnectionChange = [&x](bool ligada) {
        // The old timer is stopped before another is started, so at most one polls the port. A
        // handle of 0 means that none is running, which is also the state after a disconnection.
        if (x.temporizador) sys::timers().stop(x.temporizador);
        x.temporizador = ligada ? sys::timers().start(50, [&x] { x.ComPortLeitor.Poll(); }) : 0;
        for (auto& [luz, rotulo] : x.luzes) luz->Muda(ligada);
    };
    porta.SetupDialog = [&f](sys::SerialSettings& s) { return dialogoDaPorta(&f, s); };
    f.B_Leitor->OnClick = [&f](ui::Component*) { B_LeitorClick(f); };
    f.Encaixes.AbreLeitorCodBar = [&f] { AbreLeitorCodBar(f); };
}

}  // namespace payables
