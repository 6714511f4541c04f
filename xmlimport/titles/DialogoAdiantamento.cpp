/*
 * Keeps a single factory for the whole program: installing replaces it, and creating throws while
 * it is empty, otherwise passing the screen on and giving the caller ownership of the dialog.
 */
#include "xmlimport/titles/DialogoAdiantamento.h"

#include <stdexcept>

namespace xmlimport::titles {

namespace {
FabricaDialogoTituloAdiantamento& fabrica() {
    static FabricaDialogoTituloAdiantamento f;
    return f;
}
}  // namespace

void InstalaFabricaDialogoTituloAdiantamento(FabricaDialogoTituloAdiantamento f) { fabrica() = std::move(f); }

std::unique_ptr<DialogoTituloAdiantamento> CriaDialogoTituloAdiantamento(engine::TF_Mapeamento& tela) {
    if (!fabrica()) throw std::runtime_error(kDialogoAdiantamentoIndisponivel);
    return fabrica()(tela);
}

}  // namespace xmlimport::titles
