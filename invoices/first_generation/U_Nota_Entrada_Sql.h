#pragma once
// The design-time SQL texts of the first-generation incoming-invoice list.
#include <string>

namespace invoices::sql_v1 {

// Q_Nota_Entrada: the invoice record the header edits, with its parties, category flags and status texts.
std::string ListaNotaEntrada();
std::string ConfigKorva();
std::string NotaEntradaParametro();
std::string FluxoEntrada();
std::string ParametrosNfe();

}  // namespace invoices::sql_v1
