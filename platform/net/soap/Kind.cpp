/*
 * Maps each value kind to a short text for messages, through a switch without state.
 */
#include "platform/net/soap/Kind.h"

namespace soap {

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::String: return "string";
    case Kind::Int: return "int";
    case Kind::Long: return "long";
    case Kind::Double: return "double";
    case Kind::Boolean: return "boolean";
    case Kind::DateTime: return "dateTime";
    case Kind::Decimal: return "decimal";
    case Kind::Variant: return "anyType";
    case Kind::Bytes: return "base64Binary";
    case Kind::Enum: return "enumeration";
    case Kind::Object: return "contract";
    case Kind::Array: return "array";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "?";
}

}  // namespace soap
