// The cargo service unit: its interface records, the cargo contracts on the wire, the names that
// resolve by namespace, and ownership of the CT-e trees it sends.
#include "tests/integrations/soap/ContractFill.h"
#include "tests/integrations/soap/UnitTables.h"

#include "platform/net/soap/EnvelopeReader.h"
#include "platform/net/soap/EnvelopeWriter.h"
#include "platform/net/soap/Registry.h"
#include "platform/net/soap/XSValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kDc = "http://schemas.datacontract.org/2004/07/";

std::string written(const soap::TRemotable& c) {
  const auto* e = soap::RemClassRegistry().find(c.soapType());
  return soap::writeContract(c, e->xmlName, e->ns, soap::RemClassRegistry());
}

// Names of the direct children of the outermost element, in document order.
std::vector<std::string> children(const std::string& xml) {
  std::vector<std::string> out;
  int depth = 0;
  for (std::size_t i = 0; (i = xml.find('<', i)) != std::string::npos; ++i) {
    if (xml.compare(i, 2, "<?") == 0) continue;
    const bool closing = xml[i + 1] == '/';
    const std::size_t end = xml.find('>', i);
    const bool empty = xml[end - 1] == '/';
    if (closing) {
      --depth;
      continue;
    }
    if (depth == 1) {
      std::string name = xml.substr(i + 1, xml.find_first_of(" />", i + 1) - i - 1);
      out.push_back(name.substr(name.find(':') + 1));
    }
    if (!empty) ++depth;
  }
  return out;
}

std::vector<std::string> cargoRecords(const std::string& op) {
  std::vector<std::string> out;
  for (const auto& r : soap::InvRegistry().records()) {
    if (r.fields.size() < 2 || r.fields[0] != "ICargas" || r.operation != op) continue;
    std::string line;
    for (std::size_t i = 1; i < r.fields.size(); ++i) line += (i > 1 ? "|" : "") + r.fields[i];
    out.push_back(line);
  }
  return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(SoapCargoUnit, InterfaceRecordsFollowTheRuleAndItsExceptions) {
  const auto methods = cargoRecords("RegisterMethodInfo");
  const auto params = cargoRecords("RegisterParamInfo");
  ASSERT_EQ(methods.size(), 101u);
  ASSERT_EQ(params.size(), 187u);
  EXPECT_EQ(methods.front(), "GerarEncaixeRetira||[ReturnName=\"GerarEncaixeRetiraResult\"]|5");
  EXPECT_EQ(methods.back(), "AtualizarPrevisaoEntrega||[ReturnName=\"AtualizarPrevisaoEntregaResult\"]|5");
  const std::string viz = "[Namespace=\"" + kDc + "VIZ.WebService\"]";
  struct Case {
    const char* record;
    bool present;
  } cases[] = {
      {"BuscarCargasPorTransportadorV2|naoRetornarCargasComplementares|||4", true},
      {"AtualizarFaixaTemperatura|faixaInicial|||4", true},
      {"AtualizarFaixaTemperatura|faixaFinal|||4", true},
      {"CriarFaixaTemperatura|faixaInicial|||4", false},
      {"CriarFaixaTemperatura|codigoIntegracao|||4", true},
      {"AverbarCarga|novoValorMercadoria|||4", false},
      {"InformarSeparacaoMercadoria|protocolo|||4", false},
      {"InformarSeparacaoMercadoria|separacaoMercadoriaConfirmada|||4", false},
      {"AgruparCargas|ProtocoloCargas||[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\", "
       "ArrayItemName=\"int\"]|4",
       true},
      {"BuscarDocumentacao|protocolo||[Namespace=\"http://schemas.datacontract.org/2004/07/"
       "Dominio.ObjetosDeValor.Embarcador.Documentos\"]|4",
       true},
      {"ConfirmarFrete|protocolo||[Namespace=\"http://schemas.datacontract.org/2004/07/"
       "Dominio.ObjetosDeValor.WebService.Carga\"]|4",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(has(params, c.record), c.present) << c.record;
  // The enumeration is registered with its namespace and no flag; every result with the envelopes' namespace.
  EXPECT_TRUE(has(params, "AverbarCarga|forma||[Namespace=\"" + kDc + "Dominio.Enumeradores\"]|0"));
  EXPECT_TRUE(has(params, "InformarSeparacaoMercadoria|InformarSeparacaoMercadoriaResult||" + viz + "|4"));
  EXPECT_TRUE(has(params, "BuscarDiarioBordo|BuscarDiarioBordoResult||" + viz + "|4"));

  const soap::InterfaceEntry* e = soap::InvRegistry().find("ICargas");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->soapAction("BuscarDiarioBordo"), "http://tempuri.org/ICargas/BuscarDiarioBordo");
  EXPECT_TRUE(e->document());
}

TEST(SoapCargoUnit, TypeRecordsPutEachClassBeforeItsItemNamesAndElement) {
  int contracts = 0;
  const soap::TypeInfo* open = nullptr;  // a contract class whose element class is still to come
  for (const freight::TypeRecord& r : WSCargas::typeRecords()) {
    const std::string op = r.operation;
    if (op == "RegisterXSClass" && open == nullptr) {
      open = r.type;
      ++contracts;
      EXPECT_NE(*r.xmlName, '\0') << r.name;  // every contract class bears a number
    } else if (op == "RegisterXSClass") {
      EXPECT_STREQ(r.type->name, open->name) << r.name;
      EXPECT_EQ(r.type->members.data(), open->members.data()) << r.name;
      open = nullptr;
    } else if (op == "RegisterExternalPropName") {
      ASSERT_NE(open, nullptr) << r.name;
      EXPECT_EQ(r.type, open) << r.name;
    } else {
      EXPECT_EQ(open, nullptr) << r.name;
    }
  }
  EXPECT_EQ(contracts, 234);
}

TEST(SoapCargoUnit, NamesResolveByNamespace) {
  auto& reg = soap::RemClassRegistry();
  std::set<const soap::TypeInfo*> pedidos;
  for (const char* ns : {"Dominio.ObjetosDeValor.WebService.Carga", "Dominio.ObjetosDeValor.WebService.Carga.Resumo",
                         "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira",
                         "Dominio.ObjetosDeValor.WebService.Rest.Unilever"}) {
    const auto* p = reg.find(kDc + ns, "Pedido");
    ASSERT_NE(p, nullptr) << ns;
    pedidos.insert(p->info);
    EXPECT_NE(reg.find(kDc + ns, "ArrayOfPedido"), nullptr) << ns;
  }
  EXPECT_EQ(pedidos.size(), 4u);
  EXPECT_EQ(reg.find(kDc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "Carregamento")->info,
            &WSCargas::Carregamento4().soapType());
  EXPECT_EQ(reg.find(kDc + "Dominio.ObjetosDeValor.Embarcador.Carga", "Carregamento")->info,
            &WSCargas::Carregamento3().soapType());
  const auto* items = reg.find(kDc + "Dominio.ObjetosDeValor", "ArrayOfanyType");
  EXPECT_EQ(items, nullptr);  // the plain-value arrays live in the serialization-arrays namespace
  EXPECT_NE(reg.find("http://schemas.microsoft.com/2003/10/Serialization/Arrays", "ArrayOfanyType"), nullptr);

  // Two companies of one XML name: each reads back as its own class.
  WSCargas::Empresa3 pessoas;
  WSCargas::Empresa4 raiz;
  pessoas.CNPJ("12345678000195");
  raiz.CNPJ("12345678000195");
  EXPECT_NE(&pessoas.soapType(), &raiz.soapType());
  for (const soap::TRemotable* c : {static_cast<const soap::TRemotable*>(&pessoas),
                                    static_cast<const soap::TRemotable*>(&raiz)}) {
    const auto* e = reg.find(c->soapType());
    const auto* byName = reg.find(e->ns, "Empresa");
    ASSERT_NE(byName, nullptr);
    std::unique_ptr<soap::TRemotable> back(soap::readContract(written(*c), *byName->info, reg));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(&back->soapType(), &c->soapType()) << e->ns;
    EXPECT_EQ(written(*back), written(*c));
  }
  EXPECT_NE(dynamic_cast<WSCargas::Empresa3*>(
                std::unique_ptr<soap::TRemotable>(soap::readContract(written(pessoas), pessoas.soapType(), reg)).get()),
            nullptr);
}

TEST(SoapCargoUnit, EnumerationsOfTheUnit) {
  const auto* e = soap::RemClassRegistry().find(kDc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoIntegracao");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->info->values.size(), 117u);
  EXPECT_STREQ(e->info->values[116], "Deca");
  EXPECT_EQ(static_cast<int>(WSCargas::TipoIntegracao::Deca), 116);
  EXPECT_EQ(static_cast<int>(WSCargas::UnidadeMedida2::M3_ST), 6);
}

TEST(SoapCargoUnit, LoadRecordWritesOnlyWhatWasSet) {
  WSCargas::CargaIntegracao2 carga;
  EXPECT_EQ(carga.soapType().members.size(), 269u);
  carga.NumeroCarga("C-1");
  EXPECT_EQ(children(written(carga)), (std::vector<std::string>{"NumeroCarga"})) << written(carga);
  carga.CFOP(0);
  carga.AntecipacaoICMS(false);
  carga.Observacao("");
  carga.ProtocoloCotacao(std::int64_t{1} << 40);
  const std::string xml = written(carga);
  EXPECT_EQ(children(xml), (std::vector<std::string>{"AntecipacaoICMS", "CFOP", "NumeroCarga", "Observacao",
                                                     "ProtocoloCotacao"}))
      << xml;
  for (const char* text : {">0<", ">false<", ">1099511627776<"}) EXPECT_NE(xml.find(text), std::string::npos) << text;
}

TEST(SoapCargoUnit, BookingFamilyWritesEveryMemberInItsOwnOrder) {
  WSCargas::Booking2 booking;
  const std::string xml = written(booking);
  EXPECT_EQ(children(xml), (std::vector<std::string>{"ProtocolReferenceIntegration", "ClientReference", "Reference",
                                                     "ModeOfTransport", "TypeOfTransport", "Status", "Portage",
                                                     "Container"}))
      << xml;
  for (const char* m : {"Status", "Portage", "Container"}) {
    const auto at = xml.find(std::string(":") + m + " ");
    const auto at2 = xml.find(std::string("<") + m + " ");
    const auto p = at != std::string::npos ? at : at2;
    ASSERT_NE(p, std::string::npos) << m << " in " << xml;
    EXPECT_NE(xml.substr(p, xml.find('>', p) - p).find("nil=\"true\""), std::string::npos) << m << " in " << xml;
  }
  EXPECT_NE(xml.find(">0<"), std::string::npos) << xml;

  // Its dates, required as they are, go out as nil when unset.
  WSCargas::BookingPortageFreight2 freight;
  const auto names = children(written(freight));
  ASSERT_EQ(names.size(), 18u) << written(freight);
  EXPECT_EQ(names.front(), "BookingDate");
  EXPECT_EQ(names[1], "BookingNumber");
  EXPECT_EQ(names.back(), "DraftDeadline");
}

TEST(SoapCargoUnit, FailedReplyKeepsTheMessageWithoutObject) {
  const std::string viz = kDc + "VIZ.WebService";
  const std::string xml = "<RetornoOfboolean xmlns=\"" + viz +
                          "\"><Mensagem>Carga inexistente</Mensagem><Status>false</Status></RetornoOfboolean>";
  WSCargas::RetornoOfboolean2 probe;
  std::unique_ptr<soap::TRemotable> r(soap::readContract(xml, probe.soapType(), soap::RemClassRegistry()));
  auto* reply = dynamic_cast<WSCargas::RetornoOfboolean2*>(r.get());
  ASSERT_NE(reply, nullptr);
  EXPECT_TRUE(reply->Status_Specified());
  EXPECT_FALSE(reply->Status());
  EXPECT_FALSE(reply->Objeto_Specified());
  EXPECT_FALSE(reply->Objeto());
  EXPECT_EQ(reply->Mensagem(), "Carga inexistente");
}

TEST(SoapCargoUnit, DocumentsOfALoadAreFreedOnce) {
  const long before = soaptest::liveObjects();
  {
    WSCargas::CargaDocumentos2 docs;
    soap::Array<WSCargas::CTe4> ctes;
    for (int i = 0; i < 3; ++i) {
      auto* cte = new WSCargas::CTe4;
      cte->Documentos(soap::Array<WSCargas::DocumentosCTe2>{new WSCargas::DocumentosCTe2, new WSCargas::DocumentosCTe2});
      auto* anterior = new WSCargas::CTeAnterior2;
      anterior->Notas(soap::Array<WSCargas::CTeAnteriorNota2>{new WSCargas::CTeAnteriorNota2,
                                                              new WSCargas::CTeAnteriorNota2});
      anterior->ValorTotal(new soap::TXSDecimal("10.50"));
      cte->DocumentosAnterior(soap::Array<WSCargas::CTeAnterior2>{anterior, nullptr});
      cte->Peso(new soap::TXSDecimal("1"));
      ctes.push_back(cte);
    }
    docs.Conhecimentos(std::move(ctes));
    docs.PesoBruto(new soap::TXSDecimal("3"));
    EXPECT_EQ(docs.Conhecimentos().size(), 3u);
    EXPECT_GT(soaptest::liveObjects(), before + 20);
  }
  EXPECT_EQ(soaptest::liveObjects(), before);
}

}  // namespace
