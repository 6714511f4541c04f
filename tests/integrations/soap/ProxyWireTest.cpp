// The proxies on the wire, against loopback SOAP peers, and the written form of every contract.
#include "tests/integrations/soap/ContractFill.h"
#include "tests/integrations/soap/UnitTables.h"
#include "tests/support/LoopbackServer.h"

#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kDc = "http://schemas.datacontract.org/2004/07/";

// Wraps a body in a SOAP 1.1 envelope. The text goes in as it is, so callers supply well-formed
// XML that declares its own namespaces.
std::string envelope(const std::string& body) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + body +
         "</s:Body></s:Envelope>";
}

zvtest::Reply xmlReply(const std::string& body) { return {200, envelope(body), "text/xml; charset=utf-8"}; }

// Writes a contract under the XML name and namespace of its registry entry, which is found through
// the descriptor. The contract's type must be registered, as the entry is used at once.
std::string written(const soap::TRemotable& c) {
  const auto* e = soap::RemClassRegistry().find(c.soapType());
  return soap::writeContract(c, e->xmlName, e->ns, soap::RemClassRegistry());
}

// The result is one unqualified <return> whose items are the elements named "fields".
TEST(SoapProxyWire, FreightPaymentExecutePostsItsFieldsAndReadsTheReply) {
  zvtest::LoopbackServer peer;
  const std::string fp = "http://webservice.pamcard.jee.pamcary.com.br";
  peer.reply("POST", "/ws", xmlReply("<ns2:executeResponse xmlns:ns2=\"" + fp + "\"><return><fields><key>a</key>"
                                     "</fields><fields><key>b</key><value>2</value></fields></return>"
                                     "</ns2:executeResponse>"));
  auto ws = soap::bind<WS_PamCard::WSTransacional>(peer.url() + "/ws");
  WS_PamCard::requestTO req;
  req.context("c");
  auto* f1 = new WS_PamCard::fieldTO;
  f1->key("k1");
  f1->value("v1");
  auto* f2 = new WS_PamCard::fieldTO;
  // An empty key is set, so it must go out as an empty element, while the value never set on this
  // item is left out altogether.
  f2->key("");
  // The request takes over both items through the list and frees them with itself; they must not
  // be deleted here.
  req.fields(soap::Array<WS_PamCard::fieldTO>{f1, f2});
  auto reply = ws->execute(&req);

  ASSERT_EQ(peer.requestCount(), 1u);
  const auto r = peer.requests()[0];
  // An empty action is still sent, as a pair of quotes, rather than leaving the header out.
  EXPECT_EQ(r.header("SOAPAction"), "\"\"");
  // The items repeat directly under arg0 with no element around the list, and just the operation
  // element carries the namespace prefix.
  EXPECT_NE(r.body.find("<ns:execute xmlns:ns=\"" + fp + "\"><arg0><context>c</context><fields><key>k1</key>"
                        "<value>v1</value></fields><fields><key></key></fields></arg0></ns:execute>"),
            std::string::npos)
      << r.body;
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply[0]->key(), "a");
  // The first item of the reply has no value element, so its flag stays unset, which tells a
  // missing value from an empty one.
  EXPECT_FALSE(reply[0]->value_Specified());
  EXPECT_EQ(reply[1]->key(), "b");
  EXPECT_EQ(reply[1]->value(), "2");
}

TEST(SoapProxyWire, PostalCodeLookupIsAnRpcCallWithItsPartsInOrder) {
  zvtest::LoopbackServer peer;
  peer.reply("POST", "/cep",
             xmlReply("<ns1:ConsultaEnderecoResponse xmlns:ns1=\"urn:U_PXN-IPXNCep\"><return/>"
                      "</ns1:ConsultaEnderecoResponse>"));
  auto ws = soap::bind<WS_CEP::IPXNCep>(peer.url() + "/cep");
  // The canned reply holds an empty return, which may be refused as a result. Just soap::Error is
  // tolerated; another exception type still fails the test.
  try {
    ws->ConsultaEndereco("h", "Rua A", "Centro", "Campinas", "SP", 10, "i");
  } catch (const soap::Error&) {
    // The reply is not the point here; the request is.
  }
  ASSERT_EQ(peer.requestCount(), 1u);
  const auto r = peer.requests()[0];
  EXPECT_EQ(r.header("SOAPAction"), "\"urn:U_PXN-IPXNCep#ConsultaEndereco\"");
  // Each search starts where the previous part was found, so a part written too early is not
  // found. The names are sought without a closing bracket because an element may carry attributes.
  std::size_t at = 0;
  for (const char* part : {"<pHashAut", "<endereco", "<bairro", "<nome_munic", "<uf", "<limit", "<pInfo"}) {
    const auto p = r.body.find(part, at);
    ASSERT_NE(p, std::string::npos) << part << " in " << r.body;
    at = p;
  }
}

TEST(SoapProxyWire, StreamImageTravelsAsBase64InTheMessageStreamNamespace) {
  zvtest::LoopbackServer peer;
  peer.reply("POST", "/nfe",
             xmlReply("<EnviarStreamImagemCanhotoResponse xmlns=\"http://tempuri.org/\"><EnviarStreamImagemCanhotoResult>"
                      "<Objeto xmlns=\"" + kDc + "VIZ.WebService\">ok</Objeto></EnviarStreamImagemCanhotoResult>"
                      "</EnviarStreamImagemCanhotoResponse>"));
  auto ws = soap::bind<WSNFe::INFe>(peer.url() + "/nfe");
  auto res = ws->EnviarStreamImagemCanhoto(soap::Bytes{0x00, 0xFF});
  const auto r = peer.requests().at(0);
  EXPECT_EQ(r.header("SOAPAction"), "\"http://tempuri.org/INFe/EnviarStreamImagemCanhoto\"");
  // The bytes 00 FF give the 6-bit groups 0, 15 and 60, which are A, P and 8, with one = as
  // padding. The leading zero byte shows that the length is kept and not taken from a terminator.
  EXPECT_NE(r.body.find("<EnviarStreamImagemCanhoto xmlns=\"http://tempuri.org/\"><imagem "
                        "xmlns=\"http://schemas.microsoft.com/Message\">AP8=</imagem></EnviarStreamImagemCanhoto>"),
            std::string::npos)
      << r.body;
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->Objeto(), "ok");
}

TEST(SoapProxyWire, PagedCTeReplyReadsThreeItemsAndTheTotal) {
  zvtest::LoopbackServer peer;
  const std::string viz = kDc + "VIZ.WebService", cte = kDc + "Dominio.ObjetosDeValor.WebService.CTe";
  // The middle CTe is an empty element on purpose: it has to count as an item, not vanish from the
  // list.
  peer.reply("POST", "/cte",
             xmlReply("<BuscarCTesResponse xmlns=\"http://tempuri.org/\"><BuscarCTesResult xmlns:a=\"" + viz +
                      "\"><a:Objeto><a:Itens xmlns:b=\"" + cte + "\"><b:CTe><b:Chave>1</b:Chave></b:CTe><b:CTe/>"
                      "<b:CTe><b:Numero>3</b:Numero></b:CTe></a:Itens><a:NumeroTotalDeRegistro>3"
                      "</a:NumeroTotalDeRegistro></a:Objeto><a:Status>true</a:Status></BuscarCTesResult>"
                      "</BuscarCTesResponse>"));
  auto ws = soap::bind<WSCTe::ICTe>(peer.url() + "/cte");
  WSCTe::Protocolos2 prot;
  prot.protocoloIntegracaoCarga(7);
  // Taken after prot is built, so that the count covers just what the call and its result create.
  const long before = soaptest::liveObjects();
  {
    // The filter is passed by address and stays the caller's; the result belongs to res, which
    // frees the whole reply tree at the end of the block.
    auto res = ws->BuscarCTes(&prot, WSCTe::TipoDocumentoRetorno::XML, 0, 50);
    ASSERT_NE(res->Objeto(), nullptr);
    EXPECT_EQ(res->Objeto()->Itens().size(), 3u);
    EXPECT_TRUE(res->Objeto()->NumeroTotalDeRegistro_Specified());
    // Index 2 holds the third CTe of the reply only if the empty one before it kept its place.
    EXPECT_EQ(res->Objeto()->Itens()[2]->Numero(), 3);
    EXPECT_TRUE(res->Status());
  }
  EXPECT_EQ(soaptest::liveObjects(), before);
  EXPECT_EQ(peer.requests().at(0).header("SOAPAction"), "\"http://tempuri.org/ICTe/BuscarCTes\"");
}

TEST(SoapProxyWire, CargoLogbookPostsItsActionAndReadsItsResult) {
  zvtest::LoopbackServer peer;
  const std::string viz = kDc + "VIZ.WebService";
  peer.reply("POST", "/cargas",
             xmlReply("<BuscarDiarioBordoResponse xmlns=\"http://tempuri.org/\"><BuscarDiarioBordoResult xmlns:a=\"" +
                      viz + "\"><a:Objeto>JVBERi0=</a:Objeto><a:Status>true</a:Status></BuscarDiarioBordoResult>"
                      "</BuscarDiarioBordoResponse>"));
  auto ws = soap::bind<WSCargas::ICargas>(peer.url() + "/cargas");
  auto res = ws->BuscarDiarioBordo(77);
  const auto r = peer.requests().at(0);
  EXPECT_EQ(r.header("SOAPAction"), "\"http://tempuri.org/ICargas/BuscarDiarioBordo\"");
  // The value is matched with its brackets but without the element name, so a prefix or attributes
  // on the element do not matter.
  EXPECT_NE(r.body.find(">77</"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("protocoloCarga"), std::string::npos) << r.body;
  ASSERT_NE(res, nullptr);
  // The payload is a string member and is compared exactly as it was sent, still in its encoded
  // text.
  EXPECT_EQ(res->Objeto(), "JVBERi0=");
  EXPECT_TRUE(res->Status());
}

TEST(SoapProxyWire, AddingALoadSendsOnlyTheMembersSetAndReadsItsProtocol) {
  zvtest::LoopbackServer peer;
  const std::string viz = kDc + "VIZ.WebService", carga = kDc + "Dominio.ObjetosDeValor.WebService.Carga";
  peer.reply("POST", "/cargas",
             xmlReply("<AdicionarCargaResponse xmlns=\"http://tempuri.org/\"><AdicionarCargaResult xmlns:a=\"" + viz +
                      "\"><a:Objeto xmlns:b=\"" + carga + "\"><b:protocoloIntegracaoCarga>42</b:protocoloIntegracaoCarga>"
                      "</a:Objeto><a:Status>true</a:Status></AdicionarCargaResult></AdicionarCargaResponse>"));
  auto ws = soap::bind<WSCargas::ICargas>(peer.url() + "/cargas");
  WSCargas::CargaIntegracao2 load;
  load.NumeroCarga("C-1");
  // The cast comes before the shift because an int is too narrow to be shifted by 40. The result,
  // 1099511627776, also exceeds 32 bits, so the body check below would reveal a cut value.
  load.ProtocoloCotacao(std::int64_t{1} << 40);
  const long before = soaptest::liveObjects();
  {
    auto res = ws->AdicionarCarga(&load);
    ASSERT_NE(res->Objeto(), nullptr);
    EXPECT_EQ(res->Objeto()->protocoloIntegracaoCarga(), 42);
  }
  EXPECT_EQ(soaptest::liveObjects(), before);
  const auto r = peer.requests().at(0);
  EXPECT_EQ(r.header("SOAPAction"), "\"http://tempuri.org/ICargas/AdicionarCarga\"");
  EXPECT_NE(r.body.find("cargaIntegracao"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find(">C-1</"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find(">1099511627776</"), std::string::npos) << r.body;
  // CFOP was not set on the load, so its name must not turn up anywhere in the request, not even
  // as an empty element.
  EXPECT_EQ(r.body.find("CFOP"), std::string::npos) << r.body;
}

TEST(SoapProxyWire, ContractsWriteWhatIsSetAndTheirRequiredMembers) {
  // Nothing is set on this contract: its members carry no optional flag, so they must be written
  // all the same, in their declared order.
  WS_CEP::CepStruct cep;
  const std::string c = written(cep);
  std::size_t at = 0;
  for (const char* m : {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}) {
    const auto p = c.find(std::string("<") + m, at);
    ASSERT_NE(p, std::string::npos) << m << " in " << c;
    // Moves one past the match so that the next search cannot find the same tag again.
    at = p + 1;
  }
  // Tells an absent object from an empty one: a Localidade2 with no members set still produces its
  // Cidade element, whereas the untouched contract leaves it out.
  WSNFe::Endereco2 unset, empty;
  empty.Cidade(new WSNFe::Localidade2);
  EXPECT_EQ(written(unset).find("Cidade"), std::string::npos) << written(unset);
  EXPECT_NE(written(empty).find("Cidade"), std::string::npos) << written(empty);
  WSCTe::ModalAereo2 aereo;
  aereo.NumeroMinuta(5000000000);
  EXPECT_NE(written(aereo).find(">5000000000<"), std::string::npos) << written(aereo);
}

TEST(SoapProxyWire, EveryContractRoundTripsAndWritesOnlyWhatIsSet) {
  int n = 0;
  for (const auto& u : soaptest::kUnits) {
    for (const freight::TypeRecord& r : u.records()) {
      if (std::string(r.operation) != "RegisterXSClass") continue;
      std::unique_ptr<soap::TRemotable> blank(r.type->create());
      // Unset optional members stay out; a date-time, decimal or contract without a value goes as nil.
      const std::string none = written(*blank);
      for (const auto& m : r.type->members)
        if (m.flags & soap::kOptional) {
          // The closing bracket in the pattern limits the match to a plain element. A nil one
          // carries an attribute after its name, and a longer member name goes on with other
          // letters, so neither is caught.
          EXPECT_EQ(none.find(std::string("<") + m.name + ">"), std::string::npos) << r.type->name << "." << m.name;
        }
      // The sample values are chosen to be easy to lose: false, an empty string in a list, and
      // text with a non-ASCII letter and the characters XML must escape.
      std::unique_ptr<soap::TRemotable> full(soaptest::filled(*r.type, 2));
      const std::string first = written(*full);
      const auto* e = soap::RemClassRegistry().find(*r.type);
      std::unique_ptr<soap::TRemotable> back(soap::readContract(first, *r.type, soap::RemClassRegistry()));
      ASSERT_NE(back, nullptr) << e->name;
      // Comparing the two written texts covers values, order and presence at once: a member
      // dropped or altered in reading would change the second text.
      EXPECT_EQ(written(*back), first) << u.unit << " " << r.type->name;
      ++n;
    }
  }
  // Guards against a pass with few or no contracts visited.
  EXPECT_GT(n, 400);
}

}  // namespace

namespace {

// A list member filled item by item is present: its items go out like a list handed over whole.
TEST(SoapProxyWire, AnOptionalListFilledByPushBackCarriesItsItems) {
  zvtest::LoopbackServer peer;
  const std::string fp = "http://webservice.pamcard.jee.pamcary.com.br";
  peer.reply("POST", "/ws", xmlReply("<ns2:executeResponse xmlns:ns2=\"" + fp + "\"><return/></ns2:executeResponse>"));
  auto ws = soap::bind<WS_PamCard::WSTransacional>(peer.url() + "/ws");
  WS_PamCard::requestTO req;
  for (const char* k : {"um", "dois", "tres"}) {
    auto* f = new WS_PamCard::fieldTO;
    f->key(k);
    // The item goes into the list held by the request, without the setter being called, so
    // presence cannot rest on the setter alone. The request owns the item from here on.
    req.fields().push_back(f);
  }
  ws->execute(&req);
  ASSERT_EQ(peer.requestCount(), 1u);
  // The pattern runs from the opening to the closing arg0, so it also proves that the unset
  // context is left out and that the items keep their order.
  EXPECT_NE(peer.requests()[0].body.find("<arg0><fields><key>um</key></fields><fields><key>dois</key></fields>"
                                         "<fields><key>tres</key></fields></arg0>"),
            std::string::npos)
      << peer.requests()[0].body;
}

TEST(SoapProxyWire, ABookingWithItsDatesUnsetSendsThemAsNil) {
  zvtest::LoopbackServer peer;
  const std::string viz = kDc + "VIZ.WebService";
  peer.reply("POST", "/cargas",
             xmlReply("<RecebimentoBookingResponse xmlns=\"http://tempuri.org/\"><RecebimentoBookingResult xmlns:a=\"" +
                      viz + "\"><a:Status>true</a:Status></RecebimentoBookingResult></RecebimentoBookingResponse>"));
  auto ws = soap::bind<WSCargas::ICargas>(peer.url() + "/cargas");
  WSCargas::Booking2 booking;
  auto* portage = new WSCargas::BookingPortage2;
  // The freight is attached with nothing set on it; booking owns portage, which owns the freight,
  // so the stack object frees the chain.
  portage->Freight(new WSCargas::BookingPortageFreight2);
  booking.Portage(portage);
  try {
    ws->RecebimentoBooking(&booking);
  } catch (const std::exception& e) {
    // Reported without ending the test, so the request that reached the peer is still examined.
    ADD_FAILURE() << e.what();
  }
  ASSERT_EQ(peer.requestCount(), 1u);
  const std::string body = peer.requests()[0].body;
  // Every date-time member of the freight, required as it is, goes out as nil.
  const WSCargas::BookingPortageFreight2 freight;
  int datas = 0;
  for (const auto& m : freight.soapType().members) {
    if (m.kind != soap::Kind::DateTime) continue;
    ++datas;
    // The trailing space finds the name inside an opening tag with attributes, which is the form a
    // nil element takes.
    const auto at = body.find(std::string(m.name) + " ");
    ASSERT_NE(at, std::string::npos) << m.name << " in " << body;
    // Cuts from the member's name to the next closing bracket, so the nil mark must be in this
    // very tag and not in a later one. The attribute's prefix is left open.
    EXPECT_NE(body.substr(at, body.find('>', at) - at).find("nil=\"true\""), std::string::npos) << m.name << " in " << body;
  }
  EXPECT_GT(datas, 1);
}

TEST(SoapProxyWire, AStringPayloadIsOptionalAndNillableAnIntOrBooleanOneOnlyOptional) {
  // The descriptor belongs to the type and not to the instance, so the pointer outlives the
  // temporary contract.
  const soap::MemberInfo* texto = soap::findMember(WSNFe::RetornoOfstring2().soapType(), "Objeto");
  const soap::MemberInfo* logico = soap::findMember(WSNFe::RetornoOfboolean2().soapType(), "Objeto");
  ASSERT_NE(texto, nullptr);
  ASSERT_NE(logico, nullptr);
  // Compared as whole values instead of testing single bits, so an additional flag fails here too.
  EXPECT_EQ(texto->flags, soap::kOptional | soap::kNillable);
  EXPECT_EQ(logico->flags, soap::kOptional);
}

// The order-of-service contract of the cargo namespace is carried by the cargo and the NF-e units
// under class names of their own; each unit's name stays, the first one names the entry.
TEST(SoapProxyWire, AContractOfSeveralUnitsKeepsEachUnitsClassName) {
  // The lookup starts from the NF-e unit's descriptor and must still reach the entry it shares
  // with the cargo unit.
  const soap::TypeEntry* e = soap::RemClassRegistry().find(WSNFe::Pedido2().soapType());
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->registration("Pedido7"), nullptr);
  EXPECT_NE(e->registration("Pedido2"), nullptr);
  // This depends on the order in which the units are initialised: the entry's name comes from the
  // first registration, and later ones are added beside it.
  EXPECT_EQ(e->name, "Pedido7");  // WSCargas registers first
}

}  // namespace
