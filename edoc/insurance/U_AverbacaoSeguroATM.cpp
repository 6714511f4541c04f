/*
 * Describes the insurer's SOAP interface to the run time and builds proxies for it. Each operation
 * has a parameter table, a row in ATM_ops and a proxy method, tied together by position alone: the
 * method passes its row number to chama, which packs the values in the table's order and invokes
 * the call. CriaServicoAverbacao runs the registration before it binds, so a caller may ask for a
 * proxy at any time. ATM_init is the shared guard that keeps the registration from running twice.
 */
#include "edoc/insurance/U_AverbacaoSeguroATM.h"

#include "platform/net/soap/InitCounter.h"
#include "platform/net/soap/Registry.h"
#include "platform/sys/Settings.h"

namespace edoc::insurance {

namespace {

using soap::Kind;

// Shared by averbaCTe and averbaCTe20, so a change here alters both. The proxy methods must pass
// their values in this order.
constexpr soap::ParamInfo Averba_params[] = {
    {"usuario", Kind::String}, {"senha", Kind::String}, {"codatm", Kind::String}, {"xmlCTe", Kind::String}};
// Shared in the same way by averbaNFe and averbaNFe20.
constexpr soap::ParamInfo AverbaNFe_params[] = {
    {"usuario", Kind::String}, {"senha", Kind::String}, {"codatm", Kind::String}, {"xmlNFe", Kind::String}};
// Holds 49 entries: the three credentials, then the 46 fields of DadosATM. Since all are texts,
// the compiler cannot notice two swapped fields; this table, the struct and the proxy's averbaATM
// must change together.
constexpr soap::ParamInfo AverbaATM_params[] = {
    {"usuario", Kind::String},
    {"senha", Kind::String},
    {"codatm", Kind::String},
    {"Serie", Kind::String},
    {"Numero", Kind::String},
    {"UFOrigem", Kind::String},
    {"UFDestino", Kind::String},
    {"Urbano", Kind::String},
    {"TipoMercadoria", Kind::String},
    {"ValorMercadoria", Kind::String},
    {"Placa", Kind::String},
    {"CodigoLiberacao", Kind::String},
    {"CPFMotorista", Kind::String},
    {"CNPJEmissor", Kind::String},
    {"OCD", Kind::String},
    {"IC", Kind::String},
    {"RI", Kind::String},
    {"TranspProprio", Kind::String},
    {"DataEmissao", Kind::String},
    {"TipoDocto", Kind::String},
    {"TipoTransporte", Kind::String},
    {"TipoMovimento", Kind::String},
    {"TaxaRCFDC", Kind::String},
    {"PercursoComplementar", Kind::String},
    {"PercursoComplementarTransporte", Kind::String},
    {"PercursoComplementarUFOrigem", Kind::String},
    {"PercursoComplementarUFDestino", Kind::String},
    {"RGMotorista", Kind::String},
    {"Ramo", Kind::String},
    {"Filial", Kind::String},
    {"Rastreado", Kind::String},
    {"Escolta", Kind::String},
    {"Observacoes", Kind::String},
    {"ValorContainner", Kind::String},
    {"ValorAcessorios", Kind::String},
    {"MeiosProprios", Kind::String},
    {"DataEmbarque", Kind::String},
    {"ValorFrete", Kind::String},
    {"ValorDespesas", Kind::String},
    {"ValorImpostos", Kind::String},
    {"ValorLucrosEsperados", Kind::String},
    {"ValorAvarias", Kind::String},
    {"CodigoDaMercadoria", Kind::String},
    {"HoraEmbarque", Kind::String},
    {"CEPOrigem", Kind::String},
    {"CEPDestino", Kind::String},
    {"CNPJDDR", Kind::String},
    {"MercadoriaNova", Kind::String},
    {"TipoDeViagem", Kind::String}};
constexpr soap::ParamInfo ListaErros_params[] = {
    {"usuario", Kind::String}, {"senha", Kind::String}, {"codatm", Kind::String}};
constexpr soap::ParamInfo AddBackMail_params[] = {
    {"usuario", Kind::String},    {"senha", Kind::String},      {"codatm", Kind::String},
    {"aplicacao", Kind::String},  {"assunto", Kind::String},    {"remetentes", Kind::String},
    {"destinatarios", Kind::String}, {"corpo", Kind::String},   {"chave", Kind::String},
    {"chaveresp", Kind::String}};

// A row's position is its operation number, from 0 for averbaCTe to 6 for AddBackMail. A row
// inserted in the middle shifts the later ones, and the numbers in the proxy must follow.
constexpr soap::OperationInfo ATM_ops[] = {
    soap::operation("averbaCTe", Averba_params, Kind::String),
    soap::operation("averbaCTe20", Averba_params, Kind::String),
    soap::operation("averbaNFe", AverbaNFe_params, Kind::String),
    soap::operation("averbaNFe20", AverbaNFe_params, Kind::String),
    soap::operation("averbaATM", AverbaATM_params, Kind::String),
    soap::operation("listaErros", ListaErros_params, Kind::String),
    soap::operation("AddBackMail", AddBackMail_params, Kind::String)};

// Implements the interface by turning each method into a numbered call. ProxyBase is inherited
// privately, so users see only the service's operations; its constructors are taken over as they
// are.
class ATMWebSvrPortTypeProxy final : public ATMWebSvrPortType, soap::ProxyBase {
public:
    using ProxyBase::ProxyBase;
    std::string averbaCTe(S usuario, S senha, S codatm, S xmlCTe) override {
        return chama(0, {usuario, senha, codatm, xmlCTe});
    }
    std::string averbaCTe20(S usuario, S senha, S codatm, S xmlCTe) override {
        return chama(1, {usuario, senha, codatm, xmlCTe});
    }
    std::string averbaNFe(S usuario, S senha, S codatm, S xmlNFe) override {
        return chama(2, {usuario, senha, codatm, xmlNFe});
    }
    std::string averbaNFe20(S usuario, S senha, S codatm, S xmlNFe) override {
        return chama(3, {usuario, senha, codatm, xmlNFe});
    }
    // The fields are listed by hand in the order of AverbaATM_params. A field left out would move
    // each later value to the wrong parameter.
    std::string averbaATM(S usuario, S senha, S codatm, const DadosATM& d) override {
        return chama(4, {usuario, senha, codatm, d.Serie, d.Numero, d.UFOrigem, d.UFDestino, d.Urbano,
                         d.TipoMercadoria, d.ValorMercadoria, d.Placa, d.CodigoLiberacao, d.CPFMotorista,
                         d.CNPJEmissor, d.OCD, d.IC, d.RI, d.TranspProprio, d.DataEmissao, d.TipoDocto,
                         d.TipoTransporte, d.TipoMovimento, d.TaxaRCFDC, d.PercursoComplementar,
                         d.PercursoComplementarTransporte, d.PercursoComplementarUFOrigem,
                         d.PercursoComplementarUFDestino, d.RGMotorista, d.Ramo, d.Filial, d.Rastreado, d.Escolta,
                         d.Observacoes, d.ValorContainner, d.ValorAcessorios, d.MeiosProprios, d.DataEmbarque,
                         d.ValorFrete, d.ValorDespesas, d.ValorImpostos, d.ValorLucrosEsperados, d.ValorAvarias,
                         d.CodigoDaMercadoria, d.HoraEmbarque, d.CEPOrigem, d.CEPDestino, d.CNPJDDR,
                         d.MercadoriaNova, d.TipoDeViagem});
    }
    std::string listaErros(S usuario, S senha, S codatm) override { return chama(5, {usuario, senha, codatm}); }
    std::string AddBackMail(S usuario, S senha, S codatm, S aplicacao, S assunto, S remetentes, S destinatarios,
                            S corpo, S chave, S chaveresp) override {
        return chama(6, {usuario, senha, codatm, aplicacao, assunto, remetentes, destinatarios, corpo, chave,
                         chaveresp});
    }

private:
    // The one path from the typed methods to the run time: wraps each text as an argument, keeping
    // the order, invokes by row number and reads the result back as a text. Nothing is caught
    // here, so errors from the call reach the caller.
    std::string chama(std::size_t operacao, std::initializer_list<std::string> valores) {
        soap::Args a;
        for (const std::string& v : valores) a.push_back(soap::arg(v));
        soap::Value r = remote().invoke(operacao, a);
        return soap::as<std::string>(r);
    }
};

// Ties the proxy class, the interface name, its identifier and the operation rows into one
// description, used for both registrations and returned by soapInterface.
constexpr soap::InterfaceInfo ATM_info = soap::interfaceType<ATMWebSvrPortTypeProxy>(
    "ATMWebSvrPortType", "{5C2E8B71-0A44-4F0E-9B6D-7E3A1D2C9F50}", ATM_ops);

soap::InitCounter ATM_init;

// Lets the host setting be written with or without closing slashes: "host//" becomes "host", so
// adding "/index.soap" gives a single slash. A text of slashes alone becomes empty.
std::string semBarraFinal(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

const soap::InterfaceInfo& ATMWebSvrPortType::soapInterface() { return ATM_info; }

void RegistraServicoAverbacao() {
    // Later calls leave before the settings are read, so a namespace changed after the first
    // registration has no effect in the running process.
    if (!ATM_init.enter()) return;
    const std::string ns = sys::Settings().get(kNamespaceAverbacao, kNamespaceAverbacaoPadrao);
    auto& inv = soap::InvRegistry();
    inv.RegisterInterface(ATM_info, ns, "ISO-8859-1", "", "");
    // The placeholder stands for the operation's name: averbaCTe20 gets the namespace followed by
    // "#averbaCTe20".
    inv.RegisterDefaultSOAPAction(ATM_info, ns + "#%operationName%");
}

std::unique_ptr<ATMWebSvrPortType> CriaServicoAverbacao(bool UseWSDL, const std::string& Addr,
                                                        soap::BindOptions opcoes) {
    // Must come before the bind, which needs the interface to be registered; repeated calls cost
    // only the guard's check.
    RegistraServicoAverbacao();
    std::string endereco = Addr;
    // A given Addr is used exactly as passed, without trimming slashes or reading the host
    // setting.
    if (endereco.empty()) {
        // Read for each proxy, so unlike the namespace a changed host applies from the next one
        // created.
        const std::string host = semBarraFinal(sys::Settings().get(kHostAverbacao, kHostAverbacaoPadrao));
        // This run time reads no WSDL: the service "ATMWebSvr", port "ATMWebSvrPort", answers at the
        // endpoint its description names, so both forms bind to it.
        endereco = host + "/index.soap";
        (void)UseWSDL;
    }
    // The proxy owns its client; when the interface cannot be bound nothing is left behind.
    return soap::bind<ATMWebSvrPortType>(std::move(endereco), std::move(opcoes));
}

}  // namespace edoc::insurance
