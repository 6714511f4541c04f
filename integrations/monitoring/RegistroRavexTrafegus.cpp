/*
 * Connects the console's own methods to the name registry, so that callers reach them by text
 * instead of by a direct call. Requests go through one helper, while operations, load steps and
 * the vehicle key get their own lambdas. No form is needed at registration: each stored function
 * receives the console as an argument when it runs, so one entry serves whichever instance is
 * passed.
 */
#include "integrations/monitoring/RegistroRavexTrafegus.h"

#include <optional>

#include "integrations/monitoring/Extensoes.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"

namespace integrations::monitoring {

namespace {
using Console = TF_IntegracaoMonitoramentoViagens;
using Metodo = bool (Console::*)(double, const std::string&);

// Wraps a method pointer in a Requisicao. The lambda copies the pointer, as it outlives this call,
// and passes the recurso it receives on to the method, so a method can see which name it was
// called for if the caller hands that name over. Only methods matching Metodo's signature compile
// here.
void registra(const char* nome, Metodo m) {
    RegistraRequisicao(nome, [m](Console& f, double api, const std::string& recurso) { return (f.*m)(api, recurso); });
}
}  // namespace

// Running this again is harmless to the maps, since a repeated name replaces its entry. The
// strings are the lookup keys, matched exactly and with case: "enviarPedido" is found,
// "EnviarPedido" is not. Renaming a method therefore leaves callers working as long as its string
// stays.
void RegistraRavexTrafegus() {
    // Ravex
    registra("enviarPontoReferencia", &Console::enviarPontoReferencia);
    registra("enviarGrupoReferencia", &Console::enviarGrupoReferencia);
    registra("enviarProdutos", &Console::enviarProdutos);
    registra("enviarPedido", &Console::enviarPedido);
    registra("enviarItensPedido", &Console::enviarItensPedido);
    registra("enviarTipoVeiculo", &Console::enviarTipoVeiculo);
    registra("enviarVeiculoRavex", &Console::enviarVeiculoRavex);
    registra("localizarTransportadora", &Console::localizarTransportadora);
    registra("localizarViagemFaturadaIdentificador", &Console::localizarViagemFaturadaIdentificador);
    registra("enviarViagemFaturada", &Console::enviarViagemFaturada);
    registra("localizarEntrega", &Console::localizarEntrega);
    registra("enviarEntrega", &Console::enviarEntrega);
    registra("enviarNotasFiscais", &Console::enviarNotasFiscais);
    registra("enviarItensNotasFiscais", &Console::enviarItensNotasFiscais);
    registra("alterarPontoReferencia", &Console::alterarPontoReferencia);
    registra("alterarVeiculoRavex", &Console::alterarVeiculoRavex);
    registra("ObterEstado", &Console::ObterEstado);
    registra("ObterCidade", &Console::ObterCidade);
    registra("cancelarViagemFaturada", &Console::cancelarViagemFaturada);
    // Trafegus
    registra("BuscarVeiculoTrafegus", &Console::BuscarVeiculoTrafegus);
    registra("BuscarMotorista", &Console::BuscarMotorista);
    registra("BuscarAjudante", &Console::BuscarAjudante);
    registra("BuscarTransportador", &Console::BuscarTransportador);
    registra("EnviarTransportador", &Console::EnviarTransportador);
    registra("EnviarVeiculoTrafegus", &Console::EnviarVeiculoTrafegus);
    registra("EnviarMotorista", &Console::EnviarMotorista);
    registra("EnviarAjudante", &Console::EnviarAjudante);
    registra("InserirViagem", &Console::InserirViagem);
    registra("AtualizarViagem", &Console::AtualizarViagem);
    registra("AtualizarMotorista", &Console::AtualizarMotorista);
    registra("AtualizarVeiculo", &Console::AtualizarVeiculo);
    registra("AtualizarAjudante", &Console::AtualizarAjudante);
    registra("CancelarViagem", &Console::CancelarViagem);
    // Route planner
    registra("ReverterLiberacaoViagem", &Console::ReverterLiberacaoViagem);

    // Operations return text, so they don't fit registra, which takes bool methods. Here the key
    // also differs from the method name: OperacaoEnviaCarga runs RegistroEnviaCarga.
    RegistraOperacao("OperacaoEnviaCarga", [](Console& f, double api, const std::string& layout) {
        return f.RegistroEnviaCarga(api, layout);
    });
    RegistraOperacao("OperacaoEnviaPedido", [](Console& f, double api, const std::string& layout) {
        return f.RegistroEnviaPedido(api, layout);
    });
    RegistraPasso("AbreInserirViagemTrafegus", [](Console& f) { f.AbreInserirViagemTrafegus(); });
    RegistraPasso("AbrePedidoRavex", [](Console& f) { f.AbrePedidoRavex(); });
    DefineChaveVeiculo([](Console& f) -> std::optional<double> {
        // The order matters: the query must be open before it is asked for rows, and must have a
        // row before the field is read. Otherwise the result is nullopt, which keeps "no vehicle"
        // distinct from a code of 0.
        if (!f.Q_Veiculo.Active() || f.Q_Veiculo.IsEmpty()) return std::nullopt;
        return f.Q_Veiculo.FieldByName("CODIGO_EQUIPAMENTO").AsFloat();
    });
}

}  // namespace integrations::monitoring
