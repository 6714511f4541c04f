// The look-ups of the first-generation item's asset data (existing asset, category, brand, responsible
// person, aggregate asset) and of its customs-clearance state: each focuses its edit, offers the rows
// with every value bound, writes the chosen one into the item and runs the edit's exit. F3 in the edit
// clicks the button while it is enabled.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/PesquisasPatrimonio.h"

namespace invoices {

namespace {

using Item = TF_Nota_Entrada_Detalhe_Item;

// The chosen value goes into the item (put in edit when it is not), then the edit's exit runs.
void escolhe(Item& f, const char* campo, const data::Variant& valor, void (Item::*saida)()) {
    if (valor.IsNull()) return;
    data::Query& i = *f.MainTable();
    if (!apoio::editando(i)) i.Edit();
    i.FieldByName(campo).SetValue(valor);
    if (saida) (f.*saida)();
}

data::Variant comoTexto(const data::Variant& v) { return v.IsNull() ? v : data::Variant(v.AsString()); }

}  // namespace

void Item::SpeedButton8Click() {
    apoio::foca(DBEdit29);
    escolhe(*this, "CODIGO_BEM", comoTexto(apoio::pesquisa(pesquisas::kBensAtivos, 2, 1)), &Item::DBEdit29Exit);
}

void Item::SpeedButton3Click() {
    apoio::foca(DBEdit22);
    escolhe(*this, "ID_CATEGORIA_BEM", apoio::pesquisa(pesquisas::kCategorias, 1, 2), &Item::DBEdit22Exit);
}

void Item::B_MarcaClick() {
    apoio::foca(DBEdit25);
    escolhe(*this, "CODIGO_MARCA_BEM", comoTexto(apoio::pesquisa(pesquisas::kMarcas, 1, 2)), &Item::DBEdit25Exit);
}

void Item::SpeedButton6Click() {
    apoio::foca(DBEdit33);
    escolhe(*this, "RESPONSAVEL_BEM", comoTexto(apoio::pesquisa(pesquisas::kResponsaveis, 2, 2)), nullptr);
}

void Item::SpeedButton9Click() {
    apoio::foca(DBEdit35);
    if (!MainTable()->FindField("CODIGO_AGREGADO")) return;
    escolhe(*this, "CODIGO_AGREGADO", comoTexto(apoio::pesquisa(pesquisas::kBensAtivos, 2, 1)), &Item::DBEdit35Exit);
}

void Item::B_UF_DesembaracaoClick() {
    apoio::foca(DBEdit66);
    escolhe(*this, "UF_DESEMBARACO", apoio::pesquisa(pesquisas::kUfsDesembaraco, 1, 1), &Item::DBEdit66Exit);
}

void LigaEventosPesquisasBem(Item& f) {
    Item* t = &f;
    f.SpeedButton9 = cria<ui::SpeedButton>(&f, "SpeedButton9", f.TabSheet7);
    const std::pair<ui::DBEdit*, std::pair<ui::SpeedButton*, void (Item::*)()>> botoes[] = {
        {f.DBEdit29, {f.SpeedButton8, &Item::SpeedButton8Click}}, {f.DBEdit22, {f.SpeedButton3, &Item::SpeedButton3Click}},
        {f.DBEdit25, {f.B_Marca, &Item::B_MarcaClick}},           {f.DBEdit33, {f.SpeedButton6, &Item::SpeedButton6Click}},
        {f.DBEdit35, {f.SpeedButton9, &Item::SpeedButton9Click}}, {f.DBEdit66, {f.B_UF_Desembaracao, &Item::B_UF_DesembaracaoClick}}};
    for (const auto& [edit, par] : botoes) {
        ui::SpeedButton* b = par.first;
        auto handler = par.second;
        b->OnClick = [t, handler](ui::Component*) { (t->*handler)(); };
        F3Clica(edit, b);
    }
}

}  // namespace invoices
