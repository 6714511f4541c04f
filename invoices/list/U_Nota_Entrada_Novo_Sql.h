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
// The key's latest manifest event the authority registered, as the id of its history row: an event it
// refused (its reply begins with "REJEITADA") stays in the history but is not the document's state.
std::string UltimoManifestoRegistrado(const std::string& chave);

}  // namespace invoices::sql
