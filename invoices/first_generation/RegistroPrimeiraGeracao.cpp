/*
 * Connects the first-generation header to the list by installing its factory.
 */
#include "invoices/first_generation/RegistroPrimeiraGeracao.h"

#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"

namespace invoices {

// Must run before the list's FormCreate, which builds its header once and keeps it.
void RegistraPrimeiraGeracao() { InstalaFabricaCabecalhoDetalhe(CriaCabecalhoNotaEntradaDetalhe); }

}  // namespace invoices
