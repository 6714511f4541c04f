#pragma once
// What follows an invoicing on the manager: the customers' bank slips (the module's own slip screen
// or the slip-registration service), the expedition file e-mailed in the customer's layout, the
// carriers' list of the notes they carry, the CT-e e-mail of the resend button, and the hand-over of
// the loads to trip monitoring, meat traceability and the reclassification webhook.
//
//   edoc::shipment::RegistraExpedicao();   // from the area's registration: fills the send's hooks
//
// Every outside client is reached through `clientesExpedicao()`, so a test puts its fakes there; an
// empty entry means the module's own client.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/Param.h"
#include "platform/data/Query.h"
#include "platform/ui/ExtControls.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::shipment {

// ---- bank slips after a send

// The slip operations of the slip screen, in its order.
enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// The slip screen ("Detalhe Nota Faturada") as the manager drives it for one run.
class TelaBoletos {
public:
    virtual ~TelaBoletos() = default;
    virtual void setEmpresa(double empresa) = 0;
    virtual void setEnviaBoletoApenasSeNaoExistir(bool valor) = 0;
    // Generates, resends or previews the slips of the exit notes in KORVA.CLAUSULA_IN key 9.
    virtual bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool enviar, bool somenteLinhaDigitavel) = 0;
    // The duplicates of the exit notes in KORVA.CLAUSULA_IN key 8 read again and, when there are any,
    // previewed; false when there were none (a screen without duplicates has none).
    virtual bool visualizarDuplicatas() { return false; }
};
// The slip screen of a run: the module's own, the manager lent to the slip run while it lives.
std::unique_ptr<TelaBoletos> criaTelaBoletos(manager::TF_eDoc& f);

// The sent documents (Q: ID_NOTA_FISCAL, SITUACAO, LINHA_DIGITAVEL) get their slips: the module's own
// for remittance type "SM", the registration service for "PM" and "PA". Also the NFS-e send's step.
void processarBoletosAposEnvio(manager::TF_eDoc& f, data::Query& Q);
void gerarEnviarBoletos(manager::TF_eDoc& f, data::Query& Q, TOperacaoBoleto Operacao);
// Every account of the titles of the notes in key 7 may print slips.
bool verificarContasBoleto(manager::TF_eDoc& f);

// ---- slip registration (PlugBoleto)

// The remittance type of the titles' account; "SM" when it has none.
void tipoRemessaContaPlugBoleto(manager::TF_eDoc& f, std::string& Tipo);
void registrarBoletosPlugBoleto(manager::TF_eDoc& f);
void gerarNossoNumero(manager::TF_eDoc& f, long long SequencialTituloReceber);
void reabrirNotasPlugBoleto(manager::TF_eDoc& f);
void restaurarSQLPlugBoleto(manager::TF_eDoc& f);
void fecharConsultasPlugBoleto(manager::TF_eDoc& f);
void consultarImprimirPlugBoleto(manager::TF_eDoc& f);
// The design text of the slip-row query (tagged "/*PRG# 9070*/"), with its criteria blocks.
const std::string& sqlParametrosPlugBoleto();

// ---- expedition file

// The database formats a value: a date text ("DD/MM/YYYY HH24:MI:SS") with a date mask, a number with
// a number mask, a text cut or filled with blanks to the format's length.
void formatarDataBanco(const std::string& valor, const std::string& mascara, std::string& resultado);
void formatarNumeroBanco(const std::string& mascara, std::string& resultado, double valor);
void completarComEspacos(const std::string& Formato, const data::Variant& Valor, std::string& Resultado);
// The column the writers are formatting ("3 - Valor"), quoted when a file cannot be built.
std::string& campoEmFormatacao();
// Writes the text kinds "F" (fixed width), "P" (";"), "T" (",") and "I" ("|") of a layout, one line per
// row of Dados, in Windows-1252 with CR LF; another kind writes an empty file.
void gerarArquivoLayoutTexto(data::Query& Dados, const std::string& Tipo, double IdLayout, const std::string& Arquivo);
// The data query of a layout's fields (CAMPO, DESCRICAO): one select line per field, aliased to its
// description; a field the expedition view does not offer is refused before any statement runs.
std::string consultaDadosExpedicao(data::DataSet& Campos);
// The expedition file of one note in its customer's layout, queued to each billing address and deleted.
void enviarArquivoLayoutExpedicao(manager::TF_eDoc& f, data::DataSet& Campos, const std::string& numero_documento,
                                  double codigo_empresa, const std::string& nome_dest, double id_layout,
                                  double id_nota_fiscal, double id_entidade);
// One notification of process 7 with the file attached, for one address.
void notificarArquivoExpedicao(manager::TF_eDoc& f, const std::string& arquivo, const std::string& destinatario,
                               double codigo_empresa, const std::string& naoUsado, const std::string& chave);
// For each document of Q (ID_ENTIDADE_DEST, ID_NOTA_FISCAL, NOME_DEST, CODIGO_EMPRESA, NUMERO_DOCUMENTO).
void enviarEmailsLayoutExpedicao(manager::TF_eDoc& f, data::Query& Q);

// ---- CT-e e-mail

void enviarEmailCTe(manager::TF_eDoc& f, const std::string& chave, const std::string& destinatario,
                    const std::string& numero, double id_entidade);

// ---- shipment services

void validarDataFaturamentoNotas(manager::TF_eDoc& f);
void EnviarEmailTransportadora(manager::TF_eDoc& f, data::Query& query);
// The invoiced loads of key 14 to the trip-monitoring console (REST).
void enviarMonitoramentoViagem(manager::TF_eDoc& f);
void btnExportaRomaneioExcelClick(manager::TF_eDoc& f);
bool pedidoPossuiLote(double sequencial_romaneio);

// ---- shipment integrations

// The loads of the selected notes (key 1) to trip monitoring (SOAP), and their cancellation.
void enviarMonitoramentoRomaneios(manager::TF_eDoc& f);
void cancelarMonitoramentoRomaneios(manager::TF_eDoc& f);
// The monitoring button: asks first.
void BtnMonitoramentoClick(manager::TF_eDoc& f);
void enviarRomaneiosSafeTrace(manager::TF_eDoc& f);
void enviarWebhookReclassificacao(const std::string& AId_Reclassificacao, const std::string& AOperacao);
void btnTermoCompromissoClick(manager::TF_eDoc& f);

// ---- the outside clients

// The trip-monitoring console as the manager drives it for one load.
class ConsoleMonitoramento {
public:
    virtual ~ConsoleMonitoramento() = default;
    // Loads the company's layouts, then sends the load; the reply text and whether the trip was
    // accepted as invoiced.
    virtual void enviar(int codigoEmpresa, double sequencialRomaneio) = 0;
    virtual std::string retorno() const = 0;
    virtual bool viagemFaturada() const = 0;
};

struct ClientesExpedicao {
    // The slip-registration service's three operations. None installed (the module's composition
    // installs none): the module's own registration client (bankslips/registration).
    std::function<void(data::DataSet& titulos, data::DataSet& observacoes, ui::RichLog* log)> incluiBoletos;
    std::function<void(data::DataSet& titulos, const std::string& sistema, const std::string& origem)> consultaBoletos;
    std::function<void(data::DataSet& titulos, const std::string& acao, ui::RichLog* log)> imprimeBoletos;
    // Trip monitoring (SOAP): send and cancel of one load; they record the outcome on the load.
    std::function<void(double codigoEmpresa, double sequencialRomaneio, bool gravar, std::string& xmlEnvio,
                       std::string& xmlRetorno, int& protocolo, std::string& mensagem)>
        enviaViagemMonitoramento;
    std::function<void(int protocolo, const std::string& romaneio, const std::string& cnpj, double codigoEmpresa,
                       bool gravar, std::string& xml, int& codigo, std::string& mensagem)>
        cancelaViagemMonitoramento;
    std::function<std::unique_ptr<ConsoleMonitoramento>(manager::TF_eDoc&)> consoleMonitoramento;
    std::function<void(bool gravar, double sequencialRomaneio, double codigoEmpresa)> enviaRomaneioSafeTrace;
    std::function<std::string(const std::string& id, const std::string& operacao, const std::string& tipo,
                              const std::string& jsonRetorno)>
        postReclassificacao;
    // Prints a document model filled with the parameters without showing the printing form. None
    // installed: the printing of document models is not in the module and the term says so.
    std::function<void(double idDocumento, const data::Params& parametros)> imprimeDocumentoSemTela;
};
ClientesExpedicao& clientesExpedicao();

// Installs the steps above into the NF-e send, the cancel facade and the CT-e e-mail resend.
void RegistraExpedicao();

}  // namespace edoc::shipment
