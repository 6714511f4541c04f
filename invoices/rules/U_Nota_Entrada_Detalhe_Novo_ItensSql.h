#pragma once
// The SQL texts of the header's items, totals, tax lines and export invoices.
#include <string>

namespace invoices::sql_itens {

// The tables the item list of both headers reads: the item, its invoice, the material, the stock room and
// the asset's brand and model.
std::string TabelasItemEntrada();
std::string ItemEntrada();
// The item form's withholding totals and the descriptions of its tax type and service class.
std::string ColunasRetencaoItem();
// One row when the invoice has an item whose material belongs to a composite product (parameter S).
std::string ItensCompostos();
std::string ItemNota();
std::string GridTributacao();
std::string OutraTributacao();
std::string NotaEntradaInvoice();
std::string Invoice();
std::string PesquisaInvoice();
std::string TipoImpostoPermitido(bool brasil, bool frete);

}  // namespace invoices::sql_itens
