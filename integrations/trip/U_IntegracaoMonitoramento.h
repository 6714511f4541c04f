#pragma once
// A load's trip at the trip-monitoring service (the SOAP service of unit WSIntegracaoRavex): the trip
// gathered from the database, sent or cancelled, the outcome and readable copies recorded on the load.
// One load per call, on the user-interface thread.
#include <memory>
#include <string>

#include "integrations/soap/generated/WSIntegracaoRavex.h"
#include "platform/net/soap/RemoteInterface.h"
#include "platform/ui/Color.h"

namespace ui {
class RichLog;
}

namespace integrations::trip {

// The operations whose copies are written; the value names are the operation names.
enum class TServico { ImportarViagem, CancelarViagem };
// Request copy (with the login) or reply copy (elements named "<operation>Response").
enum class TFormaXML { Envio, Retorno };

using ClienteSiviraFull = std::unique_ptr<WSIntegracaoRavex::SiviraFullWebServiceSoap>;

// The host of the service's default addresses, used only when no address is given (an installation
// setting; the module's callers always pass the company's address).
std::string& HostPadraoSiviraFull();
// A proxy for Endereco; an empty address takes the default service address (its WSDL with UseWSDL).
ClienteSiviraFull CriaClienteSiviraFull(bool UseWSDL, const std::string& Endereco, soap::BindOptions opcoes = {});

// Fills an empty trip for the load from the database; a load the trip query does not find leaves it
// empty. Database errors propagate.
void PreencheViagem(WSIntegracaoRavex::Viagem& Viagem, double SequencialRomaneio);

// The readable XML copy of a trip or a reply. The password is never written into it.
std::string GeraXMLMonitoramento(const soap::TRemotable& Objeto, TServico Servico, TFormaXML Forma,
                                 const std::string& Login, const std::string& Namespace);

// Sends the load's trip. Protocol -1: nothing sent; else the reply's Id (1 or more: accepted).
// Known outcomes come back in Mensagem; only a failure reading the parameters raises.
void EnviaViagemMonitoramento(double CodigoEmpresa, double SequencialRomaneio, bool Grava, std::string& XMLEnvio,
                              std::string& XMLRetorno, int& Protocolo, std::string& Mensagem);
void CancelaViagemMonitoramento(int IdViagem, const std::string& Identificador, const std::string& Cnpj,
                                double CodigoEmpresa, bool Grava, std::string& XMLRetorno, int& Protocolo,
                                std::string& Mensagem);

void AtualizaRomaneioEnvio(const std::string& XMLEnvio, const std::string& XMLRetorno, int Protocolo,
                           double SequencialRomaneio);
// Records an accepted cancellation; a refused one (protocol 0 or less) leaves the load as it is.
void AtualizaRomaneioCancelamento(int Protocolo, double SequencialRomaneio);

// One progress line: bold in its colour, normal when black; shown at once.
void exibirLogMonitoramento(ui::RichLog& Log, const std::string& Texto, ui::Color Cor);

}  // namespace integrations::trip
