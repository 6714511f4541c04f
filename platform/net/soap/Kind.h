// The value kinds of the SOAP run time and the occurrence flags of members, operations and
// parameters. A descriptor table names each member by one kind:
//
//   {"context", soap::Kind::String, soap::kOptional | soap::kUnqualified}
//   {"fields",  soap::Kind::Array,  soap::kOptional | soap::kUnbounded | soap::kNillable | soap::kUnqualified,
//    &responseTO_type}
#pragma once

#include <cstdint>

namespace soap {

enum class Kind : std::uint8_t {
  String,    // std::string                      xsd:string
  Int,       // std::int32_t                     xsd:int
  Long,      // std::int64_t                     xsd:long
  Double,    // double                           xsd:double
  Boolean,   // bool                             xsd:boolean
  DateTime,  // TXSDateTime*, owned              xsd:dateTime
  Decimal,   // TXSDecimal*, owned               xsd:decimal
  Variant,   // soap::Variant                    xsd:anyType, typed on the wire by xsi:type
  Bytes,     // soap::Bytes                      xsd:base64Binary
  Enum,      // std::int32_t ordinal             the enumeration's type, written by value name
  Object,    // TRemotable* (a contract), owned  the contract's type
  Array,     // see Value.h                      the array type
};

// Occurrence flags: a sum of these bits.
inline constexpr unsigned kOptional = 1;     // written only when the presence flag is set
inline constexpr unsigned kUnbounded = 2;    // items written as repeated elements, no wrapper
inline constexpr unsigned kNillable = 4;     // may be sent as xsi:nil
inline constexpr unsigned kUnqualified = 8;  // element written without a namespace

// The name of a kind, for messages.
const char* kindName(Kind kind);

}  // namespace soap
