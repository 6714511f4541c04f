/*
 * Composes the message texts of the binding errors, so that a throw site passes just the name or
 * index concerned.
 */
#include "platform/xml/bind/BindErrors.h"

#include <string>

namespace xml::bind {

InterfaceNotSupported::InterfaceNotSupported() : xml::Error("Interface not supported") {}

// The name is copied into the message, so the view may end before the exception does.
NodeNotFound::NodeNotFound(std::string_view name)
    : xml::Error("Node \"" + std::string(name) + "\" not found") {}

NotSingleTextNode::NotSingleTextNode(std::string_view name)
    : xml::Error("Element \"" + std::string(name) + "\" does not contain a single text node") {}

ListIndexError::ListIndexError(int index)
    : xml::Error("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace xml::bind
