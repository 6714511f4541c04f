/*
 * Fills the company combo in row order, so item 0 is record 1, and the other functions convert
 * between the two by that offset. Sorting either side alone would pick the wrong company.
 */
#include "invoices/list/EmpresasCombo.h"

#include "shell/U_KORVA.h"

namespace invoices {

void ReabreEmpresasCombo(data::Query& empresas, ui::ComboBox& combo) {
    empresas.Close();
    empresas.Open();
    combo.Items.clear();
    for (empresas.First(); !empresas.Eof(); empresas.Next()) combo.Items.push_back(empresas.FieldByName("NOME").AsString());
    EmpresaAtualCombo(empresas, combo);
}

void EmpresaAtualCombo(data::Query& empresas, ui::ComboBox& combo) {
    const double atual = shell::EmpresaAtual().AsFloat();
    // Locate also moves the dataset; an unlisted company leaves the combo's selection unchanged.
    if (empresas.Active() && empresas.Locate("CODIGO_EMPRESA", data::Variant(atual))) combo.SetItemIndex(empresas.RecNo() - 1);
}

double EmpresaDoCombo(data::Query& empresas, const ui::ComboBox& combo) {
    if (!empresas.Active() || combo.ItemIndex() < 0) return shell::EmpresaAtual().AsFloat();
    empresas.SetRecNo(combo.ItemIndex() + 1);
    return empresas.FieldByName("CODIGO_EMPRESA").AsFloat();
}

}  // namespace invoices
