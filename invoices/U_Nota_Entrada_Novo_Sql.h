#pragma once
// The design-time SQL texts of the incoming-invoice list, its update object, the inbox and Multi CTe.
#include <string>

namespace invoices::sql {

std::string ListaNotaEntrada();
std::string InsereNotaEntrada();
std::string AlteraNotaEntrada();
std::string ExcluiNotaEntrada();
std::string ImportaXML();
std::string MultiCTE();
std::string Empresas();
// Text of a manifest event code, as the list, the inbox and the history show it.
std::string DecodeEvento(const std::string& coluna);

}  // namespace invoices::sql
