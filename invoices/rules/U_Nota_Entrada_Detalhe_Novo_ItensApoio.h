#pragma once
// Small helpers the header's item, totals, tax-line and export-invoice handlers share.
#include <string>

#include "invoices/rules/ItemEntradaFormulario.h"
#include "platform/data/Query.h"
#include "platform/db/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/UserAgent.h"

namespace invoices {
class TF_Nota_Entrada_Detalhe_Novo;
}

namespace invoices::itens {

// The tax-line and export-invoice tabs' events and buttons, wired with the items'.
void LigaEventosTributacao(TF_Nota_Entrada_Detalhe_Novo& f);
void LigaEventosInvoice(TF_Nota_Entrada_Detalhe_Novo& f);

inline constexpr const char* kMultiCteInconsistente = "Multi CTe importado com inconsistências.";

bool emEdicao(const data::DataSet& ds);
// The field's value as a number, Null (or an absent field) as 0.
double num(const data::DataSet& ds, const char* campo);
bool nulo(const data::DataSet& ds, const char* campo);
// The field as a database value (Null kept), for binding.
db::Value valor(const data::DataSet& ds, const char* campo);
// A check's message: during the unattended Multi CTe import it raises the import's text instead.
void recusa(const std::string& texto, ui::DialogKind tipo);
// The item form's control by name, or nullptr.
ui::Control* controleItem(FormularioItemEntrada& item, const std::string& nome);
// Focuses the item form's control when it can take the focus.
void focaItem(FormularioItemEntrada& item, const std::string& nome);
// Shows the item form's tab (and the tab's own page control's page) by name.
void mostraAbaItem(FormularioItemEntrada& item, const std::string& aba);

}  // namespace invoices::itens
