#pragma once
// Meat traceability of a load (unit WSIntegracaoSafeTrace's record types): for each order shipped to a
// customer that demands it, the record linking every box to the slaughter behind it is read from the
// database, stored as XML on the load and the order, and sent through the traceability service's own
// library; the load is marked sent ("E"), or pending ("P") with a notification queued for the person
// in charge. One load per call, on the user-interface thread.
//
//   EnviaRomaneioSafeTrace(true, romaneio, empresa);   // raises "Falha no envio do XML. Erro: ..."
#include <functional>
#include <memory>
#include <string>

#include "integrations/soap/generated/WSIntegracaoSafeTrace.h"
#include "platform/ui/Color.h"
#include "platform/xml/Node.h"

namespace ui {
class RichLog;
}

namespace integrations::safetrace {

namespace S = WSIntegracaoSafeTrace;

// ---- the record of an order

// A new record holding the order's traceability data (order key 0: every order of the load); any
// failure is raised as "Erro na geração dos dados de Integração Safe Trace: " + its text.
std::unique_ptr<S::romaneio> CriaRomaneioSafeTrace(double SequencialPedido, double SequencialRomaneio);
void PreencheRomaneioSafeTrace(S::romaneio& Romaneio, double SequencialPedido, double SequencialRomaneio);

// The XML text of a romaneio (its pedidos element) or of a pedido, without Envelope and Body.
std::string GeraXMLSafeTrace(const soap::TRemotable& Objeto);
// Writes the object under Pai as an element named after its class.
void SerializaObjetoSafeTrace(xml::Node Pai, const soap::TRemotable& Objeto);

// A weight as the service reads it: "," between thousands, "." and three decimals ("1,234.500").
std::string PesoSafeTrace(double Peso);

// ---- the service's library

// The call the service's library exports: address, XML, user and password in, the service's answer
// out. A result holding "FALHA" in any letter case is a refusal.
class TEnvioSafeTrace {
public:
    virtual ~TEnvioSafeTrace() = default;
    virtual std::string envioXML(const std::string& Endereco, const std::string& XML, const std::string& Usuario,
                                 const std::string& Senha) = 0;
};

// Replaces the library for the calls that follow (tests); an empty function restores the library.
void DefineEnvioSafeTrace(std::function<std::unique_ptr<TEnvioSafeTrace>()> Fabrica);

// The library file: "DLLSafeTrace.so" in the folder of the installation setting
// "safetrace_library_folder". A folder or file that others may write to is refused.
std::string CaminhoBibliotecaSafeTrace();

// ---- the send

void EnviaRomaneioSafeTrace(bool Grava, double SequencialRomaneio, double CodigoEmpresa);
void GravaXMLSafeTrace(const S::romaneio& Romaneio, double SequencialRomaneio);
std::string EnviaXMLPedidoSafeTrace(const std::string& Endereco, const std::string& Usuario, const std::string& Senha,
                                    double SequencialPedido, double SequencialRomaneio);
std::string ChamaEnvioXMLSafeTrace(const std::string& Endereco, const std::string& XML, const std::string& Usuario,
                                   const std::string& Senha);
void AtualizaSituacaoSafeTrace(const std::string& Situacao, double SequencialRomaneio);
void GeraNotificacaoSafeTrace(const std::string& Destinatario, const std::string& Retorno, double CodigoEmpresa,
                              double IdAutoTexto, double SequencialRomaneio);

// One progress line: bold in its colour, normal when black; shown at once.
void exibirLogSafeTrace(ui::RichLog& Log, const std::string& Texto, ui::Color Cor);

}  // namespace integrations::safetrace
