// The additions of the first-generation item's import declaration (sub-tab "Adição" of "Importação"):
// the list, whose "Código Fabricante" is the manufacturer's entity, and the record form that enters one
// addition at a time once the item is saved. Each addition is written by the record form itself.
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/item/U_NotaEntradaDetalheItemAdicao.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/AdicoesItem.h"
#include "platform/ui/Menus.h"

namespace invoices {

void TF_Nota_Entrada_Detalhe_Item::AbreAdicao() {
    Q_Adicao.Close();
    Q_Adicao.ParamByName("sequencial_item_entrada").SetValue(MainTable()->FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    Q_Adicao.Open();
}

// The item is saved first, so that an item that fails its own checks receives no addition.
void TF_Nota_Entrada_Detalhe_Item::SpeedButton12Click() {
    const auto st = MainTable()->State();
    if (st == data::DataSetState::Edit || st == data::DataSetState::Insert) {
        Grava();
        Altera();
        AbreAdicao();
    }
    if (SpeedButton12->Enabled() && F_NotaEntradaDetalheItemAdicao) F_NotaEntradaDetalheItemAdicao->NovoRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item::SpeedButton13Click() {
    if (SpeedButton13->Enabled() && F_NotaEntradaDetalheItemAdicao && Q_Adicao.Active() && !Q_Adicao.IsEmpty())
        F_NotaEntradaDetalheItemAdicao->AlteraRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item::SpeedButton14Click() {
    if (SpeedButton14->Enabled() && F_NotaEntradaDetalheItemAdicao && Q_Adicao.Active() && !Q_Adicao.IsEmpty())
        F_NotaEntradaDetalheItemAdicao->ExcluiRegistro(Q_Adicao, true, 0);
}

void LigaEventosAdicoes(TF_Nota_Entrada_Detalhe_Item& f) {
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    auto* grupo = cria<ui::GroupBox>(&f, "gbAdicao", f.TS_Adicao, "Adição");
    f.DS_Adicao.SetDataSet(&f.Q_Adicao);
    f.cxGrid2 = cria<ui::DBGrid>(&f, "cxGrid2", grupo);
    f.cxGrid2->SetDataSource(&f.DS_Adicao);
    f.cxGrid2->ReadOnly = true;
    f.cxGrid2->Columns = {colunaGrade("Número Adição", "NUMERO_ADICAO"), colunaGrade("Código Fabricante", "CODIGO_FABRICANTE"),
                          colunaGrade("Desconto", "DESCONTO")};
    f.SpeedButton12 = cria<ui::SpeedButton>(&f, "SpeedButton12", grupo, "Adiciona");
    f.SpeedButton13 = cria<ui::SpeedButton>(&f, "SpeedButton13", grupo, "Modifica");
    f.SpeedButton14 = cria<ui::SpeedButton>(&f, "SpeedButton14", grupo, "Exclui");
    auto* menu = ui::make<ui::PopupMenu>(&f, "PopupMenu6");
    menu->AddItem(&f, "Adiciona4", "Adiciona", "Ins", [t](ui::Component*) { t->SpeedButton12->Click(); });
    menu->AddItem(&f, "Modifica4", "Modifica", "Enter", [t](ui::Component*) { t->SpeedButton13->Click(); });
    menu->AddItem(&f, "Exclui4", "Exclui", "Ctrl+Del", [t](ui::Component*) { t->SpeedButton14->Click(); });
    f.cxGrid2->PopupMenu = menu;
    f.cxGrid2->OnDblClick = [t](ui::Component*) { t->SpeedButton13->Click(); };
    f.SpeedButton12->OnClick = [t](ui::Component*) { t->SpeedButton12Click(); };
    f.SpeedButton13->OnClick = [t](ui::Component*) { t->SpeedButton13Click(); };
    f.SpeedButton14->OnClick = [t](ui::Component*) { t->SpeedButton14Click(); };
    adicoes::PreparaConsulta(
        f.Q_Adicao, f.Upd_Adiciao, [t] { return t->MainTable()->FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); },
        [] { return static_cast<ui::Form*>(F_NotaEntradaDetalheItemAdicao); });
    // The one record form lives as long as the item form.
    F_NotaEntradaDetalheItemAdicao = ui::createForm<TF_NotaEntradaDetalheItemAdicao>(&f, &f.DS_Adicao);
}

}  // namespace invoices
