/*
 * Builds the exception for a peer's fault from its four parts.
 */
#include "platform/net/soap/Fault.h"

namespace soap {

// The base class is initialized first, so the message reads code and text before they are moved.
Fault::Fault(std::string code, std::string text, std::string actor, std::string detail)
    : Error("SOAP fault " + code + ": " + text),
      code_(std::move(code)),
      text_(std::move(text)),
      actor_(std::move(actor)),
      detail_(std::move(detail)) {}

}  // namespace soap
