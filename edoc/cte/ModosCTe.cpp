// The service status and emission mode of the CT-e and trip tabs: the status request (at most once per
// timer period), its reading into the labels and the combo, and the mode change at the server.
#include <cctype>

#include "edoc/manager/U_eDoc.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

namespace {

std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A piece of the status as a label shows it: "|" and ";" become blanks, the whole trimmed.
std::string limpa(std::string s) {
    for (char& c : s)
        if (c == '|' || c == ';') c = ' ';
    return apara(s);
}

std::string antesDe(const std::string& s, const std::string& fim) { return s.substr(0, s.find(fim)); }

// Removes everything up to the marker, the marker and `salto` characters after it.
void removeAte(std::string& s, const std::string& marcador, std::size_t salto) {
    const auto p = s.find(marcador);
    if (p == std::string::npos) return;
    s.erase(0, std::min(s.size(), p + marcador.size() + salto));
}

}  // namespace

void TF_eDoc::validarStatusCTe() {
    if (!btnAtualizaStatus->Enabled()) return;
    // Asked at most once per period of the status timer, which enables the button again.
    btnAtualizaStatus->SetEnabled(false);
    try {
        exibirLog("Consultando Status do Serviço...", corLogPreto);
        const std::string r = cliente().chamar(server::endpoint("cte.status"));
        if (maiusculas(r).find("CERTIFICADO VENCIDO EM") != std::string::npos) {
            verificarCertificadoVencido(r);
            btnAtualizaStatus->SetEnabled(false);
            return;
        }
        if (pnlStatusComunicacaoManager->Visible()) exibirFalhaComunicacao(false, "");
        btnAtualizaStatus->SetEnabled(false);
        server::validaException(r, cliente().delimitador());
        exibirStatusCTe(r);
        RichProgresso->Clear();
        TimerAtualizaStatus->SetEnabled(true);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

void TF_eDoc::exibirStatusCTe(const std::string& retorno) {
    std::string s = retorno;
    removeAte(s, "AMBIENTE=", 0);
    lblAmbiente->SetCaption(limpa(antesDe(s, "MODOATUAL")));
    removeAte(s, "MODOATUAL=", 0);
    const std::string proximos = maiusculas(s.substr(0, 10));
    std::string modo;
    if (proximos.find("NORMAL") != std::string::npos)
        modo = s.substr(0, 6);
    else if (proximos.find("FSDA") != std::string::npos)
        modo = s.substr(0, 4);
    else if (proximos.find("SVCRS") != std::string::npos || proximos.find("SVCSP") != std::string::npos)
        modo = s.substr(0, 5);
    modo = apara(modo);
    // Compared with its case: a server that writes "NORMAL" leaves the combo as it is.
    const int item = modo == "Normal" ? 0 : modo == "FSDA" ? 1 : modo == "SVCRS" ? 2 : modo == "SVCSP" ? 3 : -1;
    if (item >= 0 && item < int(comboModo->Items.size())) comboModo->SetItemIndex(item);
    GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
    removeAte(s, "SCAN=", 4);
    lblScan->SetCaption(limpa(antesDe(s, "NORMAL=")));
    removeAte(s, "NORMAL=", 4);
    lblSefaz->SetCaption(limpa(antesDe(s, "[Estatística]")));
}

void TF_eDoc::alterarModoCTe(const std::string& modo) {
    try {
        RichProgresso->Clear();
        exibirLog("Solicitando alteração de modo ...", corLogPreto);
        std::string palavra;
        for (char c : modo)
            if (c != '-') palavra += c;
        const std::string r =
            cliente().chamar(server::endpoint("cte.modo.altera"), {{"modo", apara(palavra)}});
        exibirLog("recuperando retorno ...", corLogPreto);
        server::validaException(r, cliente().delimitador());
        validarModo(r);
        if (comboModo->ItemIndex() != 1) validarStatusCTe();
        if (maiusculas(modo) != "FS-DA") {
            GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para " + modo, ui::mtInformation, {ui::mbOK});
        } else {
            GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência " + modo + "\r" +
                               "Informe o Motivo da Contingência.",
                           ui::mtInformation, {ui::mbOK});
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") +
                           e.what(),
                       ui::mtError, {ui::mbOK});
    }
}

}  // namespace edoc::manager
