/*
 * Describes the IPXN SOAP interface in constant tables and reaches it through a proxy.
 * CriaClienteIPXN registers the interface and its types, settles the address and binds the client;
 * each proxy method then packs its arguments, invokes an operation by number and converts the
 * answer to its C++ type. Tables, proxy methods and the header's accessors are tied together by
 * position, so an entry moved in one place must move in the others.
 */
#include "invoices/sefaz/WS_MDE.h"

#include "platform/net/soap/Registry.h"
#include "platform/sys/Settings.h"

namespace invoices::sefaz {

namespace {

using soap::Kind;

// NFeStruct's accessors read by index into this list: nnf() is get<std::int32_t>(9), the tenth
// entry. Order and Kind must both stay in step with them.
constexpr soap::MemberInfo NFeStruct_members[] = {
    {"chave", Kind::String},           {"situacao", Kind::String},         {"serie", Kind::String},
    {"dtautorizacao", Kind::String},   {"dtemissao", Kind::String},        {"dtcancelamento", Kind::String},
    {"docdestinatario", Kind::String}, {"nomedestinatario", Kind::String}, {"cnpj", Kind::String},
    {"nnf", Kind::Int},                {"codnf", Kind::Int},               {"xmldestinatario", Kind::String},
    {"eventos", Kind::Int},            {"email", Kind::String},
};

constexpr soap::ParamInfo Consulta_params[] = {
    {"grupo", Kind::String},     {"cnpj", Kind::String}, {"datainicial", Kind::String},
    {"datafinal", Kind::String}, {"limit", Kind::Int},   {"customwhere", Kind::String}};
constexpr soap::ParamInfo XmlArmazenado_params[] = {{"grupo", Kind::String}, {"chave", Kind::String}};

// The position here is the number the proxy passes to invoke: 0 for ConsultaNotasDestinadas, 1 for
// XmlArmazenado.
constexpr soap::OperationInfo IPXN_ops[] = {
    soap::operation("ConsultaNotasDestinadas", Consulta_params, Kind::Array, &NFeStructArray_type),
    soap::operation("XmlArmazenado", XmlArmazenado_params, Kind::Int)};

class IPXNProxy final : public IPXN, soap::ProxyBase {
public:
    using ProxyBase::ProxyBase;
    soap::OwnedArray<NFeStruct> ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                        const std::string& datainicial, const std::string& datafinal,
                                                        std::int32_t limit, const std::string& customwhere) override {
        // The values go without names, so they must follow the order of Consulta_params.
        soap::Args a{soap::arg(grupo),     soap::arg(cnpj),  soap::arg(datainicial),
                     soap::arg(datafinal), soap::arg(limit), soap::arg(customwhere)};
        soap::Value r = remote().invoke(0, a);
        return soap::takeArray<NFeStruct>(r);
    }
    std::int32_t XmlArmazenado(const std::string& grupo, const std::string& chave) override {
        soap::Args a{soap::arg(grupo), soap::arg(chave)};
        soap::Value r = remote().invoke(1, a);
        return soap::as<std::int32_t>(r);
    }
};

constexpr soap::InterfaceInfo IPXN_info =
    soap::interfaceType<IPXNProxy>("IPXN", "{6B1D2C55-93A0-4F7E-9E0B-4C1F0D2A7E31}", IPXN_ops);

soap::InitCounter WS_MDE_init;

}  // namespace

// The header's extern declarations give these two constants external linkage, which constexpr
// alone would not, and let IPXN_ops take the array type's address ahead of its definition.
constexpr soap::TypeInfo NFeStruct_type = soap::classType("NFeStruct", NFeStruct_members, soap::create<NFeStruct>);
constexpr soap::TypeInfo NFeStructArray_type = soap::arrayType("NFeStructArray", Kind::Object, &NFeStruct_type);

const soap::InterfaceInfo& IPXN::soapInterface() { return IPXN_info; }

void WS_MDE_initialization() {
    // CriaClienteIPXN comes through here for every client, so the counter keeps the registrations
    // from being repeated.
    if (!WS_MDE_init.enter()) return;
    auto& inv = soap::InvRegistry();
    inv.RegisterInterface(IPXN_info, "urn:U_PXN-IPXN", "utf-8", "", "");
    inv.RegisterDefaultSOAPAction(IPXN_info, "urn:U_PXN-IPXN#%operationName%");
    auto& rem = soap::RemClassRegistry();
    rem.RegisterXSClass(NFeStruct_type, "urn:U_PXN", "NFeStruct", "");
    rem.RegisterXSInfo(NFeStructArray_type, "urn:U_PXN", "NFeStructArray", "");
}

void WS_MDE_finalization() { WS_MDE_init.leave(); }

std::unique_ptr<IPXN> CriaClienteIPXN(bool UseWSDL, const std::string& Addr, soap::BindOptions opcoes) {
    WS_MDE_initialization();
    std::string endereco = Addr;
    // Only the address built from the setting is trimmed; a given Addr is kept as it is, apart
    // from the folder swap below.
    if (endereco.empty()) {
        std::string base = sys::Settings().get(kEnderecoIPXN, kEnderecoIPXNPadrao);
        while (!base.empty() && base.back() == '/') base.pop_back();
        // The base has lost its trailing slashes, so the path never starts with a double one. With
        // UseWSDL the path built here, /XmlDbWS.dll/wsdl/IPXN, becomes /XmlDbWS.dll/soap/IPXN
        // below, the same as without it.
        endereco = base + (UseWSDL ? "/XmlDbWS.dll/wsdl/IPXN" : "/XmlDbWS.dll/soap/IPXN");
    }
    // This run time reads no WSDL: the service's port "IPXNPort" of "IPXNservice" answers where the
    // server publishes the description, under its "soap" folder instead of "wsdl".
    if (UseWSDL)
        if (const auto w = endereco.find("/wsdl/"); w != std::string::npos) endereco.replace(w, 6, "/soap/");
    return soap::bind<IPXN>(std::move(endereco), std::move(opcoes));
}

}  // namespace invoices::sefaz
