#pragma once

#include "platform/xml/ParseError.h"

#include <string_view>

namespace xml::bind {

// "Interface not supported": a node asked for as a class it is not bound to.
class InterfaceNotSupported : public xml::Error {
public:
  InterfaceNotSupported();
};

// "Node \"%s\" not found": an absent element or attribute read without auto-creation.
class NodeNotFound : public xml::Error {
public:
  explicit NodeNotFound(std::string_view name);
};

// "Element \"%s\" does not contain a single text node".
class NotSingleTextNode : public xml::Error {
public:
  explicit NotSingleTextNode(std::string_view name);
};

// "List index out of bounds (%d)".
class ListIndexError : public xml::Error {
public:
  explicit ListIndexError(int index);
};

}  // namespace xml::bind
