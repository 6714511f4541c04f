// Emission modes of the NF-e tab: the mode combo and how a mode is read from it, the service status
// with its labels, the mode change at the server, the emission mode of a note, the two timers, the
// EPEC control and the FS-DA permission.
#include <algorithm>
#include <cctype>

#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::nfe {

namespace {
// Returns early for blank-only text, so the length arithmetic below works on a real first and last
// non-blank character.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A piece of the status as a label shows it: "|" and ";" become blanks, the whole trimmed.
std::string limpa(std::string s) {
    // Separators are replaced before the trim, so one at either edge disappears too: "|Normal;"
    // gives "Normal".
    for (char& c : s)
        if (c == '|' || c == ';') c = ' ';
    return apara(s);
}

// The text before `fim`; empty when the marker is missing.
std::string antesDe(const std::string& s, const std::string& fim) {
    // An empty marker is found at position 0, so it also yields an empty text.
    const auto p = s.find(fim);
    return p == std::string::npos ? "" : s.substr(0, p);
}

// Removes everything up to the marker, the marker and `salto` characters after it; nothing when the
// marker is missing.
void removeAte(std::string& s, const std::string& marcador, std::size_t salto) {
    const auto p = s.find(marcador);
    if (p == std::string::npos) return;
    // With marker "B" and a `salto` of 2, "aBcde" cuts at 1 + 1 + 2 = 4 and leaves "e"; "aBc" is
    // shorter than the cut and ends up empty.
    const std::size_t fim = p + marcador.size() + salto;
    s.erase(0, fim > s.size() ? s.size() : fim);
}
}  // namespace

// Reads the reply from left to right, consuming `s` as it goes: removeAte drops what precedes a
// field and antesDe copies the field without removing it. The steps must therefore follow the
// order of the fields in the reply. A missing end marker gives an empty field, and a missing start
// marker leaves `s` where it was.
LeituraStatus lerStatus(const std::string& retorno, const OpcoesStatus& o) {
    LeituraStatus l;
    std::string s;
    for (std::size_t i = 0; i < retorno.size(); ++i) {
        // Only the pair CR LF becomes one blank, so a marker may span a line break; a lone CR or
        // LF is copied as it is.
        if (retorno[i] == '\r' && i + 1 < retorno.size() && retorno[i + 1] == '\n') {
            s += ' ';
            ++i;
        } else {
            s += retorno[i];
        }
    }
    s = apara(s);
    removeAte(s, "AMBIENTE=", 0);
    l.ambiente = limpa(antesDe(s, o.fimAmbiente));
    removeAte(s, "MODOATUAL=", 0);
    l.modo = limpa(antesDe(s, o.fimModo));
    // The comparison is exact, including case, and the first match wins; without a match `item`
    // keeps its initial value.
    for (const auto& [palavra, item] : o.modos)
        if (l.modo == palavra) {
            l.item = item;
            break;
        }
    // The mode text is still at the front of `s` here. When no scan start marker is configured,
    // the marker that ended the mode also opens the scan field.
    removeAte(s, o.inicioScan.empty() ? o.fimModo : o.inicioScan, o.saltoScan);
    l.scan = limpa(antesDe(s, o.fimScan));
    removeAte(s, o.fimScan, o.saltoNormal);
    l.sefaz = limpa(antesDe(s, o.fimSefaz));
    return l;
}

// The block commits by itself, so a later rollback by the caller cannot undo the change, and work
// pending on the same session is committed with it.
void setarFormaEmissao(double id_nota, int forma_emissao, const std::string& motivo) {
    try {
        db::database("Data_Base")
            .execute("BEGIN\n  korva_nfe.pkg_nota_fiscal.setarformaemissao(:p_id_nota, :p_forma_emissao, :p_justificativa);"
                     "\n  COMMIT;\nEND;",
                     {{"p_id_nota", id_nota}, {"p_forma_emissao", forma_emissao}, {"p_justificativa", motivo}});
    } catch (const ui::AgentFailure&) {
        // Must stay ahead of the general handler, so that this exception leaves with its own type
        // instead of being rewrapped as ui::Error.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a forma de Emissão para Contingência! ") + e.what());
    }
}

}  // namespace edoc::nfe

namespace edoc::manager {

namespace {
std::string maiusculas(std::string s) {
    // The cast matters because std::toupper is undefined for negative char values, which accented
    // bytes can be.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}
}  // namespace

// The handlers capture `this`, so the components must not fire them once the form is gone. The
// timer is started last, when its handler is already in place.
void TF_eDoc::LigaEventosNFe() {
    btnEnvia->OnClick = [this](ui::Component* s) { btnEnviaClick(s); };
    btnResolve->OnClick = [this](ui::Component* s) { btnResolveClick(s); };
    btnAtualizaStatus->OnClick = [this](ui::Component* s) { btnAtualizaStatusClick(s); };
    comboModo->OnChange = [this](ui::Component* s) { comboModoChange(s); };
    comboModo->OnCloseUp = [this](ui::Component* s) { comboModoCloseUp(s); };
    comboModo->OnDrawItem = [this](int i, bool selecionado) { return comboModoDrawItem(i, selecionado); };
    TimerAtualizaStatus->OnTimer = [this](ui::Component* s) { TimerAtualizaStatusTimer(s); };
    TimerStandBy->OnTimer = [this](ui::Component* s) { TimerStandByTimer(s); };
    TimerAtualizaStatus->SetEnabled(true);
}

void TF_eDoc::btnAtualizaStatusClick(ui::Component*) { atualizarStatusFacade(); }

// The enabled state of btnAtualizaStatus doubles as the gate for the query: while it is off, calls
// from the button or from a failed mode change return silently. With FS-DA or EPEC selected the
// server is not asked at all.
void TF_eDoc::consultarStatusServico() {
    const data::Variant pais = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    if (!pais.IsNull() && pais.AsInteger() == 5860) return;
    if (!btnAtualizaStatus->Enabled()) return;
    const std::string modo = formaEmissaoSelecionada().descricao;
    if (modo == "FS-DA" || modo == "EPEC") return;
    btnAtualizaStatus->SetEnabled(false);
    exibirLog("Consultando Status do Serviço...", corLogPreto);
    const std::string r = cliente().chamar(server::endpoint("nfe.status"));
    // Tested before any parsing, so a certificate message never reaches the labels or the mode
    // combo.
    if (maiusculas(r).find("CERTIFICADO VENCIDO EM") != std::string::npos) {
        verificarCertificadoVencido(r);
        return;
    }
    // The items must be loaded before validarStatus, which selects one of them by index.
    carregarModosNFe();
    const std::string atual = validarStatus(r);
    if (atual != "EPEC") {
        server::validaException(r, cliente().delimitador());
        TimerAtualizaStatus->SetEnabled(true);
    } else {
        TimerAtualizaStatus->SetEnabled(false);
    }
    RichProgresso->Clear();
}

// Shows the parsed reply and returns the server's mode word, which the caller compares with
// "EPEC". An item outside the combo's range leaves the selection alone. The reason box is shown
// for any index but 0, including -1.
std::string TF_eDoc::validarStatus(const std::string& retorno) {
    const nfe::LeituraStatus l = nfe::lerStatus(retorno);
    lblAmbiente->SetCaption(l.ambiente);
    if (l.item >= 0 && l.item < int(comboModo->Items.size())) comboModo->SetItemIndex(l.item);
    GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() != 0);
    lblScan->SetCaption(l.scan);
    lblSefaz->SetCaption(l.sefaz);
    return l.modo;
}

// Rebuilds the list with fixed positions: 0 Normal, 1 FS-DA, 2 the SVC in use, 3 EPEC. Other
// methods test indexes 0 and 1 directly, so the order must not change.
void TF_eDoc::carregarModosNFe() {
    const int anterior = comboModo->ItemIndex();
    abreParametros(parametroEmpresa(queryAtiva()));
    std::string svc = Q_Parametros.IsEmpty() ? "" : apara(Q_Parametros.FieldByName("SVC").AsString());
    double empresa = 0;
    if (!Q_Parametros.IsEmpty()) empresa = Q_Parametros.FieldByName("CODIGO_EMPRESA").AsFloat();
    // Without an SVC in the parameters the company's state decides: "SP" gives SVC-AN, while "BA",
    // a null or an unlisted state gives SVC-RS.
    if (svc.empty()) {
        static const std::vector<std::string> ufsAN = {"AC", "AL", "AP", "DF", "ES", "MG", "PB", "RJ",
                                                       "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
        const db::Value uf = db::database("Data_Base")
                                 .scalar("SELECT UF FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", empresa}});
        const std::string u = uf.isNull() ? "" : uf.asString();
        svc = std::find(ufsAN.begin(), ufsAN.end(), u) != ufsAN.end() ? "SVC-AN" : "SVC-RS";
    }
    comboModo->Items = {"Normal", "FS-DA", svc, "EPEC"};
    // The new texts carry no suffix, so the markers go back to 0; otherwise desabilitarItemModo
    // would take item 1 as already done and skip it.
    for (int i = 0; i < int(comboModo->Items.size()); ++i) comboModo->SetItemMarker(i, 0);
    comboModo->SetItemIndex(anterior >= 0 && anterior < int(comboModo->Items.size()) ? anterior : 0);
    // Runs after the selection is restored, because desabilitarItemModo checks whether the item it
    // disables is the selected one.
    if (!permiteContingenciaFSDA(empresa)) desabilitarItemModo(comboModo, 1, true);
}

void TF_eDoc::alterarModoNFe(const std::string& modo) {
    // The server's words have no hyphen: "SVC-AN" is sent as "SVCAN". Normal and EPEC go
    // unchanged.
    const std::string palavra = modo == "FS-DA"    ? "FSDA"
                                : modo == "SVC-AN" ? "SVCAN"
                                : modo == "SVC-RS" ? "SVCRS"
                                                   : modo;
    try {
        RichProgresso->Clear();
        exibirLog("Solicitando alteração de modo ...", corLogPreto);
        const std::string r = cliente().chamar(server::endpoint("nfe.modo.altera"), {{"modo", palavra}});
        exibirLog("recuperando retorno ...", corLogPreto);
        // Comes before the success messages, so an error raised here goes to the handler below and
        // none of them is shown.
        server::validaException(r, cliente().delimitador());
        validarModo(r);
        if (maiusculas(modo) != "NORMAL") {
            GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r" +
                               "Informe o Motivo da Contingência.",
                           ui::mtInformation, {ui::mbOK});
        } else {
            GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para " + modo, ui::mtInformation, {ui::mbOK});
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") +
                           e.what(),
                       ui::mtError, {ui::mbOK});
        // Asks for the status again after a failure, so that the combo can return to the mode the
        // server reports, unless one of that method's guards returns first.
        consultarStatusServico();
    }
}

// Only logs the reply and checks nothing. The text after the first delimiter is shown, or the
// whole reply if there is none: with "#" as delimiter, "1#ok" logs "ok".
void TF_eDoc::validarModo(const std::string& retorno) {
    const std::string& d = cliente().delimitador();
    const auto p = d.empty() ? std::string::npos : retorno.find(d);
    const std::string resto = p == std::string::npos ? retorno : retorno.substr(p + d.size());
    const auto i = resto.find_first_not_of(" \t\r\n");
    exibirLog(i == std::string::npos ? std::string() : resto.substr(i, resto.find_last_not_of(" \t\r\n") - i + 1),
              corLogPreto);
}

void TF_eDoc::setarFormaEmissaoNFe(double id_nota, int forma_emissao) {
    nfe::setarFormaEmissao(id_nota, forma_emissao, motivoContingencia());
}

// `Tag` holds the last accepted index and marker 1 means a disabled item. With Tag 0, picking the
// marked item 1 returns the combo to 0 and sets modoRecusado, which makes comboModoCloseUp skip
// its question.
void TF_eDoc::comboModoChange(ui::Component*) {
    modoRecusado = false;
    if (vPermiteContigenciaFSDA) return;
    const int i = comboModo->ItemIndex();
    if (i >= 0 && comboModo->ItemMarker(i) == 1) {
        const int mantido = comboModo->Tag;
        // -1 is accepted as "nothing selected"; a kept index that no longer fits the list also
        // becomes -1.
        comboModo->SetItemIndex(mantido >= -1 && mantido < int(comboModo->Items.size()) ? mantido : -1);
        modoRecusado = true;
    } else {
        comboModo->Tag = i;
    }
}

void TF_eDoc::comboModoCloseUp(ui::Component*) {
    // A disabled item the change put back asks nothing: the mode did not change.
    if (modoRecusado) {
        modoRecusado = false;
        return;
    }
    // Covers FS-DA being still selected without a change, since desabilitarItemModo leaves a
    // selected item in place. The combo goes to Normal and the server is not called.
    if (!vPermiteContigenciaFSDA && comboModo->ItemIndex() == 1) {
        comboModo->SetItemIndex(0);
        aviso("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
        return;
    }
    if (ui::MessageDlg("Deseja realmente mudar o Modo de Transmissão?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    alterarModoFacade();
}

// When FS-DA is not permitted, item 1 is drawn grey on white even while selected, so it never gets
// the highlight.
ui::ComboBox::ItemDrawing TF_eDoc::comboModoDrawItem(int index, bool selected) const {
    ui::ComboBox::ItemDrawing d;
    d.background = ui::clWhite;
    if (vPermiteContigenciaFSDA) {
        if (selected) {
            d.font = ui::clHighlightText;
            d.background = ui::clHighlight;
        }
        return d;
    }
    if (index == 1) {
        d.font = ui::clGray;
    } else if (selected) {
        d.font = ui::clWhite;
        d.background = ui::clHighlight;
    } else {
        d.font = ui::clBlack;
    }
    return d;
}

// Works as a one-shot: the tick gives the button back and stops the timer until another status
// query starts it.
void TF_eDoc::TimerAtualizaStatusTimer(ui::Component*) {
    btnAtualizaStatus->SetEnabled(true);
    TimerAtualizaStatus->SetEnabled(false);
}

void TF_eDoc::TimerStandByTimer(ui::Component*) { TrataIndicadoresContingencia(formaEmissaoSelecionada()); }

void TF_eDoc::HabilitarControleContingenciaEPEC(bool Habilitar) {
    if (!Q_Parametros.Active()) abreParametros(parametroEmpresa(queryAtiva()));
    // A missing parameter row or a null field counts as 0, which reads as control off or interval
    // not configured.
    const auto inteiro = [this](const char* c) {
        if (Q_Parametros.IsEmpty()) return 0LL;
        const data::Field& f = Q_Parametros.FieldByName(c);
        return f.IsNull() ? 0LL : static_cast<long long>(f.AsInteger());
    };
    if (inteiro("ATIVA_CONTROLE_EPEC") != 1) {
        TimerStandBy->SetEnabled(false);
        return;
    }
    const long long intervalo = inteiro("CONTROLE_EPEC_INTERVALO");
    if (intervalo == 0) {
        // The warning, and the timer stays off; the showing or mode change that asked goes on.
        TimerStandBy->SetEnabled(false);
        aviso("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor "
              "Verique!");
        return;
    }
    // The parameter is in minutes and the timer takes milliseconds: 5 becomes 300000.
    TimerStandBy->SetInterval(int(intervalo * 60000));
    TimerStandBy->SetEnabled(Habilitar);
}

// A row with a null value counts as permitted through the nvl, but a company without a row is not
// permitted.
bool TF_eDoc::permiteContingenciaFSDA(double CodigoEmpresa) {
    const db::ResultSet rs = db::database("Data_Base").query(
        " SELECT nvl(permite_contigencia_FSDA,1) permite_contigencia_FSDA  FROM KORVA_VEN.PARAMETROS"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", CodigoEmpresa}});
    return !rs.empty() && !rs.at(0, "permite_contigencia_FSDA").isNull() &&
           rs.at(0, "permite_contigencia_FSDA").asInt() == 1;
}

// Works one way only: a false `Desabilitar` does nothing and does not enable the item again. The
// marker check keeps the suffix from being added twice.
void TF_eDoc::desabilitarItemModo(ui::ComboBox* Combo, int Indice, bool Desabilitar) {
    if (!Combo || vPermiteContigenciaFSDA || Indice < 0 || Indice >= int(Combo->Items.size()) || !Desabilitar) return;
    if (Combo->ItemMarker(Indice) == 1) return;
    const bool selecionado = Combo->ItemIndex() == Indice;
    // Clears the remembered index, so that comboModoChange does not return to the item being
    // disabled.
    if (selecionado) Combo->Tag = -1;
    Combo->SetItemMarker(Indice, 1);
    Combo->Items[size_t(Indice)] += " (Desabilitado)";
    if (selecionado) Combo->SetItemIndex(Indice);
}

}  // namespace edoc::manager
