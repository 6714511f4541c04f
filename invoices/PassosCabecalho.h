#pragma once
// The steps both invoice headers take alike, each built once and given what its header names apart
// (its controls, its datasets, a caption or a format) by the caller.
#include <functional>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"

namespace invoices::passos {

// The read-only "Carta Frete" group: the freight letter recorded on the invoice
// (SEQUENCIAL_CARTA_FRETE), its CT-e, their values and the CT-e's company. `q` gets its statement, its
// parameter from `registro` on opening and, after it opens, the value formats (the letter's value in
// `formatoValorCarta`); the group gets the seven captions with their values.
void MontaCartaFrete(ui::Component* dono, data::Query& q, data::DataSource& ds, ui::Control* grupo,
                     std::function<data::DataSet&()> registro, const char* formatoValorCarta);
// On show: the group appears with the letter read again when the invoice has one; otherwise it is
// hidden and its query closed.
void MostraCartaFrete(data::DataSet& registro, data::Query& q, ui::Control* grupo);

// On show, by the company's country: for 5860 the items grid's total column (the one on `campoTotal`)
// and the tax group read "IVA" and the letterhead panel (`timbrado`, when the header has one) shows;
// elsewhere the tax group reads "ICMS/IPI/PIS/COFINS/ISS" and the letterhead panel hides.
void AplicaPaisIva(bool iva, ui::DBGrid& itens, const std::string& campoTotal, ui::Control& grupoImpostos,
                   ui::Control* timbrado);

}  // namespace invoices::passos
