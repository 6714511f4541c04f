// What the proxy units register at load: the records of each interface, the closure of types each
// unit reaches, the enumerations' wire names and the element order of the contracts.
#include "tests/integrations/soap/UnitTables.h"

#include "integrations/RegistroArea.h"
#include "integrations/soap/generated/WSIntegracaoSafeTrace.h"
#include "platform/net/soap/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using soaptest::kUnits;

const std::string kDc = "http://schemas.datacontract.org/2004/07/";

// Flattens the invocation records whose first field is the interface into lines of operation and
// fields joined by bars, in registry order. An empty field still leaves its bar, so the default
// action of the payment interface reads "RegisterDefaultSOAPAction|WSTransacional|". Records
// without fields are passed over before fields[0] is read.
std::vector<std::string> interfaceRecords(const std::string& intf) {
  std::vector<std::string> out;
  for (const auto& r : soap::InvRegistry().records()) {
    if (r.fields.empty() || r.fields[0] != intf) continue;
    std::string line = r.operation;
    for (const auto& f : r.fields) line += "|" + f;
    out.push_back(line);
  }
  return out;
}

// Counts the lines that begin with the operation. The bar in the prefix keeps an operation from
// matching a longer one that starts the same way, and rfind from position 0 tests the start of the
// line alone.
long countOf(const std::vector<std::string>& lines, const std::string& op) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(op + "|", 0) == 0; });
}

TEST(SoapProxyRegistration, FreightPaymentRecordsAreTheTenInOrder) {
  std::vector<std::string> got = interfaceRecords("WSTransacional");
  for (const auto& r : soap::RemClassRegistry().records()) {
    const std::string& t = r.fields[0];
    // Short type names may recur in other namespaces, so the namespace is compared as well. An
    // item-name record has the property name in fields[1] instead ("fields" for requestTO), hence
    // its exemption.
    if ((t == "responseTO" || t == "requestTO" || t == "fieldTO") &&
        (r.operation == "RegisterExternalPropName" || r.fields[1] == "http://webservice.pamcard.jee.pamcary.com.br")) {
      std::string line = r.operation;
      for (const auto& f : r.fields) line += "|" + f;
      got.push_back(line);
    }
  }
  const std::string ns = "http://webservice.pamcard.jee.pamcary.com.br";
  // Six invocation records come first and four type records after them, because got is gathered
  // from the two registries in that sequence; a change of order within either one fails the
  // comparison.
  const std::vector<std::string> want = {
      "RegisterInterface|WSTransacional|" + ns + "|||",
      "RegisterDefaultSOAPAction|WSTransacional|",
      "RegisterInvokeOptions|WSTransacional|ioDocument",
      "RegisterMethodInfo|WSTransacional|execute||[ReturnName=\"return\"]|9",
      "RegisterParamInfo|WSTransacional|execute|arg0|||8",
      "RegisterParamInfo|WSTransacional|execute|return||[ArrayItemName=\"fields\"]|8",
      "RegisterXSInfo|responseTO|" + ns + "|responseTO|",
      "RegisterXSClass|requestTO|" + ns + "|requestTO||false|Default",
      "RegisterExternalPropName|requestTO|fields|[ArrayItemName=\"fields\"]",
      "RegisterXSClass|fieldTO|" + ns + "|fieldTO||false|Default",
  };
  EXPECT_EQ(got, want);
}

// Expected counts for one unit. The first number counts contracts rather than class records, which
// can be twice as many; the last two are checked against the invocation registry, the others
// against the unit's own table.
struct Closure {
  const char* unit;
  int contracts, arrays, enums, itemNames, methodRecords, paramRecords;
};

TEST(SoapProxyRegistration, EachUnitRegistersItsStatedClosureOnce) {
  const Closure cases[] = {
      {"WSCargas", 234, 89, 91, 117, 101, 187}, {"WSNFe", 87, 30, 50, 32, 34, 82},  {"WSCTe", 119, 49, 62, 53, 42, 110}, {"WSMDFe", 47, 17, 32, 21, 11, 28},
      {"WS_PamCard", 2, 1, 0, 1, 1, 2}, {"WS_CEP", 1, 1, 0, 0, 0, 0},
  };
  const auto invBefore = soap::InvRegistry().records().size();
  const auto remBefore = soap::RemClassRegistry().records().size();
  for (const auto& u : kUnits) u.initialization();  // a second run registers nothing
  EXPECT_EQ(soap::InvRegistry().records().size(), invBefore);
  EXPECT_EQ(soap::RemClassRegistry().records().size(), remBefore);

  for (const Closure& c : cases) {
    SCOPED_TRACE(c.unit);
    const auto& unit = *std::find_if(std::begin(kUnits), std::end(kUnits),
                                     [&](const soaptest::UnitRef& u) { return std::string(u.unit) == c.unit; });
    int classes = 0, arrays = 0, enums = 0, items = 0;
    for (const freight::TypeRecord& r : unit.records()) {
      const std::string op = r.operation;
      // Once classes and item names are set apart, what remains is an enumeration or an array,
      // told apart by the form in the type descriptor.
      if (op == "RegisterXSClass") ++classes;
      else if (op == "RegisterExternalPropName") ++items;
      else if (r.type->form == soap::TypeForm::Enum) ++enums;
      else ++arrays;
      if (op != "RegisterExternalPropName") {
        // An empty xmlName means the XML name equals the local one. The lookup goes by namespace
        // and XML name, so the fallback has to be applied before find().
        const std::string xml = *r.xmlName ? r.xmlName : r.name;
        EXPECT_NE(soap::RemClassRegistry().find(r.ns, xml), nullptr) << xml;
      }
    }
    const bool elements = std::string(c.unit).rfind("WS_", 0) != 0;  // the fiscal units have element classes
    // The 87 contracts of WSNFe give 174 class records, while the 2 of WS_PamCard give 2. The
    // underscore in the tested prefix is what keeps WSCargas and its like out of the second group.
    EXPECT_EQ(classes, elements ? 2 * c.contracts : c.contracts);
    EXPECT_EQ(arrays, c.arrays);
    EXPECT_EQ(enums, c.enums);
    EXPECT_EQ(items, c.itemNames);
    // Methods and parameters are not in the unit's type table; they are found through the
    // interface name in the invocation registry.
    const auto recs = interfaceRecords(unit.interfaceName);
    EXPECT_EQ(countOf(recs, "RegisterMethodInfo"), c.methodRecords);
    EXPECT_EQ(countOf(recs, "RegisterParamInfo"), c.paramRecords);
  }
}

TEST(SoapProxyRegistration, InterfacesCarryTheirActionsAndStyles) {
  struct Case {
    const char* intf;
    const char* op;
    const char* action;
    bool document;
  } cases[] = {
      {"INFe", "IntegrarNotasFiscaisComAverbacaoeValePedagio",
       "http://tempuri.org/INFe/IntegrarNotasFiscaisComAverbacaoeValePedagio", true},
      {"ICTe", "ConfirmarPagamentoCTe", "http://tempuri.org/ICTe/ConfirmarPagamentoCTe", true},
      {"IMDFe", "EnviarMDFeAquaviario", "http://tempuri.org/IMDFe/EnviarMDFeAquaviario", true},
      {"WSTransacional", "execute", "", true},
      {"IPXNCep", "ConsultaEndereco", "urn:U_PXN-IPXNCep#ConsultaEndereco", false},
  };
  for (const Case& c : cases) {
    const soap::InterfaceEntry* e = soap::InvRegistry().find(c.intf);
    ASSERT_NE(e, nullptr) << c.intf;
    // The payment interface registers an empty default action, so "execute" must give an empty
    // string and not an action made up from the operation name. The RPC interface separates the
    // operation with # where the tempuri.org ones use a slash.
    EXPECT_EQ(e->soapAction(c.op), c.action);
    EXPECT_EQ(e->document(), c.document) << c.intf;
  }
  // The parameter rule's exceptions: streams and enumerations are registered without nillable.
  const auto mdfe = interfaceRecords("IMDFe");
  const std::string enumNs = kDc + "Dominio.Enumeradores";
  // The whole line is compared, so a nillable mark beside the Namespace attribute, or a last field
  // other than 0, would make the search fail.
  EXPECT_NE(std::find(mdfe.begin(), mdfe.end(),
                      "RegisterParamInfo|IMDFe|AtualizarSituacaoMDFeAquaviario|statusMDFe||[Namespace=\"" + enumNs +
                          "\"]|0"),
            mdfe.end());
  const auto nfe = interfaceRecords("INFe");
  EXPECT_NE(std::find(nfe.begin(), nfe.end(),
                      "RegisterParamInfo|INFe|EnviarStreamImagemCanhoto|imagem||[Namespace=\"http://schemas.microsoft.com/"
                      "Message\"]|0"),
            nfe.end());
  EXPECT_NE(std::find(nfe.begin(), nfe.end(),
                      "RegisterMethodInfo|INFe|BuscarCanhoto||[ReturnName=\"BuscarCanhotoResult\"]|5"),
            nfe.end());
}

TEST(SoapProxyRegistration, EnumerationsKeepTheirWireNames) {
  struct Case {
    const char* ns;
    const char* name;
    int ordinal;
    // UTF-8 bytes as they stand on the wire. The literals are split after \xc3\xa7 because a hex
    // escape takes in the hex digits that follow it, and the next letter is an "a".
    const char* text;
  } cases[] = {
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoEmbarcacao", 50, "Lan\xc3\xa7" "amentoDeLinhas"},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoContaBanco", 2, "Poupan\xc3\xa7" "a"},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "ParametroRateioFormula", 0, "todos"},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", "TipoComponenteFrete", 0, "TODOS"},
      {"Dominio.Enumeradores", "UnidadeMedida", 6, "M3_ST"},
      {"Dominio.Enumeradores", "StatusMDFe", 0, "Todos"},
  };
  for (const Case& c : cases) {
    const soap::TypeEntry* e = soap::RemClassRegistry().find(kDc + c.ns, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    // Checked before values is indexed, since a contract may be registered under the same XML name
    // as an enumeration.
    ASSERT_EQ(e->info->form, soap::TypeForm::Enum) << c.name;
    EXPECT_STREQ(e->info->values[c.ordinal], c.text);
  }
  // The C++ enumerator drops the cedilla of the wire name but must keep its position, as the
  // ordinal is the index into the wire names.
  EXPECT_EQ(WSNFe::TipoEmbarcacao::LancamentoDeLinhas, static_cast<WSNFe::TipoEmbarcacao>(50));
  // The CT-e unit carries the enumeration under another local name beside the contract of that XML name.
  const auto* contract = soap::RemClassRegistry().find(kDc + "Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida");
  ASSERT_NE(contract, nullptr);
  EXPECT_EQ(contract->info->form, soap::TypeForm::Class);
  EXPECT_EQ(static_cast<int>(WSCTe::UnidadeMedida2::M3_ST), 6);
}

TEST(SoapProxyRegistration, MembersStandInByteWiseOrderOrAsStated) {
  int checked = 0;
  for (const auto& u : kUnits) {
    for (const freight::TypeRecord& r : u.records()) {
      if (std::string(r.operation) != "RegisterXSClass") continue;
      std::vector<std::string> names;
      for (const auto& m : r.type->members) names.push_back(m.name);
      if (std::string(r.type->name).rfind("Booking", 0) == 0) continue;  // the booking family keeps its own order
      // This contract follows the service's order, which is not sorted, so it is compared name by
      // name and left out of the checked count.
      if (std::string(r.type->name) == "CepStruct") {
        EXPECT_EQ(names, (std::vector<std::string>{"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}));
        continue;
      }
      // std::string compares by byte value, so capitals sort before small letters whatever the
      // alphabet says.
      EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << r.type->name;
      ++checked;
    }
  }
  // Keeps the test from passing on empty tables or on a filter that skips too much.
  EXPECT_GT(checked, 400);
  // Pairs whose order would turn round if case were ignored: "CSTICMS" stands before "Camada"
  // because S is 0x53 and a is 0x61, though "camada" precedes "csticms" in a caseless sort.
  struct Pair {
    const char* ns;
    const char* contract;
    const char* first;
    const char* second;
  } pairs[] = {
      {"Dominio.ObjetosDeValor.Embarcador.Pedido", "Produto", "CSTICMS", "Camada"},
      {"Dominio.ObjetosDeValor.Embarcador.Carga", "TipoContainer", "TEU", "Tara"},
      {"Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", "Remetente", "protocoloIntegracaoCarga"},
  };
  for (const Pair& p : pairs) {
    const auto* e = soap::RemClassRegistry().find(kDc + p.ns, p.contract);
    ASSERT_NE(e, nullptr) << p.contract;
    // Both pointers lead to descriptors of the same type's member list, so the smaller address is
    // the earlier member.
    EXPECT_LT(soap::findMember(*e->info, p.first), soap::findMember(*e->info, p.second)) << p.contract;
  }
  // Envelope names as the service spells them, and the two CT-e contracts told apart by namespace.
  const std::string viz = kDc + "VIZ.WebService";
  for (const char* env : {"RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU", "RetornoOfCTe_S2VakUsz", "RetornoOfCTepIzbOyUQ",
                          "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "PaginacaoOfint"})
    EXPECT_NE(soap::RemClassRegistry().find(viz, env), nullptr) << env;
  EXPECT_NE(soap::RemClassRegistry().find(kDc + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe")->info,
            soap::RemClassRegistry().find(kDc + "Dominio.ObjetosDeValor.WebService.CTe", "CTe")->info);
}

}  // namespace

namespace {

// The shut-down steps every unit's counter back once: a unit initialised afterwards registers again.
// (The traceability unit: no other test of this program initialises it beyond the load.)
TEST(SoapProxyRegistration, TheShutDownFinalizesEveryUnitOnce) {
  integrations::RegistraArea();
  auto total = [] { return soap::InvRegistry().records().size() + soap::RemClassRegistry().records().size(); };
  const std::size_t carregado = total();
  WSIntegracaoSafeTrace::initialization();
  EXPECT_EQ(total(), carregado);  // still initialised: nothing again
  // Undoes the extra initialization above. Without it the unit would still be counted as in use
  // after EncerraArea, and the next initialization would register nothing.
  WSIntegracaoSafeTrace::finalization();
  integrations::EncerraArea();
  integrations::EncerraArea();  // the second shut-down of the process steps nothing back
  WSIntegracaoSafeTrace::initialization();
  const std::size_t denovo = total();
  // The total grows instead of returning to its old value: finalizing does not take records out,
  // and registering again appends to them.
  EXPECT_GT(denovo, carregado);
  WSIntegracaoSafeTrace::initialization();
  EXPECT_EQ(total(), denovo);
  WSIntegracaoSafeTrace::finalization();
  // Two finalizations answer the two initializations made since the shut-down, leaving the unit's
  // counter as the shut-down left it.
  WSIntegracaoSafeTrace::finalization();
  // A later load of the module in the same process finds the registries filled.
  integrations::RegistraArea();
  // Although the unit was finalized again, registering the area must add no records to those
  // already there.
  EXPECT_EQ(total(), denovo);
}

}  // namespace
