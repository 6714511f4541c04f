// Schema descriptors: constant tables that tell the generic writer and reader what a contract,
// an array type, an enumeration and an interface are made of. A proxy unit is these tables plus
// thin typed accessors; the registries (Registry.h) add namespaces and XML names.
//
//   extern const soap::TypeInfo fieldTO_type;
//   inline constexpr soap::MemberInfo fieldTO_members[] = {
//       {"key", soap::Kind::String, soap::kOptional | soap::kUnqualified},
//       {"value", soap::Kind::String, soap::kOptional | soap::kUnqualified}};
//   constexpr soap::TypeInfo fieldTO_type = soap::classType("fieldTO", fieldTO_members, soap::create<fieldTO>);
//   constexpr soap::TypeInfo responseTO_type = soap::arrayType("responseTO", soap::Kind::Object, &fieldTO_type);
//   inline constexpr const char* TipoPagamento_names[] = {"Pago", "A_Pagar", "Outros"};
//   constexpr soap::TypeInfo TipoPagamento_type = soap::enumType("TipoPagamento", TipoPagamento_names);
//
//   inline constexpr soap::ParamInfo execute_params[] = {{"arg0", soap::Kind::Object, &requestTO_type}};
//   inline constexpr soap::OperationInfo WSTransacional_ops[] = {
//       soap::operation("execute", execute_params, soap::Kind::Array, &responseTO_type)};
//   constexpr soap::InterfaceInfo WSTransacional_info = soap::interfaceType<WSTransacionalProxy>(
//       "WSTransacional", "{A6A849BF-5D18-B19D-674A-39B261FB9539}", WSTransacional_ops);
//
// Every descriptor is a literal type, so tables are constant-initialised and may point at one
// another across units (declare the target `extern const soap::TypeInfo X_type;`).
#pragma once

#include "platform/net/soap/Kind.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace soap {

class TRemotable;
class IInvokable;
class RemoteInterface;
struct TypeInfo;

// One member of a contract, in element order.
struct MemberInfo {
  const char* name;                 // member and element name
  Kind kind;
  unsigned flags = 0;               // kOptional, kUnbounded, kNillable, kUnqualified
  const TypeInfo* type = nullptr;   // Enum, Object and Array members: their type; Variant/Bytes may name one
};

enum class TypeForm : std::uint8_t { Class, Array, Enum, Bytes };

struct TypeInfo {
  TypeForm form = TypeForm::Class;
  const char* name = "";                         // the type's name in code ("Pedido7", "ArrayOfPedido")
  std::span<const MemberInfo> members = {};       // Class: members in element order
  TRemotable* (*create)() = nullptr;              // Class: a new, empty object of the class
  Kind itemKind = Kind::String;                   // Array: the kind of each item
  const TypeInfo* itemType = nullptr;             // Array: the item's type (contracts, enumerations)
  std::span<const char* const> values = {};       // Enum: value names by ordinal
};

template <class T>
TRemotable* create() {
  return new T();
}

constexpr TypeInfo classType(const char* name, std::span<const MemberInfo> members, TRemotable* (*create)()) {
  TypeInfo t;
  t.form = TypeForm::Class;
  t.name = name;
  t.members = members;
  t.create = create;
  return t;
}

constexpr TypeInfo arrayType(const char* name, Kind itemKind, const TypeInfo* itemType = nullptr) {
  TypeInfo t;
  t.form = TypeForm::Array;
  t.name = name;
  t.itemKind = itemKind;
  t.itemType = itemType;
  return t;
}

constexpr TypeInfo enumType(const char* name, std::span<const char* const> values) {
  TypeInfo t;
  t.form = TypeForm::Enum;
  t.name = name;
  t.values = values;
  return t;
}

// A named byte-stream type (written as base64Binary), such as a message-stream body.
constexpr TypeInfo bytesType(const char* name) {
  TypeInfo t;
  t.form = TypeForm::Bytes;
  t.name = name;
  return t;
}

enum class ParamDir : std::uint8_t { In, InOut, Out };

// One parameter of an operation, in parameter order.
struct ParamInfo {
  const char* name;
  Kind kind;
  const TypeInfo* type = nullptr;
  ParamDir dir = ParamDir::In;
};

struct OperationInfo {
  const char* name;
  std::span<const ParamInfo> params = {};
  bool hasResult = false;
  Kind resultKind = Kind::String;
  const TypeInfo* resultType = nullptr;
};

constexpr OperationInfo operation(const char* name, std::span<const ParamInfo> params) {
  return OperationInfo{name, params, false, Kind::String, nullptr};
}

constexpr OperationInfo operation(const char* name, std::span<const ParamInfo> params, Kind resultKind,
                                  const TypeInfo* resultType = nullptr) {
  return OperationInfo{name, params, true, resultKind, resultType};
}

// An invokable interface: its operations in method order and how to make its proxy object.
struct InterfaceInfo {
  const char* name;
  const char* guid;
  std::span<const OperationInfo> operations;
  IInvokable* (*makeProxy)(std::shared_ptr<RemoteInterface>) = nullptr;
};

template <class Proxy>
IInvokable* makeProxy(std::shared_ptr<RemoteInterface> remote) {
  return new Proxy(std::move(remote));
}

template <class Proxy>
constexpr InterfaceInfo interfaceType(const char* name, const char* guid, std::span<const OperationInfo> ops) {
  return InterfaceInfo{name, guid, ops, &makeProxy<Proxy>};
}

// The member of that name, or null.
const MemberInfo* findMember(const TypeInfo& type, std::string_view name);
// The operation of that name, or null.
const OperationInfo* findOperation(const InterfaceInfo& intf, std::string_view name);

}  // namespace soap
