/*
 * Routes adding, changing and deleting a payable title to handlers installed at run time; an
 * operation whose handler is unset throws kTituloPagarIndisponivel instead.
 */
#include "invoices/rules/FormulariosTituloPagar.h"

#include <stdexcept>

namespace invoices {

namespace {
// Built on first use, so installing during another file's static initialisation still finds it
// constructed.
FormulariosTituloPagar& instalados() {
    static FormulariosTituloPagar f;
    return f;
}
}  // namespace

// Replaces the whole set: a handler left empty in `formularios` drops the one installed before.
void InstalaFormulariosTituloPagar(FormulariosTituloPagar formularios) { instalados() = std::move(formularios); }

// True only with all three set, though each operation below checks just its own.
bool FormulariosTituloPagarInstalados() {
    const FormulariosTituloPagar& f = instalados();
    return f.Adiciona && f.Altera && f.Exclui;
}

ResultadoTituloPagar AdicionaTituloPagar(bool fechado, const std::function<void(data::Query&)>& preenche) {
    if (!instalados().Adiciona) throw std::runtime_error(kTituloPagarIndisponivel);
    return instalados().Adiciona(fechado, preenche);
}

ResultadoTituloPagar AlteraTituloPagar(double chave, bool fechado) {
    if (!instalados().Altera) throw std::runtime_error(kTituloPagarIndisponivel);
    return instalados().Altera(chave, fechado);
}

ResultadoTituloPagar ExcluiTituloPagar(double chave, data::Query& lista) {
    if (!instalados().Exclui) throw std::runtime_error(kTituloPagarIndisponivel);
    return instalados().Exclui(chave, lista);
}

}  // namespace invoices
