#pragma once
// The insurer registration of a CT-e's cargo insurance through the insurer's SOAP service: what one
// call needs (read from the CT-e, its insurance row and its insurer), the call, and the reading of the
// reply into the manager's record. RegistraAverbacao installs EnviaAverbacaoSeguroCTe as the
// manager's registration client.
#include <string>

#include "edoc/cte/AverbacaoSeguro.h"
#include "platform/net/soap/RemoteInterface.h"

namespace edoc::insurance {

struct TEnvioAverbacao {
    bool utilizaWebService = false;
    std::string usuario, senha, codAtm;
    std::string xmlCte, xmlCteCancel;
    int retorno = -1;  // 1 the service is used, 0 the insurer does not use it, -1 no insurer found
};

// The CT-e's data for a call: only a CT-e of tipo_cte 0 whose insurance is the carrier's (4) and not
// already cancelled at the insurer ("C"; an empty state counts as pending) is found.
TEnvioAverbacao LeDadosAverbacao(double IdCTe);

// The insurer's reply as a record. Raises std::runtime_error on a text that is not XML or that holds
// none of AVERBADO, TESTE and ERRO under its document element.
TXMLAverbacao LeRetornoAverbacao(const std::string& Retorno);

// Operacao 0 registers, 1 cancels the registration; any other sends nothing. SOAP faults and
// transport errors pass on.
TXMLAverbacao EnviaAverbacaoSeguroCTe(int Operacao, double IdCTe);

// The SOAP options every call uses (time-outs; tests shorten them).
void defineOpcoesAverbacao(soap::BindOptions opcoes);

// Installs the registration client into the manager.
void RegistraAverbacao();

}  // namespace edoc::insurance
