// The two registries of the SOAP run time, filled by each proxy unit's start-up step and read by
// every call. Records are kept in arrival order (records()) with their fields as texts, so a unit's
// registration can be compared with its table.
//
//   auto& inv = soap::InvRegistry();
//   inv.RegisterInterface(WSTransacional_info, ns, "", "", "");
//   inv.RegisterDefaultSOAPAction(WSTransacional_info, "");
//   inv.RegisterInvokeOptions(WSTransacional_info, soap::ioDocument);
//   inv.RegisterMethodInfo(WSTransacional_info, "execute", "", R"([ReturnName="return"])", 9);
//   inv.RegisterParamInfo(WSTransacional_info, "execute", "arg0", "", "", 8);
//   inv.RegisterParamInfo(WSTransacional_info, "execute", "return", "", R"([ArrayItemName="fields"])", 8);
//   auto& rem = soap::RemClassRegistry();
//   rem.RegisterXSInfo(responseTO_type, ns, "responseTO", "");
//   rem.RegisterXSClass(requestTO_type, ns, "requestTO", "", false, soap::MultiRef::Default);
//   rem.RegisterExternalPropName(requestTO_type, "fields", R"([ArrayItemName="fields"])");
//
// An unknown operation, parameter or member, or a malformed information text, throws
// RegistrationError: a table typo fails at load, not at the first call.
#pragma once

#include "platform/net/soap/InfoText.h"
#include "platform/net/soap/TypeInfo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace soap {

enum InvokeOption : unsigned { ioDocument = 1 };
enum class MultiRef { Default };

struct RegistryRecord {
  std::string operation;            // "RegisterInterface", "RegisterXSClass", ...
  std::vector<std::string> fields;  // the record's fields in order, as texts (flags in decimal)
};

// What calls read: one parameter's or the result's wire details.
struct ParamEntry {
  bool registered = false;
  std::string externalName;
  std::string ns;        // Namespace of the parameter's type
  std::string itemName;  // ArrayItemName
  unsigned flags = 0;
};

struct MethodEntry {
  bool registered = false;
  std::string externalName;
  std::string returnName = "return";
  unsigned flags = 0;
  std::vector<ParamEntry> params;  // by parameter index
  ParamEntry result;
};

struct InterfaceEntry {
  const InterfaceInfo* info = nullptr;
  std::string ns;
  std::string wsdlEncoding;
  std::string documentation;
  std::string externalName;
  std::string defaultSoapAction;  // "%operationName%" stands for the operation called
  unsigned options = 0;           // InvokeOption bits
  std::vector<MethodEntry> methods;  // by operation index

  bool document() const { return (options & ioDocument) != 0; }
  // The SOAPAction of an operation (without the quotes the header adds).
  std::string soapAction(std::string_view operation) const;
};

class InvokableRegistry {
public:
  void RegisterInterface(const InterfaceInfo& intf, std::string ns, std::string wsdlEncoding,
                         std::string documentation, std::string externalName);
  void RegisterDefaultSOAPAction(const InterfaceInfo& intf, std::string action);
  void RegisterInvokeOptions(const InterfaceInfo& intf, InvokeOption option);
  void RegisterMethodInfo(const InterfaceInfo& intf, std::string_view operation, std::string externalName,
                          std::string_view info, unsigned flags);
  // paramName is a parameter's name or the operation's result element name (its ReturnName).
  void RegisterParamInfo(const InterfaceInfo& intf, std::string_view operation, std::string_view paramName,
                         std::string externalName, std::string_view info, unsigned flags);

  const InterfaceEntry* find(const InterfaceInfo& intf) const;
  const InterfaceEntry* find(std::string_view interfaceName) const;
  const std::vector<RegistryRecord>& records() const { return records_; }

private:
  InterfaceEntry& entry(const InterfaceInfo& intf, const char* operation);
  std::unordered_map<const InterfaceInfo*, InterfaceEntry> entries_;
  std::vector<RegistryRecord> records_;
};

// One registration of a type under a class name: a contract that several units carry is registered
// by each of them under that unit's class name, with that unit's item names.
struct TypeRegistration {
  std::string className;
  std::vector<std::string> itemNames;  // Class: ArrayItemName per member, "" when none
};

// What calls read about a registered type.
struct TypeEntry {
  const TypeInfo* info = nullptr;
  std::string ns;
  std::string name;     // class or type name as first registered
  std::string xmlName;  // the name on the wire (the registered XML name, or the name)
  // Class: the item name each member's items are written with: the first registration's, or a later
  // one's where the first named none. "" when none.
  std::vector<std::string> itemNames;
  // Every registration of the type, one per class name, in the order they were first made; a later
  // unit's registration never replaces an earlier unit's names.
  std::vector<TypeRegistration> registrations;
  // The registration under that class name, or null.
  const TypeRegistration* registration(std::string_view className) const;
};

class RemotableRegistry {
public:
  void RegisterXSClass(const TypeInfo& type, std::string ns, std::string className, std::string xmlName = "",
                       bool scalar = false, MultiRef multiRef = MultiRef::Default);
  void RegisterXSInfo(const TypeInfo& type, std::string ns, std::string typeName, std::string xmlName = "");
  void RegisterExternalPropName(const TypeInfo& type, std::string_view member, std::string_view externalText);

  const TypeEntry* find(const TypeInfo& type) const;
  // The first type registered under that namespace and XML name (a contract's class comes before
  // its element class).
  const TypeEntry* find(std::string_view ns, std::string_view xmlName) const;
  const std::vector<RegistryRecord>& records() const { return records_; }

private:
  TypeEntry& add(const TypeInfo& type, std::string ns, std::string name, std::string xmlName);
  std::unordered_map<const TypeInfo*, TypeEntry> entries_;
  // Per type, the registration the type's latest RegisterXSClass/RegisterXSInfo named: the one its
  // RegisterExternalPropName records that follow belong to.
  std::unordered_map<const TypeInfo*, std::size_t> current_;
  std::unordered_map<std::string, const TypeEntry*> byQName_;
  std::vector<RegistryRecord> records_;
};

// The process-wide registries (created on first use, so start-up steps may run in any order).
InvokableRegistry& InvRegistry();
RemotableRegistry& RemClassRegistry();

}  // namespace soap
