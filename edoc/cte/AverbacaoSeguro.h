#pragma once
// The insurer-registration client of a CT-e's cargo insurance (averbação), as the manager uses it: one
// call per CT-e sends its XML (or its cancellation XML) to the insurer's service and reads the reply.
// The client is installed by the area that talks to the insurer; without one, every CT-e answers that
// the company does not use the service, so nothing is registered or stored.
//
//   edoc::cte::instalaEnvioAverbacao([](int operacao, edoc::TXMLAverbacao& r, double idCTe) { ... });
//   edoc::TXMLAverbacao r;
//   edoc::cte::EnviaAverbacaoSeguroCTe(0, r, 15);   // 0 registration, 1 its cancellation
#include <functional>
#include <string>

namespace edoc {

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TXMLAverbacao {
    std::string XML;  // the whole reply
    std::string NumDoc, SerieDoc, FilialDoc, CNPJEmissor;
    std::string DataAverbacao, HoraAverbacao;  // "dd/mm/yyyy", "hh:mm:ss"
    std::string ProtocoloAverbacao, CodigoErro;
    std::string ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trNaoUtilizaWebService;
};

}  // namespace edoc

namespace edoc::cte {

using EnvioAverbacao = std::function<void(int Operacao, TXMLAverbacao& Retorno, double IdCTe)>;

// The client a later area installs (nullptr removes it).
void instalaEnvioAverbacao(EnvioAverbacao envio);
bool envioAverbacaoInstalado();
// Operacao 0 registers, 1 cancels the registration; Retorno is filled from the insurer's reply.
void EnviaAverbacaoSeguroCTe(int Operacao, TXMLAverbacao& Retorno, double IdCTe);

}  // namespace edoc::cte
