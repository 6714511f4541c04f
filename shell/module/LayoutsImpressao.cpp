/*
 * Keeps a table of print layouts by name; registering a name again replaces the earlier layout,
 * and removing an unknown one does nothing.
 */
#include "shell/module/LayoutsImpressao.h"

#include <map>
#include <stdexcept>

namespace shell::module {

namespace {

std::map<std::string, LayoutImpressao>& layouts() {
    // Built on first use, so static initializers in other units can register layouts whatever
    // their order.
    static std::map<std::string, LayoutImpressao> l;
    return l;
}

class LayoutIndisponivel : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void RegistraLayout(const std::string& nome, LayoutImpressao layout) {
    layouts()[nome] = std::move(layout);
}

void RemoveLayout(const std::string& nome) {
    layouts().erase(nome);
}

void ImprimeLayout(const std::string& nome, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    auto it = layouts().find(nome);
    if (it == layouts().end())
        throw LayoutIndisponivel("O layout de impressão " + nome + " não está disponível nesta versão do módulo.");
    it->second(Owner, Impressora, SequencialNota);
}

}  // namespace shell::module
