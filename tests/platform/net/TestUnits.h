// Small proxy units registered by the tests, written the way generated units are: descriptor
// tables, thin typed classes, an interface with its proxy and a start-up step under a counter.
#pragma once

#include "platform/net/soap/Bind.h"
#include "platform/net/soap/InitCounter.h"
#include "platform/net/soap/Remotable.h"
#include "platform/net/soap/XSValues.h"

namespace nettest {

inline const std::string kSvcNs = "http://tempuri.org/";
inline const std::string kItemNs = "http://schemas.datacontract.org/2004/07/Test.Contracts";
inline const std::string kArraysNs = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
inline const std::string kEnumNs = "http://schemas.datacontract.org/2004/07/Test.Enumeradores";
inline const std::string kPayNs = "http://pagamento.test";
inline const std::string kStreamNs = "http://schemas.microsoft.com/Message";

extern const soap::TypeInfo TipoConta_type;
extern const soap::TypeInfo Item_type;
extern const soap::TypeInfo ItemElement_type;
extern const soap::TypeInfo ArrayOfItem_type;
extern const soap::TypeInfo ArrayOfstring_type;
extern const soap::TypeInfo StreamBody_type;
extern const soap::TypeInfo fieldTO_type;
extern const soap::TypeInfo requestTO_type;
extern const soap::TypeInfo responseTO_type;
extern const soap::TypeInfo NFeStruct_type;
extern const soap::TypeInfo NFeStructArray_type;

enum class TipoConta { Corrente, Poupança, Salario };

// A document-style contract with one member of each kind.
class Item : public soap::TRemotable {
public:
  Item() : TRemotable(Item_type) {}
  const std::string& Name() const { return get<std::string>(0); }
  void Name(std::string v) { set(0, std::move(v)); }
  bool Name_Specified() const { return specified(0); }
  std::int32_t Code() const { return get<std::int32_t>(1); }
  void Code(std::int32_t v) { set(1, v); }
  Item* Owner() const { return object<Item>(2); }
  void Owner(Item* v) { setObject(2, v); }
  soap::Items<Item> Children() { return items<Item>(3); }
  void Children(soap::Array<Item> v) { setArray(3, std::move(v)); }
  const std::vector<std::string>& Tags() const { return get<std::vector<std::string>>(4); }
  void Tags(std::vector<std::string> v) { set(4, std::move(v)); }
  soap::TXSDateTime* When() const { return get<soap::TXSDateTime*>(5); }
  void When(soap::TXSDateTime* v) { set(5, v); }
  soap::TXSDecimal* Amount() const { return get<soap::TXSDecimal*>(6); }
  void Amount(soap::TXSDecimal* v) { set(6, v); }
  std::int64_t Big() const { return get<std::int64_t>(7); }
  void Big(std::int64_t v) { set(7, v); }
  TipoConta Conta() const { return static_cast<TipoConta>(get<std::int32_t>(8)); }
  void Conta(TipoConta v) { set(8, static_cast<std::int32_t>(v)); }
  const std::string& Local() const { return get<std::string>(9); }
  void Local(std::string v) { set(9, std::move(v)); }
  const std::string& Required() const { return get<std::string>(10); }
  std::string& Required() { return field<std::string>(10); }
  bool Active() const { return get<bool>(11); }
  void Active(bool v) { set(11, v); }

protected:
  explicit Item(const soap::TypeInfo& type) : TRemotable(type) {}
};

// The element class of Item: same members, same XML name.
class ItemElement : public Item {
public:
  ItemElement() : Item(ItemElement_type) {}
};

class fieldTO : public soap::TRemotable {
public:
  fieldTO() : TRemotable(fieldTO_type) {}
  const std::string& key() const { return get<std::string>(0); }
  void key(std::string v) { set(0, std::move(v)); }
  bool key_Specified() const { return specified(0); }
  const std::string& value() const { return get<std::string>(1); }
  void value(std::string v) { set(1, std::move(v)); }
};

class requestTO : public soap::TRemotable {
public:
  requestTO() : TRemotable(requestTO_type) {}
  const std::string& context() const { return get<std::string>(0); }
  void context(std::string v) { set(0, std::move(v)); }
  soap::Items<fieldTO> fields() { return items<fieldTO>(1); }
  void fields(soap::Array<fieldTO> v) { setArray(1, std::move(v)); }
};

class NFeStruct : public soap::TRemotable {
public:
  NFeStruct() : TRemotable(NFeStruct_type) {}
  const std::string& text(std::size_t i) const { return get<std::string>(i); }
  std::int32_t number(std::size_t i) const { return get<std::int32_t>(i); }
  std::string& chave() { return field<std::string>(0); }
};

// Document style, qualified parameters.
class ITest : public soap::IInvokable {
public:
  static const soap::InterfaceInfo& soapInterface();
  virtual std::unique_ptr<Item> Op(const std::string& name, std::int32_t count, Item* item) = 0;
  virtual std::vector<std::string> Echo(const std::vector<std::string>& values, std::int32_t limit) = 0;
  // A byte stream and an enumeration registered in their types' namespaces, beside an unqualified
  // and a qualified string.
  virtual void Send(const soap::Bytes& body, TipoConta conta, const std::string& tag, const std::string& name) = 0;
};

// Document style, unqualified, unbounded items, empty SOAP action.
class ITrans : public soap::IInvokable {
public:
  static const soap::InterfaceInfo& soapInterface();
  virtual soap::OwnedArray<fieldTO> execute(requestTO* arg0) = 0;
};

// RPC/encoded.
class IPXN : public soap::IInvokable {
public:
  static const soap::InterfaceInfo& soapInterface();
  virtual soap::OwnedArray<NFeStruct> ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj,
                                                              const std::string& datainicial,
                                                              const std::string& datafinal, std::int32_t limit,
                                                              const std::string& customwhere) = 0;
  virtual soap::Variant AS_GetRecords(const std::string& ProviderName, soap::Variant& Params,
                                      std::int32_t& RecsOut) = 0;
};

// Start-up steps; each registers once however often it runs.
void registerTestUnit();
void registerTransUnit();
void registerPxnUnit();
void finalizeTestUnit();

}  // namespace nettest
