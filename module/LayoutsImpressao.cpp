#include "module/LayoutsImpressao.h"

#include <stdexcept>

#include "shell/RegistroLayouts.h"

namespace module {

namespace {

class LayoutIndisponivel : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void ImprimeLayout(const std::string& nome, ui::Component* Owner, print::TRDprint* Impressora, double SequencialNota) {
    const shell::LayoutImpressao* layout = shell::LayoutRegistrado(nome);
    if (!layout)
        throw LayoutIndisponivel("O layout de impressão " + nome + " não está disponível nesta versão do módulo.");
    // A copy: a layout may register or remove layouts while it runs.
    shell::LayoutImpressao imprime = *layout;
    imprime(Owner, Impressora, SequencialNota);
}

}  // namespace module
