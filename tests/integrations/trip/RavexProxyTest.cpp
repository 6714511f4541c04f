// The trip-monitoring proxy on the wire against the loopback responder, and its registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "integrations/RegistroArea.h"
#include "integrations/soap/generated/WSIntegracaoRavex.h"
#include "integrations/soap/generated/WSIntegracaoRavexHttpGet.h"
#include "integrations/trip/U_IntegracaoMonitoramento.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/XSValues.h"
#include "tests/integrations/trip/RespondedorSoap.h"

namespace integrations::trip::teste {
namespace {

namespace R = WSIntegracaoRavex;

std::size_t posicao(const std::string& corpo, const std::string& parte) {
    const auto p = corpo.find(parte);
    EXPECT_NE(p, std::string::npos) << parte << " in " << corpo;
    return p;
}

TEST(RavexProxy, ImportarViagemPostsItsActionAndTheAccountBeforeTheTripInOrder) {
    RespondedorSoap peer;
    peer.resultado("ImportarViagem", "<Id>57</Id><Mensagem>ok</Mensagem>");
    auto ws = CriaClienteSiviraFull(false, peer.url());
    R::Viagem v;
    v.Identificador("10");
    v.Placa("ABC1D23");
    auto r = ws->ImportarViagem("login", "s3nha", &v);

    ASSERT_EQ(peer.peer().requestCount(), 1u);
    const auto req = peer.peer().requests()[0];
    EXPECT_EQ(req.header("SOAPAction"), "\"" + NamespaceRavex() + "/ImportarViagem\"");
    const std::string& b = req.body;
    const auto op = posicao(b, "<ImportarViagem xmlns=\"" + NamespaceRavex() + "\">");
    const auto login = posicao(b, "<Login>login</Login>");
    const auto senha = posicao(b, "<Senha>s3nha</Senha>");
    const auto viagem = posicao(b, "<Viagem><Identificador>10</Identificador>");
    EXPECT_LT(op, login);
    EXPECT_LT(login, senha);
    EXPECT_LT(senha, viagem);
    // never-set texts are absent; integers and booleans are always written, in element order
    EXPECT_EQ(b.find("<CNPJUnidade"), std::string::npos) << b;
    EXPECT_EQ(b.find("<Entregas"), std::string::npos) << b;
    const auto idCliente = posicao(b, "<IdCliente>0</IdCliente>");
    const auto placa = posicao(b, "<Placa>ABC1D23</Placa>");
    const auto especial = posicao(b, "<PossuiOrdemEspecial>false</PossuiOrdemEspecial>");
    EXPECT_LT(idCliente, placa);
    EXPECT_LT(placa, especial);

    ASSERT_TRUE(r);
    EXPECT_EQ(r->Id(), 57);
    EXPECT_EQ(r->Mensagem(), "ok");
    EXPECT_TRUE(r->Mensagem_Specified());
    EXPECT_FALSE(r->Identificador_Specified());
}

TEST(RavexProxy, AReplyWithoutMessageLeavesItsFlagDown) {
    RespondedorSoap peer;
    peer.resultado("CancelarViagem", "<Id>0</Id>");
    auto ws = CriaClienteSiviraFull(false, peer.url());
    auto r = ws->CancelarViagem("u", "p", 57, "10", "", "motivo");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Id(), 0);
    EXPECT_EQ(r->Mensagem(), "");
    EXPECT_FALSE(r->Mensagem_Specified());
    const auto b = peer.peer().requests()[0].body;
    EXPECT_LT(posicao(b, "<IdViagem>57</IdViagem>"), posicao(b, "<Anomalia>motivo</Anomalia>"));
}

TEST(RavexProxy, AFaultRaisesWithItsString) {
    RespondedorSoap peer;
    peer.falha("ImportarViagem", "Viagem recusada");
    auto ws = CriaClienteSiviraFull(false, peer.url());
    R::Viagem v;
    try {
        ws->ImportarViagem("u", "p", &v);
        FAIL() << "no exception";
    } catch (const soap::Fault& f) {
        EXPECT_EQ(f.text(), "Viagem recusada");
        EXPECT_NE(std::string(f.what()).find("Viagem recusada"), std::string::npos);
    }
}

TEST(RavexProxy, NarrowIntegersKeepTheContractsWidth) {
    R::Item item;
    item.Sequencia(static_cast<std::uint8_t>(256 + 3));
    EXPECT_EQ(item.Sequencia(), 3);
    R::Entrega e;
    e.Sequencia(static_cast<std::int16_t>(-2));
    EXPECT_EQ(e.Sequencia(), -2);
}

// The misspelt element names of the service are its own and stay.
TEST(RavexProxy, TheServicesSpellingsAreKept) {
    RespondedorSoap peer;
    peer.resultado("ImportarRoteiroViagem", "<Id>1</Id>");
    auto ws = CriaClienteSiviraFull(false, peer.url());
    R::RoteiroViagem rv;
    auto* c = new R::CoordenadaRoteiro;
    c->Orderm(4);
    rv.Coordenadas(soap::Array<R::CoordenadaRoteiro>{c});
    ws->ImportarRoteiroViagem("u", "p", &rv);
    const auto b = peer.peer().requests()[0].body;
    posicao(b, "<Coordenadas><CoordenadaRoteiro>");
    posicao(b, "<Orderm>4</Orderm>");
    R::ItemDevolucao d;
    bool achou = false;
    for (const auto& m : d.soapType().members) achou = achou || std::string(m.name) == "CubagemDevolida";
    EXPECT_TRUE(achou);
}

TEST(RavexProxy, ASecondInitializationRegistersNothing) {
    const auto inv = soap::InvRegistry().records().size();
    const auto rem = soap::RemClassRegistry().records().size();
    WSIntegracaoRavex::initialization();
    WSIntegracaoRavexHttpGet::initialization();
    EXPECT_EQ(soap::InvRegistry().records().size(), inv);
    EXPECT_EQ(soap::RemClassRegistry().records().size(), rem);
}

TEST(RavexProxy, RegistersTheInterfacesAndTheXmlNamesWithoutTheSuffix) {
    std::vector<std::string> interfaces, classes;
    for (const auto& r : soap::InvRegistry().records())
        if (r.operation == "RegisterInterface") interfaces.push_back(r.fields[0]);
    for (const auto& r : soap::RemClassRegistry().records())
        if (r.operation == "RegisterXSClass" || r.operation == "RegisterXSInfo")
            classes.push_back(r.fields.at(2) + "=" + r.fields.at(3));
    for (const char* i : {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"})
        EXPECT_NE(std::find(interfaces.begin(), interfaces.end(), i), interfaces.end()) << i;
    for (const char* c : {"Retorno2=Retorno", "Retorno=", "ArrayOfAnomalia2=ArrayOfAnomalia", "StatusVeiculo2=StatusVeiculo",
                          "ReturnDataset2=ReturnDataset"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), c), classes.end()) << c;
}

TEST(RavexProxy, CriaClienteSiviraFullTakesTheDefaultAddressWhenNoneIsGiven) {
    RespondedorSoap peer;
    peer.resultado("Autenticar", "<Id>1</Id>");
    const std::string antes = HostPadraoSiviraFull();
    HostPadraoSiviraFull() = peer.url().substr(std::string("http://").size(),
                                               peer.url().size() - std::string("http://").size() -
                                                   std::string(RespondedorSoap::caminho()).size());
    auto ws = CriaClienteSiviraFull(false, "");
    HostPadraoSiviraFull() = antes;
    EXPECT_EQ(ws->Autenticar("u", "p")->Id(), 1);
}

// With UseWSDL the address names the service's description: the calls go to the page it is served from,
// given or taken by default, whatever the letter case of the query.
TEST(RavexProxy, CriaClienteSiviraFullWithWsdlCallsThePortOfTheDescription) {
    RespondedorSoap peer;
    peer.resultado("Autenticar", "<Id>7</Id>");
    EXPECT_EQ(CriaClienteSiviraFull(true, peer.url() + "?WSDL")->Autenticar("u", "p")->Id(), 7);
    EXPECT_EQ(CriaClienteSiviraFull(true, peer.url() + "?wsdl")->Autenticar("u", "p")->Id(), 7);
    const std::string antes = HostPadraoSiviraFull();
    HostPadraoSiviraFull() = peer.url().substr(std::string("http://").size(),
                                               peer.url().size() - std::string("http://").size() -
                                                   std::string(RespondedorSoap::caminho()).size());
    auto ws = CriaClienteSiviraFull(true, "");
    HostPadraoSiviraFull() = antes;
    EXPECT_EQ(ws->Autenticar("u", "p")->Id(), 7);
    const auto pedidos = peer.peer().requests();
    ASSERT_EQ(pedidos.size(), 3u);
    for (const auto& p : pedidos) EXPECT_EQ(p.query, "") << "a call went to the description";
}

// The freight units' generated files are what the freight tables generated before the trip folder.
TEST(RavexProxy, TheFreightUnitsAreGeneratedUnchangedBesideTheTripUnits) {
    const std::string dir = std::string(ZV_BINARY_DIR) + "/generated/integrations/soap/generated/";
    for (const char* f : {"FreightTypes.h", "WSCargas.cpp", "WS_CEP.h"}) {
        std::ifstream in(dir + f);
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_NE(ss.str().find("from integrations/soap/tables; do not edit."), std::string::npos) << f;
        EXPECT_EQ(ss.str().find("trip::"), std::string::npos) << f;
    }
}

}  // namespace
}  // namespace integrations::trip::teste
