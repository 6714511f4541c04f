#pragma once
// A refusal of the inbox's generation of invoices: already written to the result log, so it stops the
// run silently like any abort, while the Multi CTe import still writes its text into the row.
#include <string>

#include "platform/ui/Abort.h"

namespace invoices {

class RecusaGeracao : public ui::EAbort {
public:
    explicit RecusaGeracao(std::string texto) : texto_(std::move(texto)) {}
    const std::string& Texto() const { return texto_; }

private:
    std::string texto_;
};

}  // namespace invoices
