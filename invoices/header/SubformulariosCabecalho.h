#pragma once
// The dialogs and record forms the invoice header creates with itself (no owner) and frees with
// itself: freight apportionment, purchase order, other tax, divergences, cost line, equipment history,
// tax line, attachments. Each belongs to the area that builds it, which installs its factory by class
// name; until then the header gets an empty form of that class and caption.
#include <functional>
#include <string>

#include "platform/ui/Form.h"

namespace invoices {

using FabricaSubformulario = std::function<ui::Form*()>;
void InstalaFabricaSubformulario(const std::string& classe, FabricaSubformulario fabrica);
ui::Form* CriaSubformulario(const std::string& classe, const std::string& caption);

}  // namespace invoices
