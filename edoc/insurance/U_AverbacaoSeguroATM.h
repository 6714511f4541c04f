#pragma once
// The insurer's registration service (ATMWebSvr) as an invokable interface: every argument and every
// result a text. Only averbaCTe20 is called; the other operations are declared as the service offers
// them. The namespace and the host are settings ("edoc.averbacao.namespace", "edoc.averbacao.host");
// the envelopes go in ISO-8859-1 with the action namespace + "#" + operation.
//
//   auto ws = edoc::insurance::CriaServicoAverbacao(false, "");
//   std::string reply = ws->averbaCTe20(usuario, senha, codatm, xml);
#include <memory>
#include <string>

#include "platform/net/soap/Bind.h"

namespace edoc::insurance {

inline constexpr const char* kNamespaceAverbacao = "edoc.averbacao.namespace";
inline constexpr const char* kNamespaceAverbacaoPadrao = "urn:ATMWebSvr";
inline constexpr const char* kHostAverbacao = "edoc.averbacao.host";
inline constexpr const char* kHostAverbacaoPadrao = "http://webserver.averba.com.br";

class ATMWebSvrPortType : public soap::IInvokable {
public:
    static const soap::InterfaceInfo& soapInterface();
    using S = const std::string&;
    virtual std::string averbaCTe(S usuario, S senha, S codatm, S xmlCTe) = 0;
    virtual std::string averbaCTe20(S usuario, S senha, S codatm, S xmlCTe) = 0;
    virtual std::string averbaNFe(S usuario, S senha, S codatm, S xmlNFe) = 0;
    virtual std::string averbaNFe20(S usuario, S senha, S codatm, S xmlNFe) = 0;
    // usuario, senha, codatm, then the 46 transport fields in the service's order.
    struct DadosATM {
        std::string Serie, Numero, UFOrigem, UFDestino, Urbano, TipoMercadoria, ValorMercadoria, Placa,
            CodigoLiberacao, CPFMotorista, CNPJEmissor, OCD, IC, RI, TranspProprio, DataEmissao, TipoDocto,
            TipoTransporte, TipoMovimento, TaxaRCFDC, PercursoComplementar, PercursoComplementarTransporte,
            PercursoComplementarUFOrigem, PercursoComplementarUFDestino, RGMotorista, Ramo, Filial, Rastreado,
            Escolta, Observacoes, ValorContainner, ValorAcessorios, MeiosProprios, DataEmbarque, ValorFrete,
            ValorDespesas, ValorImpostos, ValorLucrosEsperados, ValorAvarias, CodigoDaMercadoria, HoraEmbarque,
            CEPOrigem, CEPDestino, CNPJDDR, MercadoriaNova, TipoDeViagem;
    };
    virtual std::string averbaATM(S usuario, S senha, S codatm, const DadosATM& dados) = 0;
    virtual std::string listaErros(S usuario, S senha, S codatm) = 0;
    virtual std::string AddBackMail(S usuario, S senha, S codatm, S aplicacao, S assunto, S remetentes,
                                    S destinatarios, S corpo, S chave, S chaveresp) = 0;
};

// Registers the interface with the SOAP run time (once; later calls do nothing).
void RegistraServicoAverbacao();

// The proxy. An empty Addr takes the service's default on the configured host: the endpoint
// "/index.soap", or with UseWSDL the address the service publishes its description under.
std::unique_ptr<ATMWebSvrPortType> CriaServicoAverbacao(bool UseWSDL, const std::string& Addr,
                                                        soap::BindOptions opcoes = {});

}  // namespace edoc::insurance
