/*
 * Keeps a map from class name to factory: an installed factory builds the form, and installing an
 * empty one removes the entry.
 */
#include "invoices/header/SubformulariosCabecalho.h"

#include <map>

namespace invoices {

namespace {
std::map<std::string, FabricaSubformulario>& fabricas() {
    // Built at first use, so a factory can be installed during static initialization.
    static std::map<std::string, FabricaSubformulario> f;
    return f;
}
}  // namespace

void InstalaFabricaSubformulario(const std::string& classe, FabricaSubformulario fabrica) {
    if (fabrica)
        fabricas()[classe] = std::move(fabrica);
    else
        fabricas().erase(classe);
}

ui::Form* CriaSubformulario(const std::string& classe, const std::string& caption) {
    const auto it = fabricas().find(classe);
    // The factory's form sets its own caption; the argument is not passed on.
    if (it != fabricas().end()) return it->second();
    ui::Form* f = ui::createForm<ui::Form>(nullptr, classe);
    f->SetCaption(caption);
    return f;
}

}  // namespace invoices
