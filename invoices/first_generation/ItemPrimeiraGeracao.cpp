/*
 * Keeps one factory for the item form, shared by the whole program, where a later installation
 * replaces the earlier one.
 */
#include "invoices/first_generation/ItemPrimeiraGeracao.h"

#include <utility>

namespace invoices {

namespace {

FabricaItemPrimeiraGeracao& fabrica() {
    static FabricaItemPrimeiraGeracao f;
    return f;
}

}  // namespace

void InstalaFabricaItemPrimeiraGeracao(FabricaItemPrimeiraGeracao f) { fabrica() = std::move(f); }

std::unique_ptr<FormularioItemPrimeiraGeracao> CriaItemPrimeiraGeracao(TF_Nota_Entrada_Detalhe& cabecalho) {
    // Tested first because calling an empty std::function throws std::bad_function_call.
    return fabrica() ? fabrica()(cabecalho) : nullptr;
}

}  // namespace invoices
