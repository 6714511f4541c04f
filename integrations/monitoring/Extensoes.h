#pragma once
// Where the trip-monitoring console meets what lies outside this folder:
//
// - The document manager, as the console sees it (its form F_eDoc shows, its progress log takes a
//   line). The manager installs itself with DefineGerenciador while its form exists; with none
//   installed the console writes into its own memoRetorno.
// - The requests, operations and load steps of the services whose units register them by name
//   (RegistraRequisicao, RegistraOperacao, RegistraPasso), from their own registration entry. The
//   console's operations call them by the resource name under which they are written in the
//   integration console; a name nobody registered refuses with its own message.
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace integrations::monitoring {

class TF_IntegracaoMonitoramentoViagens;

class GerenciadorDocumentos {
public:
    virtual ~GerenciadorDocumentos() = default;
    // The manager's form exists and is showing.
    virtual bool Visivel() const = 0;
    // A new line of its progress log in that colour (TF_eDoc.exibirLog).
    virtual void exibirLog(const std::string& texto, ui::Color cor) = 0;
};
// The manager's instance; nullptr while none exists.
GerenciadorDocumentos* F_eDoc();
void DefineGerenciador(GerenciadorDocumentos* gerenciador);

// A request of a service: (form, API, resource name) -> True when it went through.
using Requisicao = std::function<bool(TF_IntegracaoMonitoramentoViagens&, double, const std::string&)>;
// An operation of a button: (form, API, layout) -> always "".
using Operacao = std::function<std::string(TF_IntegracaoMonitoramentoViagens&, double, const std::string&)>;
// A step the screen runs while it loads a load's data ("AbreInserirViagemTrafegus", "AbrePedidoRavex").
using Passo = std::function<void(TF_IntegracaoMonitoramentoViagens&)>;

// The name is the routine's own (e.g. "enviarViagemFaturada", "OperacaoEnviaCarga"); registering a
// name again replaces it.
void RegistraRequisicao(const std::string& nome, Requisicao r);
void RegistraOperacao(const std::string& nome, Operacao o);
void RegistraPasso(const std::string& nome, Passo p);
const Requisicao* RequisicaoRegistrada(const std::string& nome);
const Operacao* OperacaoRegistrada(const std::string& nome);
const Passo* PassoRegistrado(const std::string& nome);

// The equipment code of the vehicle query of the load registry (CODIGO_EQUIPAMENTO of Q_Veiculo),
// when that query is open; the cancellations log it as their key ("0" without).
using ChaveVeiculo = std::function<std::optional<double>(TF_IntegracaoMonitoramentoViagens&)>;
void DefineChaveVeiculo(ChaveVeiculo c);
std::optional<double> ChaveVeiculoAberta(TF_IntegracaoMonitoramentoViagens& f);

// Forgets every registration (tests).
void LimpaExtensoes();

}  // namespace integrations::monitoring
