#pragma once
// The screens of this area build their controls in code, as their form files once did.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/GridColumn.h"

namespace invoices {

template <class T>
T* cria(ui::Component* owner, const std::string& nome, ui::Control* pai, const std::string& caption = "") {
    T* c = ui::make<T>(owner, nome, pai);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// The text of the column of `ds` on the current row, shown as a label: what a code beside it names.
inline ui::DBText* textoDados(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                              const std::string& coluna) {
    auto* t = cria<ui::DBText>(owner, nome, pai);
    t->SetDataSource(ds);
    t->SetDataField(coluna);
    return t;
}

// A data-aware box on the column of `ds`; a read-only one is greyed and skipped by the tab key.
inline ui::DBEdit* campoDados(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                              const std::string& coluna, bool somenteLeitura = false) {
    auto* e = cria<ui::DBEdit>(owner, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    e->TabStop = !somenteLeitura;
    e->ReadOnly = somenteLeitura;
    e->Color_ = somenteLeitura ? ui::clMenu : ui::clWindow;
    return e;
}

// A grid column on the dataset's field, shown unless told otherwise.
inline ui::GridColumn colunaGrade(const std::string& caption, const std::string& campo, bool visivel = true) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.Visible = visivel;
    return c;
}

}  // namespace invoices
