/*
 * Remembers one open invoice header per generation in two static pointers, without owning them. A
 * RegistroCabecalhoNotaAberta object ties an entry to its own lifetime, registering on
 * construction and withdrawing on destruction.
 */
#include "payables/CabecalhoNotaAberta.h"

namespace payables {

namespace {
// Returns a reference to the pointer itself, so one function serves both reading and writing.
CabecalhoNotaAberta*& slot(GeracaoCabecalho g) {
    static CabecalhoNotaAberta* atual = nullptr;
    static CabecalhoNotaAberta* primeira = nullptr;
    return g == GeracaoCabecalho::Atual ? atual : primeira;
}
}  // namespace

void RegistraCabecalhoNotaAberta(GeracaoCabecalho geracao, CabecalhoNotaAberta* cabecalho) {
    slot(geracao) = cabecalho;
}

CabecalhoNotaAberta* CabecalhoAberto(GeracaoCabecalho geracao) { return slot(geracao); }

bool ExisteCabecalhoAberto() {
    return slot(GeracaoCabecalho::Atual) != nullptr || slot(GeracaoCabecalho::PrimeiraGeracao) != nullptr;
}

RegistroCabecalhoNotaAberta::RegistroCabecalhoNotaAberta(GeracaoCabecalho geracao, CabecalhoNotaAberta& cabecalho)
    : geracao_(geracao), cabecalho_(&cabecalho) {
    // Replaces any earlier entry without remembering it: if A registers and then B, B's end leaves
    // the slot null, not back at A.
    RegistraCabecalhoNotaAberta(geracao_, cabecalho_);
}

RegistroCabecalhoNotaAberta::~RegistroCabecalhoNotaAberta() {
    // A later registration of the same generation is not withdrawn by an earlier one going.
    if (CabecalhoAberto(geracao_) == cabecalho_) RegistraCabecalhoNotaAberta(geracao_, nullptr);
}

}  // namespace payables
