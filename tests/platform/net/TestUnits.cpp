#include "tests/platform/net/TestUnits.h"

#include "platform/net/soap/Registry.h"

namespace nettest {
namespace {

using soap::Kind;
constexpr unsigned ON = soap::kOptional | soap::kNillable;
constexpr unsigned O = soap::kOptional;
constexpr unsigned OQ = soap::kOptional | soap::kUnqualified;

constexpr const char* TipoConta_names[] = {"Corrente", "Poupança", "Salario"};

constexpr soap::MemberInfo Item_members[] = {
    {"Name", Kind::String, ON},
    {"Code", Kind::Int, O},
    {"Owner", Kind::Object, ON, &Item_type},
    {"Children", Kind::Array, ON, &ArrayOfItem_type},
    {"Tags", Kind::Array, ON, &ArrayOfstring_type},
    {"When", Kind::DateTime, O},
    {"Amount", Kind::Decimal, O},
    {"Big", Kind::Long, O},
    {"Conta", Kind::Enum, O, &TipoConta_type},
    {"Local", Kind::String, OQ},
    {"Required", Kind::String, 0},
    {"Active", Kind::Boolean, ON},
};

constexpr soap::MemberInfo fieldTO_members[] = {
    {"key", Kind::String, OQ},
    {"value", Kind::String, OQ},
};

constexpr soap::MemberInfo requestTO_members[] = {
    {"context", Kind::String, OQ},
    {"fields", Kind::Array, soap::kOptional | soap::kUnbounded | soap::kNillable | soap::kUnqualified,
     &responseTO_type},
};

constexpr soap::MemberInfo NFeStruct_members[] = {
    {"chave", Kind::String},          {"situacao", Kind::String},        {"serie", Kind::String},
    {"dtautorizacao", Kind::String},  {"dtemissao", Kind::String},       {"dtcancelamento", Kind::String},
    {"docdestinatario", Kind::String}, {"nomedestinatario", Kind::String}, {"cnpj", Kind::String},
    {"nnf", Kind::Int},               {"codnf", Kind::Int},              {"xmldestinatario", Kind::String},
    {"eventos", Kind::Int},           {"email", Kind::String},
};

constexpr soap::ParamInfo Op_params[] = {
    {"name", Kind::String}, {"count", Kind::Int}, {"item", Kind::Object, &Item_type}};
constexpr soap::ParamInfo Echo_params[] = {{"values", Kind::Array, &ArrayOfstring_type}, {"limit", Kind::Int}};
constexpr soap::ParamInfo Send_params[] = {{"body", Kind::Bytes, &StreamBody_type},
                                           {"conta", Kind::Enum, &TipoConta_type},
                                           {"tag", Kind::String},
                                           {"name", Kind::String}};
constexpr soap::ParamInfo execute_params[] = {{"arg0", Kind::Object, &requestTO_type}};
constexpr soap::ParamInfo Consulta_params[] = {
    {"grupo", Kind::String},     {"cnpj", Kind::String}, {"datainicial", Kind::String},
    {"datafinal", Kind::String}, {"limit", Kind::Int},   {"customwhere", Kind::String}};
constexpr soap::ParamInfo GetRecords_params[] = {
    {"ProviderName", Kind::String},
    {"Params", Kind::Variant, nullptr, soap::ParamDir::InOut},
    {"RecsOut", Kind::Int, nullptr, soap::ParamDir::Out}};

constexpr soap::ParamInfo Gravar_params[] = {{"itens", Kind::Array, &NFeStructArray_type},
                                             {"bloco", Kind::Bytes},
                                             {"quando", Kind::DateTime},
                                             {"valor", Kind::Variant}};

constexpr soap::OperationInfo ITest_ops[] = {
    soap::operation("Op", Op_params, Kind::Object, &Item_type),
    soap::operation("Echo", Echo_params, Kind::Array, &ArrayOfstring_type),
    soap::operation("Send", Send_params)};
constexpr soap::OperationInfo ITrans_ops[] = {
    soap::operation("execute", execute_params, Kind::Array, &responseTO_type)};
constexpr soap::OperationInfo IPXN_ops[] = {
    soap::operation("ConsultaNotasDestinadas", Consulta_params, Kind::Array, &NFeStructArray_type),
    soap::operation("AS_GetRecords", GetRecords_params, Kind::Variant),
    soap::operation("Gravar", Gravar_params)};

class ITestProxy final : public ITest, soap::ProxyBase {
public:
  using ProxyBase::ProxyBase;
  std::unique_ptr<Item> Op(const std::string& name, std::int32_t count, Item* item) override {
    soap::Args a{soap::arg(name), soap::arg(count), soap::arg(item)};
    soap::Value r = remote().invoke(0, a);
    return soap::takeObject<Item>(r);
  }
  std::vector<std::string> Echo(const std::vector<std::string>& values, std::int32_t limit) override {
    soap::Args a{soap::arg(values), soap::arg(limit)};
    soap::Value r = remote().invoke(1, a);
    return soap::as<std::vector<std::string>>(r);
  }
  void Send(const soap::Bytes& body, TipoConta conta, const std::string& tag, const std::string& name) override {
    soap::Args a{soap::arg(body), soap::arg(conta), soap::arg(tag), soap::arg(name)};
    remote().invoke(2, a);
  }
};

class ITransProxy final : public ITrans, soap::ProxyBase {
public:
  using ProxyBase::ProxyBase;
  soap::OwnedArray<fieldTO> execute(requestTO* arg0) override {
    soap::Args a{soap::arg(arg0)};
    soap::Value r = remote().invoke(0, a);
    return soap::takeArray<fieldTO>(r);
  }
};

class IPXNProxy final : public IPXN, soap::ProxyBase {
public:
  using ProxyBase::ProxyBase;
  soap::OwnedArray<NFeStruct> ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                      const std::string& datainicial, const std::string& datafinal,
                                                      std::int32_t limit, const std::string& customwhere) override {
    soap::Args a{soap::arg(grupo), soap::arg(cnpj),  soap::arg(datainicial),
                 soap::arg(datafinal), soap::arg(limit), soap::arg(customwhere)};
    soap::Value r = remote().invoke(0, a);
    return soap::takeArray<NFeStruct>(r);
  }
  soap::Variant AS_GetRecords(const std::string& ProviderName, soap::Variant& Params, std::int32_t& RecsOut) override {
    soap::Args a{soap::arg(ProviderName), soap::arg(Params), soap::arg(RecsOut)};
    soap::Value r = remote().invoke(1, a);
    Params = soap::as<soap::Variant>(a[1]);
    RecsOut = soap::as<std::int32_t>(a[2]);
    return soap::as<soap::Variant>(r);
  }
};

constexpr soap::InterfaceInfo ITest_info =
    soap::interfaceType<ITestProxy>("ITest", "{00000000-0000-0000-0000-000000000001}", ITest_ops);
constexpr soap::InterfaceInfo ITrans_info =
    soap::interfaceType<ITransProxy>("ITrans", "{00000000-0000-0000-0000-000000000002}", ITrans_ops);
constexpr soap::InterfaceInfo IPXN_info =
    soap::interfaceType<IPXNProxy>("IPXN", "{00000000-0000-0000-0000-000000000003}", IPXN_ops);

soap::InitCounter testUnitCounter, transUnitCounter, pxnUnitCounter;

}  // namespace

constexpr soap::TypeInfo TipoConta_type = soap::enumType("TipoConta", TipoConta_names);
constexpr soap::TypeInfo Item_type = soap::classType("Item2", Item_members, soap::create<Item>);
constexpr soap::TypeInfo ItemElement_type = soap::classType("Item", Item_members, soap::create<ItemElement>);
constexpr soap::TypeInfo ArrayOfItem_type = soap::arrayType("ArrayOfItem", Kind::Object, &Item_type);
constexpr soap::TypeInfo ArrayOfstring_type = soap::arrayType("ArrayOfstring", Kind::String);
constexpr soap::TypeInfo StreamBody_type = soap::bytesType("StreamBody");
constexpr soap::TypeInfo fieldTO_type = soap::classType("fieldTO", fieldTO_members, soap::create<fieldTO>);
constexpr soap::TypeInfo requestTO_type = soap::classType("requestTO", requestTO_members, soap::create<requestTO>);
constexpr soap::TypeInfo responseTO_type = soap::arrayType("responseTO", Kind::Object, &fieldTO_type);
constexpr soap::TypeInfo NFeStruct_type = soap::classType("NFeStruct", NFeStruct_members, soap::create<NFeStruct>);
constexpr soap::TypeInfo NFeStructArray_type = soap::arrayType("NFeStructArray", Kind::Object, &NFeStruct_type);

const soap::InterfaceInfo& ITest::soapInterface() { return ITest_info; }
const soap::InterfaceInfo& ITrans::soapInterface() { return ITrans_info; }
const soap::InterfaceInfo& IPXN::soapInterface() { return IPXN_info; }

void registerTestUnit() {
  if (!testUnitCounter.enter()) return;
  auto& inv = soap::InvRegistry();
  inv.RegisterInterface(ITest_info, kSvcNs, "utf-8", "", "");
  inv.RegisterDefaultSOAPAction(ITest_info, kSvcNs + "ITest/%operationName%");
  inv.RegisterInvokeOptions(ITest_info, soap::ioDocument);
  inv.RegisterMethodInfo(ITest_info, "Op", "", R"([ReturnName="OpResult"])", 5);
  inv.RegisterParamInfo(ITest_info, "Op", "name", "", "", 4);
  inv.RegisterParamInfo(ITest_info, "Op", "item", "", "[Namespace=\"" + kItemNs + "\"]", 4);
  inv.RegisterParamInfo(ITest_info, "Op", "OpResult", "", "[Namespace=\"" + kItemNs + "\"]", 4);
  inv.RegisterMethodInfo(ITest_info, "Echo", "", R"([ReturnName="EchoResult"])", 5);
  inv.RegisterParamInfo(ITest_info, "Echo", "values", "",
                        "[Namespace=\"" + kArraysNs + "\", ArrayItemName=\"string\"]", 4);
  inv.RegisterParamInfo(ITest_info, "Echo", "EchoResult", "",
                        "[Namespace=\"" + kArraysNs + "\", ArrayItemName=\"string\"]", 4);
  inv.RegisterMethodInfo(ITest_info, "Send", "", "", 5);
  inv.RegisterParamInfo(ITest_info, "Send", "body", "", "[Namespace=\"" + kStreamNs + "\"]", 0);
  inv.RegisterParamInfo(ITest_info, "Send", "conta", "", "[Namespace=\"" + kEnumNs + "\"]", 0);
  inv.RegisterParamInfo(ITest_info, "Send", "tag", "", "", 8);
  inv.RegisterParamInfo(ITest_info, "Send", "name", "", "", 4);
  auto& rem = soap::RemClassRegistry();
  rem.RegisterXSInfo(TipoConta_type, kEnumNs, "TipoConta", "");
  rem.RegisterXSInfo(StreamBody_type, kStreamNs, "StreamBody", "");
  rem.RegisterXSClass(Item_type, kItemNs, "Item2", "Item");
  rem.RegisterExternalPropName(Item_type, "Children", R"([ArrayItemName="Item"])");
  rem.RegisterExternalPropName(Item_type, "Tags", R"([ArrayItemName="string"])");
  rem.RegisterXSClass(ItemElement_type, kItemNs, "Item", "");
  rem.RegisterXSInfo(ArrayOfItem_type, kItemNs, "ArrayOfItem", "");
  rem.RegisterXSInfo(ArrayOfstring_type, kArraysNs, "ArrayOfstring", "");
}

void finalizeTestUnit() { testUnitCounter.leave(); }

void registerTransUnit() {
  if (!transUnitCounter.enter()) return;
  auto& inv = soap::InvRegistry();
  inv.RegisterInterface(ITrans_info, kPayNs, "", "", "");
  inv.RegisterDefaultSOAPAction(ITrans_info, "");
  inv.RegisterInvokeOptions(ITrans_info, soap::ioDocument);
  inv.RegisterMethodInfo(ITrans_info, "execute", "", R"([ReturnName="return"])", 9);
  inv.RegisterParamInfo(ITrans_info, "execute", "arg0", "", "", 8);
  inv.RegisterParamInfo(ITrans_info, "execute", "return", "", R"([ArrayItemName="fields"])", 8);
  auto& rem = soap::RemClassRegistry();
  rem.RegisterXSInfo(responseTO_type, kPayNs, "responseTO", "");
  rem.RegisterXSClass(requestTO_type, kPayNs, "requestTO", "", false, soap::MultiRef::Default);
  rem.RegisterExternalPropName(requestTO_type, "fields", R"([ArrayItemName="fields"])");
  rem.RegisterXSClass(fieldTO_type, kPayNs, "fieldTO", "", false, soap::MultiRef::Default);
}

void registerPxnUnit() {
  if (!pxnUnitCounter.enter()) return;
  auto& inv = soap::InvRegistry();
  inv.RegisterInterface(IPXN_info, "urn:U_PXN-IPXN", "utf-8", "", "");
  inv.RegisterDefaultSOAPAction(IPXN_info, "urn:U_PXN-IPXN#%operationName%");
  auto& rem = soap::RemClassRegistry();
  rem.RegisterXSClass(NFeStruct_type, "urn:U_PXN", "NFeStruct", "");
  rem.RegisterXSInfo(NFeStructArray_type, "urn:U_PXN", "NFeStructArray", "");
}

}  // namespace nettest
