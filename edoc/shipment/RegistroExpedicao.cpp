// The after-send steps of this folder installed into the hooks of the NF-e send, the cancel facade
// and the e-mail resend.
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfe/PassosNFe.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/shipment/Expedicao.h"

namespace edoc::shipment {

namespace {

// The sent selection (KORVA.CLAUSULA_IN key 1) read again.
data::Query& selecaoEnviada(manager::TF_eDoc& f) {
    f.Q_NFeSelecionada.Close();
    f.Q_NFeSelecionada.Open();
    return f.Q_NFeSelecionada;
}

}  // namespace

void RegistraExpedicao() {
    nfe::PassosNFe& nfe = nfe::passosNFe();
    nfe.validarDataFaturamentoRomaneio = [](manager::TF_eDoc& f) { validarDataFaturamentoNotas(f); };
    nfe.emailTransportadora = [](manager::TF_eDoc& f) { EnviarEmailTransportadora(f, selecaoEnviada(f)); };
    nfe.emailExpedicao = [](manager::TF_eDoc& f) { enviarEmailsLayoutExpedicao(f, selecaoEnviada(f)); };
    nfe.linhasDigitaveisBoletos = [](manager::TF_eDoc& f) { processarBoletosAposEnvio(f, f.Q_NFeSelecionada); };
    nfe.monitoramentoViagem = [](manager::TF_eDoc& f) { enviarMonitoramentoRomaneios(f); };
    nfe.rastreabilidadeSafeTrace = [](manager::TF_eDoc& f) { enviarRomaneiosSafeTrace(f); };
    nfe.integracaoViagemRomaneio = [](manager::TF_eDoc& f) { enviarMonitoramentoViagem(f); };
    // A service invoice's slips follow its send the same way.
    nfse::passosNFSe().processarBoletosAposEnvio = [](manager::TF_eDoc& f, data::Query& notas) {
        processarBoletosAposEnvio(f, notas);
    };

    cancel::PassosCancelamento& cancela = cancel::passosCancelamento();
    cancela.enviarEmailCTe = [](manager::TF_eDoc& f, const std::string& chave, const std::string& nome,
                                const std::string& numero, double entidade) { enviarEmailCTe(f, chave, nome, numero, entidade); };
    cancela.cancelarMonitoramentoRomaneios = [](manager::TF_eDoc& f) { cancelarMonitoramentoRomaneios(f); };
    cancela.reenviarEmailBoletos = [](manager::TF_eDoc& f, data::Query& notas) {
        gerarEnviarBoletos(f, notas, TOperacaoBoleto::opReenviar);
    };
}

}  // namespace edoc::shipment
