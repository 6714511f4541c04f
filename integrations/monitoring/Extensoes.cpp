/*
 * Keeps the hooks through which outside code plugs into the console: one manager pointer, one
 * vehicle-key function and three name-to-function maps. Registration fills them; lookups return a
 * pointer to the stored function, or nullptr for an unknown name.
 */
#include "integrations/monitoring/Extensoes.h"

#include <map>

namespace integrations::monitoring {

namespace {

GerenciadorDocumentos* instalado = nullptr;
ChaveVeiculo chaveVeiculo;

// One map per function type, so a request and a step may share a name without clashing.
template <class F>
std::map<std::string, F>& registro() {
    static std::map<std::string, F> r;
    return r;
}

template <class F>
const F* procura(const std::string& nome) {
    // Map nodes stay put, so the returned pointer survives later registrations, but not
    // LimpaExtensoes.
    const auto& r = registro<F>();
    const auto it = r.find(nome);
    return it == r.end() ? nullptr : &it->second;
}

}  // namespace

GerenciadorDocumentos* F_eDoc() { return instalado; }
void DefineGerenciador(GerenciadorDocumentos* gerenciador) { instalado = gerenciador; }

void RegistraRequisicao(const std::string& nome, Requisicao r) { registro<Requisicao>()[nome] = std::move(r); }
void RegistraOperacao(const std::string& nome, Operacao o) { registro<Operacao>()[nome] = std::move(o); }
void RegistraPasso(const std::string& nome, Passo p) { registro<Passo>()[nome] = std::move(p); }
const Requisicao* RequisicaoRegistrada(const std::string& nome) { return procura<Requisicao>(nome); }
const Operacao* OperacaoRegistrada(const std::string& nome) { return procura<Operacao>(nome); }
const Passo* PassoRegistrado(const std::string& nome) { return procura<Passo>(nome); }

void DefineChaveVeiculo(ChaveVeiculo c) { chaveVeiculo = std::move(c); }
std::optional<double> ChaveVeiculoAberta(TF_IntegracaoMonitoramentoViagens& f) {
    // Calling an empty std::function would throw, hence the test.
    return chaveVeiculo ? chaveVeiculo(f) : std::nullopt;
}

void LimpaExtensoes() {
    registro<Requisicao>().clear();
    registro<Operacao>().clear();
    registro<Passo>().clear();
    chaveVeiculo = nullptr;
}

}  // namespace integrations::monitoring
