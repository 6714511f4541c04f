#pragma once
// The maker's XML web service (SOAP interface IPXN, RPC/encoded): the documents addressed to the
// company, as the header's key check asks for them.
//
//   WS_MDE_initialization();                          // once at module load; later runs do nothing
//   std::unique_ptr<IPXN> ws = CriaClienteIPXN(false, "");
//   soap::OwnedArray<NFeStruct> notas = ws->ConsultaNotasDestinadas(grupo, cnpj, "01/02/2026", "15/02/2026", 50, filtro);
#include <memory>
#include <string>

#include "platform/net/soap/Bind.h"
#include "platform/net/soap/InitCounter.h"
#include "platform/net/soap/Remotable.h"

namespace invoices::sefaz {

extern const soap::TypeInfo NFeStruct_type;
extern const soap::TypeInfo NFeStructArray_type;

class NFeStruct : public soap::TRemotable {
public:
    NFeStruct() : TRemotable(NFeStruct_type) {}
    const std::string& chave() const { return get<std::string>(0); }
    void chave(std::string v) { set(0, std::move(v)); }
    const std::string& situacao() const { return get<std::string>(1); }
    void situacao(std::string v) { set(1, std::move(v)); }
    const std::string& serie() const { return get<std::string>(2); }
    const std::string& dtautorizacao() const { return get<std::string>(3); }
    const std::string& dtemissao() const { return get<std::string>(4); }
    const std::string& dtcancelamento() const { return get<std::string>(5); }
    const std::string& docdestinatario() const { return get<std::string>(6); }
    const std::string& nomedestinatario() const { return get<std::string>(7); }
    const std::string& cnpj() const { return get<std::string>(8); }
    std::int32_t nnf() const { return get<std::int32_t>(9); }
    std::int32_t codnf() const { return get<std::int32_t>(10); }
    const std::string& xmldestinatario() const { return get<std::string>(11); }
    std::int32_t eventos() const { return get<std::int32_t>(12); }
    const std::string& email() const { return get<std::string>(13); }
};

class IPXN : public soap::IInvokable {
public:
    static const soap::InterfaceInfo& soapInterface();
    virtual soap::OwnedArray<NFeStruct> ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                                const std::string& datainicial,
                                                                const std::string& datafinal, std::int32_t limit,
                                                                const std::string& customwhere) = 0;
    virtual std::int32_t XmlArmazenado(const std::string& grupo, const std::string& chave) = 0;
};

// Registers the interface and its types; runs once however often it is called.
void WS_MDE_initialization();
void WS_MDE_finalization();

// The setting that holds the service's address (scheme, host and port; the path is the unit's own).
inline constexpr const char* kEnderecoIPXN = "ipxn_endereco";
inline constexpr const char* kEnderecoIPXNPadrao = "http://localhost:8080";

// The proxy of IPXN. An empty Addr takes the setting's address with "/XmlDbWS.dll/wsdl/IPXN" (UseWSDL)
// or "/XmlDbWS.dll/soap/IPXN"; with UseWSDL the address is the WSDL location of service "IPXNservice",
// port "IPXNPort" (this run time reaches the port at the same address).
std::unique_ptr<IPXN> CriaClienteIPXN(bool UseWSDL, const std::string& Addr, soap::BindOptions opcoes = {});

}  // namespace invoices::sefaz
